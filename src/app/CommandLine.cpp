/*
 * Carries a command line from the start of the process to its exit code. runProcess opens the
 * three standard descriptors and hands them to run(), which parses the arguments and answers help
 * and version itself. A task with its own run then answers; otherwise the task prepares its pages
 * and writeOutput sends them to a PDF, PNG files or a printer. The pages are complete before
 * writeOutput starts, so refused input leaves existing output files untouched. A task's pages
 * function reads its input through readList and labelText, as --wrap does.
 */
#include "CommandLine.h"

#include "CommandLine.Table.h"
#include "CommandLine.Values.h"

#include "PastedLines.h"
#include "PtouchDevice.h"
#include "PdfExport.h"
#include "PngExport.h"
#include "PreparedFile.h"
#include "PreparedReport.h"
#include "ReportModel.h"
#include "SafeFile.h"
#include "StagingFolder.h"
#include "VersionInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTextStream>

#include <cstdio>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

namespace cli {
namespace {

using Output = Options::Output;

// Stops as soon as the data passes the limit, so an endless source (a FIFO, /dev/zero) is
// refused instead of filling the memory.
std::optional<QByteArray> readLimited(QIODevice& in, const QString& name, QString* error)
{
    QByteArray data;
    char buffer[64 * 1024];
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n < 0) {
            *error = QStringLiteral("%1 could not be read (%2).").arg(name, in.errorString());
            return std::nullopt;
        }
        if (n == 0)
            break;
        data.append(buffer, n);
        // Tested after each block, so at most one block of 64 KB is held beyond the limit. Input
        // of exactly the limit is accepted.
        if (data.size() > kMaxInputBytes) {
            *error = QStringLiteral("%1 is larger than %2 MB, too large for a label list.")
                         .arg(name, QString::number(kMaxInputBytes / (1024 * 1024)));
            return std::nullopt;
        }
    }
    return data;
}

// Hands the code back so that a caller can refuse in one return statement. Without an error stream
// the exit code alone tells.
int fail(const Streams& s, int code, const QString& sentence)
{
    if (s.err) {
        *s.err << sentence << Qt::endl;
        s.err->flush();
    }
    return code;
}

QString pngStem(const Options& o)
{
    if (o.input.isEmpty() || o.input == QStringLiteral("-"))
        return QStringLiteral("labels");
    // Only the last suffix is dropped: "rack.2.txt" gives "rack.2". A name such as ".txt" leaves
    // nothing, hence the fallback below.
    const QString base = QFileInfo(o.input).completeBaseName();
    return base.isEmpty() ? QStringLiteral("labels") : base;
}

// Names that mean the process's own standard output: written to the descriptor it has, as
// "-" is, never opened again by name (which a pipe or socket would not allow).
bool namesStandardOutput(const QString& target)
{
    // An empty target counts as well: it is what a run without any output option has.
    return target.isEmpty() || target == QStringLiteral("-") || target == QStringLiteral("/dev/stdout")
           || target == QStringLiteral("/dev/fd/1") || target == QStringLiteral("/proc/self/fd/1");
}

// The input, read before anything is written, would still be lost when an output replaced it.
QString overwritesInput(const Options& o, const QStringList& outputs)
{
    const bool fromStandardInput = o.input.isEmpty() || o.input == QStringLiteral("-");
    for (const QString& out : outputs) {
        // Standard input has no name to compare, so descriptor 0 stands for it; this catches
        // "--pdf list.txt < list.txt".
        const bool same = fromStandardInput ? report::sameFile(out, 0) : report::sameFile(out, o.input);
        if (same)
            return QStringLiteral("%1 is the input itself; choose another name for the output.").arg(quotedPath(out));
    }
    return {};
}

// "--simple --pdf list.txt" with the labels on standard input: the list was most likely meant
// as the input, and the PDF would replace it. A file named .pdf, holding a PDF or nothing, is
// replaced as asked; standard input that is the file itself is refused later, as such.
QString replacesAList(const Options& o)
{
    const bool fromStandardInput = o.input.isEmpty() || o.input == QStringLiteral("-");
    if (!fromStandardInput || o.task->listName.isEmpty() || o.output != Output::Pdf || namesStandardOutput(o.target)
        || o.target.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive) || report::sameFile(o.target, 0))
        return {};
    QFile file(o.target);
    const QFileInfo info(o.target);
    // A missing or empty file has nothing to lose, and one that cannot be opened is let through
    // for the export to report. Five bytes are enough to recognise a PDF.
    if (!info.isFile() || info.size() == 0 || !file.open(QIODevice::ReadOnly) || file.read(5) == "%PDF-")
        return {};
    return QStringLiteral("%1 is not a PDF and would be replaced by one; the labels come from standard input, so name the list "
                          "after the output: --pdf OUT.pdf %2.")
        .arg(quotedPath(o.target), o.target);
}

