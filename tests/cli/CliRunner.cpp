/*
 * Runs the binary named by TW_TAGWRIGHT_BINARY as a child process and reads finished PDFs back
 * through pdfinfo and pdftotext. startTagwright sets environment, folder and redirections before
 * the start, because QProcess applies them only when it launches the child, and feeds standard
 * input afterwards. runTagwright builds on it, waits for the end and gathers exit code and both
 * streams in a CliRun; a child that never started leaves exitCode at -1 with the reason in err.
 */
#include "CliRunner.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

bool startTagwright(QProcess& p, const QStringList& args, const CliOptions& options, QString* why)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (options.bareEnvironment) {
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR"})
            env.remove(QString::fromLatin1(name));
    }
    for (const QString& entry : options.environment) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        env.insert(entry.left(eq), entry.mid(eq + 1));
    }
    p.setProcessEnvironment(env);
    if (!options.workDir.isEmpty())
        p.setWorkingDirectory(options.workDir);
    if (!options.stdoutFile.isEmpty())
        p.setStandardOutputFile(options.stdoutFile);
    if (!options.stdinFile.isEmpty())
        p.setStandardInputFile(options.stdinFile);
    p.start(QStringLiteral(TW_TAGWRIGHT_BINARY), args);
    if (!p.waitForStarted(10000)) {
        *why = "did not start: " + p.errorString();
        return false;
    }
    // Closing the channel gives the child its end of input; without it a program reading to the
    // end would wait for more.
    if (options.stdinFile.isEmpty()) {
        p.write(options.input);
        p.closeWriteChannel();
    }
    return true;
}

CliRun runTagwright(const QStringList& args, const CliOptions& options)
{
    CliRun r;
    QProcess p;
    QString why;
    if (!startTagwright(p, args, options, &why)) {
        r.err = why.toUtf8();
        return r;
    }
    if (!p.waitForFinished(120000)) {
        // The second wait lets the killed child end before the QProcess goes out of scope.
        p.kill();
        p.waitForFinished();
        r.err = "did not finish";
        r.crashed = true;
        return r;
    }
    r.crashed = p.exitStatus() != QProcess::NormalExit;
    r.exitCode = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

namespace {

QByteArray tool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    // A failure is only logged; the caller still gets whatever was printed, perhaps nothing.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        qWarning("%s failed: %s", qPrintable(program), p.readAllStandardError().constData());
    return p.readAllStandardOutput();
}

} // namespace

QStringList pdfPageSizes(const QString& pdf, int pages)
{
    QStringList sizes;
    const QString info = QString::fromUtf8(tool(QStringLiteral("pdfinfo"),
        {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QString::number(pages), pdf}));
    static const QRegularExpression line(QStringLiteral("^Page +\\d+ size: +(.*)$"), QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(info); it.hasNext();)
        sizes << it.next().captured(1).trimmed();
    return sizes;
}

QStringList pdfPageTexts(const QString& pdf)
{
    QStringList pages = QString::fromUtf8(tool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}))
                            .split(QLatin1Char('\f'));
    // pdftotext ends each page with a form feed, so the split leaves an empty piece after the last
    // one. Only that piece goes; empty pages before it stay.
    if (!pages.isEmpty() && pages.back().trimmed().isEmpty())
        pages.removeLast();
    for (QString& p : pages)
        p = p.trimmed();
    return pages;
}
