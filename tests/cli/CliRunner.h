#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

class QProcess;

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
    QStringList environment;          // "NAME=value", set on top of this process's
};

CliRun runTagwright(const QStringList& args, const CliOptions& options = {});
// Starts the program without waiting for it (standard input is written and closed); false
// with `why` set when it did not start.
bool startTagwright(QProcess& process, const QStringList& args, const CliOptions& options, QString* why);

// pdfinfo's "Page N size" lines of pages 1 to `pages`, and pdftotext's text, page by page.
QStringList pdfPageSizes(const QString& pdf, int pages);
QStringList pdfPageTexts(const QString& pdf);