int writeOutput(const Options& o, const report::PreparedReport& prepared, const Streams& s)
{
    // No output option means a PDF, and with the empty target it goes to standard output.
    const Output output = o.output.value_or(Output::Pdf);
    if (output == Output::Pdf && namesStandardOutput(o.target)) {
        // run() has already refused a terminal when no output was named; this catches an explicit
        // "--pdf -".
        if (s.outIsTerminal)
            return fail(s, ExitBadInput, QStringLiteral("A PDF is not written to a terminal; give --pdf a file name."));
        if (!s.out)
            return fail(s, ExitOutputFailed, QStringLiteral("There is no standard output to write the PDF to."));
        if (!report::writePdf(prepared, *s.out))
            return fail(s, ExitOutputFailed, QStringLiteral("The PDF could not be written to standard output."));
        return ExitOk;
    }
    if (output == Output::Pdf) {
        // Has to come before exportPdf: the labels are in memory by now, but the user's list would
        // be gone.
        if (const QString why = overwritesInput(o, {o.target}); !why.isEmpty())
            return fail(s, ExitBadInput, why);
        const QString error = report::exportPdf(prepared, o.target);
        return error.isEmpty() ? ExitOk : fail(s, ExitOutputFailed, error);
    }
    if (output == Output::Png) {
        const QFileInfo dir(o.target);
        if (dir.exists() && !dir.isDir())
            return fail(s, ExitOutputFailed, QStringLiteral("%1 is a file, not a folder.").arg(quotedPath(o.target)));
        if (!dir.exists() && !QDir().mkpath(o.target))
            return fail(s, ExitOutputFailed, QStringLiteral("The folder %1 could not be made.").arg(quotedPath(o.target)));
        const QString path = QDir(o.target).filePath(pngStem(o) + QStringLiteral(".png"));
        // The names for all the pages are compared with the input before the first file is
        // written, so a clash does not leave part of a set behind.
        if (const QString why = overwritesInput(o, report::pngFileNames(path, int(prepared.pages.size()))); !why.isEmpty())
            return fail(s, ExitBadInput, why);
        const QString error = report::exportPng(prepared, path, o.dpi);
        return error.isEmpty() ? ExitOk : fail(s, ExitOutputFailed, error);
    }
    // The trace is a file the user names as well, so it must not be the input either.
    if (output == Output::Device && !o.trace.isEmpty())
        if (const QString why = overwritesInput(o, {o.trace}); !why.isEmpty())
            return fail(s, ExitBadInput, why);
    const QueueOutcome printed = output == Output::Device ? printToDevice(prepared, o) : printToQueue(prepared, o.target);
    // Warnings are shown whether or not the printing then turns out to have failed.
    if (s.err)
        for (const QString& w : printed.warnings)
            *s.err << QStringLiteral("Warning: ") << w << Qt::endl;
    if (printed.error.isEmpty())
        return ExitOk;
    // A run that cannot be printed or a queue that does not exist is put down to the arguments,
    // exit code 2; other failures are the output's, exit code 1.
    return fail(s, printed.unprintableRun || printed.unknownQueue ? ExitBadInput : ExitOutputFailed, printed.error);
}

} // namespace

std::optional<QByteArray> readList(const Options& o, const Streams& s, QString* name, QString* error)
{
    if (o.input.isEmpty() || o.input == QStringLiteral("-")) {
        *name = QStringLiteral("Standard input");
        if (!s.in) {
            *error = QStringLiteral("There is no standard input to read the labels from.");
            return std::nullopt;
        }
        return readLimited(*s.in, *name, error);
    }
    *name = quotedPath(o.input);
    const QFileInfo info(o.input);
    // Asked before opening, so that a folder gets a sentence of its own rather than the system's
    // error text.
    if (info.isDir()) {
        *error = QStringLiteral("%1 is a folder, not a label list.").arg(*name);
        return std::nullopt;
    }
    QFile file(o.input);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        *error = QStringLiteral("%1 could not be opened (%2).").arg(*name, file.errorString());
        return std::nullopt;
    }
    return readLimited(file, *name, error);
}

QString inSentence(const QString& name)
{
    if (name.startsWith(u'"'))
        return name;
    // "Standard input" becomes "standard input", while a quoted path returned above keeps its
    // case. The name must not be empty, as front() needs a character.
    return name.front().toLower() + name.mid(1);
}

bool requested(int argc, char** argv)
{
    // argv[0] is the program itself, so a count of 1 means nothing was typed after it.
    return argc > 1 && argv && argv[1];
}

void prepareHeadless()
{
    // Must run before the application object is made, since Qt chooses its platform then.
    // "offscreen" needs no display; a platform the user has set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Standard error carries our one sentence; Qt's notes about the environment (no
    // runtime folder, no session bus) would only bury it. Real failures still get through.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });
}

