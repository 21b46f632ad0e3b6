#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Runs the built program as a process of its own, the way a planner's script does.
struct CliRun {
    int exitCode = -1;
    bool crashed = false;
    QByteArray out;
    QByteArray err;
    QString errText() const { return QString::fromUtf8(err).trimmed(); }
};

struct CliOptions {
    QByteArray input;                 // written to its standard input, then closed
    QString workDir;                  // the current folder, when set
    QString stdoutFile;               // standard output goes there, when set
    QString stdinFile;                // standard input comes from there instead of `input`, when set
    bool bareEnvironment = false;     // no display, no platform chosen
};

CliRun runTagwright(const QStringList& args, const CliOptions& options = {});

// pdfinfo's "Page N size" lines of pages 1 to `pages`, and pdftotext's text, page by page.
QStringList pdfPageSizes(const QString& pdf, int pages);
QStringList pdfPageTexts(const QString& pdf);