QString versionLine()
{
    const TVersRec v = version::GetVersionRec();
    return QStringLiteral("Tagwright %1.%2.%3.%4").arg(v.Major).arg(v.Minor).arg(v.Revision).arg(v.Build);
}

std::optional<QString> labelText(const QByteArray& bytes, const QString& name, QString* error)
{
    // A zero byte is valid UTF-8, so the decoder would let it pass. Looked for first, it also
    // catches UTF-16 text in Latin letters.
    if (bytes.contains('\0')) {
        *error = QStringLiteral("%1 is not a text file.").arg(name);
        return std::nullopt;
    }
    // The bytes are complete, so a character cut off at the end is an error and not a beginning to
    // keep for a next call.
    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion happens when the result is assigned to a QString; held in an auto variable,
    // it would not have run yet when hasError() is asked.
    QString text = decode(bytes);
    if (decode.hasError()) {
        *error = QStringLiteral("%1 is not UTF-8 text.").arg(name);
        return std::nullopt;
    }
    // A byte order mark left in place would become part of the first label.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

std::optional<QStringList> labelLines(const QByteArray& bytes, const QString& name, QString* error)
{
    const std::optional<QString> text = labelText(bytes, name, error);
    if (!text)
        return std::nullopt;
    QStringList lines = PastedLines(*text);
    if (lines.isEmpty()) {
        *error = QStringLiteral("%1 holds no labels.").arg(name);
        return std::nullopt;
    }
    // Exactly the limit passes; a longer list is refused whole rather than cut short.
    if (lines.size() > LabelLayout::kMaxSimpleLabelsPerRun) {
        *error = QStringLiteral("%1 holds %2 lines, more than the %3 labels of one run.")
                     .arg(name, QString::number(lines.size()), QString::number(LabelLayout::kMaxSimpleLabelsPerRun));
        return std::nullopt;
    }
    return lines;
}

int run(const QStringList& args, const Streams& s)
{
    const ParseResult parsed = parseArguments(args);
    if (!parsed.ok())
        return fail(s, ExitBadInput, parsed.error);
    const Options& o = parsed.options;
    if (o.action != Options::Action::Run) {
        if (s.out)
            s.out->write((o.action == Options::Action::Help ? usage() : versionLine() + u'\n').toUtf8());
        return ExitOk;
    }
    // Comes before the terminal test, because what such a task prints is no PDF. A task with both
    // run and asks goes on to make labels when asks says no, so it needs pages too.
    if (o.task->run && (!o.task->asks || o.task->asks(o)))
        return o.task->run(o, s);
    // Refused before the pages are asked for; otherwise a bare "--wrap --diameter 6" would first
    // wait for a list typed at the keyboard.
    if (!o.output && s.outIsTerminal)
        return fail(s, ExitBadInput, QStringLiteral("Say where the labels go (%1); a PDF is not written to a terminal.").arg(outputChoices()));
    // Also ahead of reading, so a mistaken command is refused without using up standard input.
    if (const QString why = replacesAList(o); !why.isEmpty())
        return fail(s, ExitBadInput, why);
    QString error;
    const std::shared_ptr<const report::PreparedReport> prepared = o.task->pages(o, s, &error);
    if (!prepared)
        return fail(s, ExitBadInput, error);
    return writeOutput(o, *prepared, s);
}

int runProcess()
{
    // The same per-user settings as the program's window (the printer's driver choices).
    QCoreApplication::setOrganizationName(QStringLiteral("Tagwright"));
    QCoreApplication::setApplicationName(QStringLiteral("Tagwright"));
#ifdef _WIN32
    // In text mode Windows would turn each line feed of a PDF into two characters and end the
    // input at a Ctrl+Z byte.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#define fileno _fileno
#endif
    // On the descriptors rather than the C streams: a write that fails (a full disk, a closed
    // pipe) must fail at once, not later in a buffer nobody checks.
    QFile in, out, err;
    in.open(fileno(stdin), QIODevice::ReadOnly | QIODevice::Unbuffered);
    out.open(fileno(stdout), QIODevice::WriteOnly | QIODevice::Unbuffered);
    err.open(fileno(stderr), QIODevice::WriteOnly | QIODevice::Unbuffered);
    // The text stream has a buffer of its own even over an unbuffered file, hence the flush before
    // returning.
    QTextStream errText(&err);
    // Stopped by a signal, a run leaves no half-written set behind.
    report::cleanUpOnStopSignals();
    Streams streams;
    streams.in = &in;
    streams.out = &out;
    streams.err = &errText;
#ifdef _WIN32
    streams.outIsTerminal = _isatty(_fileno(stdout)) != 0;
#else
    streams.outIsTerminal = isatty(STDOUT_FILENO) != 0;
#endif
    // The first argument is the program's own name, which parseArguments would take for a list.
    // The application object must exist by now, since arguments() reads from it.
    const int code = run(QCoreApplication::arguments().mid(1), streams);
    errText.flush();
    return code;
}

} // namespace cli
