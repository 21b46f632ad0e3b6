#include "CommandLine.h"

#include "PastedLines.h"
#include "PdfExport.h"
#include "PngExport.h"
#include "PreparedFile.h"
#include "PreparedReport.h"
#include "ReportModel.h"
#include "SafeFile.h"
#include "StagingFolder.h"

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

using Mode = Options::Mode;
using Output = Options::Output;

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

bool wholeNumber(const QString& text, int* value)
{
    bool ok = false;
    *value = text.toInt(&ok, 10);
    return ok;
}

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
        if (data.size() > kMaxInputBytes) {
            *error = QStringLiteral("%1 is larger than %2 MB, too large for a label list.")
                         .arg(name).arg(kMaxInputBytes / (1024 * 1024));
            return std::nullopt;
        }
    }
    return data;
}

std::optional<QByteArray> readInput(const Options& o, const Streams& s, QString* name, QString* error)
{
    if (o.input.isEmpty() || o.input == QStringLiteral("-")) {
        *name = QStringLiteral("Standard input");
        if (!s.in) {
            *error = QStringLiteral("There is no standard input to read the labels from.");
            return std::nullopt;
        }
        return readLimited(*s.in, *name, error);
    }
    *name = QStringLiteral("\"%1\"").arg(shown(o.input));
    const QFileInfo info(o.input);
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

// What an argument that takes a value gets: "--pdf x" or "--pdf=x".
struct ArgReader {
    const QStringList& args;
    qsizetype i = 0;
    QString error;

    bool value(const QString& option, const QString& inlineValue, bool hasInline, QString* out)
    {
        if (hasInline)
            *out = inlineValue;
        else if (i + 1 < args.size())
            *out = args[++i];
        else
            out->clear();
        if (out->isEmpty()) {
            error = QStringLiteral("%1 needs a value; see tagwright --help.").arg(option);
            return false;
        }
        return true;
    }
};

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
    const QString base = QFileInfo(o.input).completeBaseName();
    return base.isEmpty() ? QStringLiteral("labels") : base;
}

// Names that mean the process's own standard output: written to the descriptor it has, as
// "-" is, never opened again by name (which a pipe or socket would not allow).
bool namesStandardOutput(const QString& target)
{
    return target.isEmpty() || target == QStringLiteral("-") || target == QStringLiteral("/dev/stdout")
           || target == QStringLiteral("/dev/fd/1") || target == QStringLiteral("/proc/self/fd/1");
}

// The input, read before anything is written, would still be lost when an output replaced it.
QString overwritesInput(const Options& o, const QStringList& outputs)
{
    const bool fromStandardInput = o.input.isEmpty() || o.input == QStringLiteral("-");
    for (const QString& out : outputs) {
        const bool same = fromStandardInput ? report::sameFile(out, 0) : report::sameFile(out, o.input);
        if (same)
            return QStringLiteral("\"%1\" is the input itself; choose another name for the output.").arg(shown(out));
    }
    return {};
}

int writeOutput(const Options& o, const report::PreparedReport& prepared, const Streams& s)
{
    const Output output = o.output.value_or(Output::Pdf);
    if (output == Output::Pdf && namesStandardOutput(o.target)) {
        if (s.outIsTerminal)
            return fail(s, ExitBadInput, QStringLiteral("A PDF is not written to a terminal; give --pdf a file name."));
        if (!s.out)
            return fail(s, ExitOutputFailed, QStringLiteral("There is no standard output to write the PDF to."));
        if (!report::writePdf(prepared, *s.out))
            return fail(s, ExitOutputFailed, QStringLiteral("The PDF could not be written to standard output."));
        return ExitOk;
    }
    if (output == Output::Pdf) {
        if (const QString why = overwritesInput(o, {o.target}); !why.isEmpty())
            return fail(s, ExitBadInput, why);
        const QString error = report::exportPdf(prepared, o.target);
        return error.isEmpty() ? ExitOk : fail(s, ExitOutputFailed, error);
    }
    if (output == Output::Png) {
        const QFileInfo dir(o.target);
        if (dir.exists() && !dir.isDir())
            return fail(s, ExitOutputFailed, QStringLiteral("\"%1\" is a file, not a folder.").arg(shown(o.target)));
        if (!dir.exists() && !QDir().mkpath(o.target))
            return fail(s, ExitOutputFailed, QStringLiteral("The folder \"%1\" could not be made.").arg(shown(o.target)));
        const QString path = QDir(o.target).filePath(pngStem(o) + QStringLiteral(".png"));
        if (const QString why = overwritesInput(o, report::pngFileNames(path, int(prepared.pages.size()))); !why.isEmpty())
            return fail(s, ExitBadInput, why);
        const QString error = report::exportPng(prepared, path, o.dpi);
        return error.isEmpty() ? ExitOk : fail(s, ExitOutputFailed, error);
    }
    const QueueOutcome printed = printToQueue(prepared, o.target);
    if (s.err)
        for (const QString& w : printed.warnings)
            *s.err << QStringLiteral("Warning: ") << w << Qt::endl;
    if (printed.error.isEmpty())
        return ExitOk;
    return fail(s, printed.unprintableRun ? ExitBadInput : ExitOutputFailed, printed.error);
}

} // namespace

bool requested(int argc, char** argv)
{
    return argc > 1 && argv && argv[1];
}

void prepareHeadless()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Standard error carries our one sentence; Qt's notes about the environment (no
    // runtime folder, no session bus) would only bury it. Real failures still get through.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });
}

QString usage()
{
    return QStringLiteral(
        "Usage:\n"
        "  tagwright --simple [--tape 9|12] [--margin MM] [--pdf OUT.pdf | --png DIR [--dpi N] | --print QUEUE] [FILE|-]\n"
        "  tagwright --open RUN.tgp (--pdf OUT.pdf | --png DIR [--dpi N] | --print QUEUE)\n"
        "  tagwright --help | --version\n"
        "\n"
        "Makes labels without opening a window.\n"
        "\n"
        "  --simple         one tape label per line of FILE (standard input for - or no FILE),\n"
        "                   exactly as Simple Labels makes them; tabs between cells become one blank\n"
        "  --open RUN.tgp   the labels of a saved run (File, Save in the preview)\n"
        "  --tape 9|12      tape width in mm (default 9)\n"
        "  --margin MM      blank tape added at each end, 0 to %1 mm (default 1)\n"
        "  --pdf OUT.pdf    one PDF page per label, each its label's size (- or no output: standard output)\n"
        "  --png DIR        one PNG per label in DIR (made if missing), named after FILE or RUN\n"
        "  --dpi N          PNG resolution, %2 to %3 (default %4)\n"
        "  --print QUEUE    print on that printer queue with the driver settings chosen last for it\n"
        "\n"
        "Exit codes: 0 done; 1 the output could not be written or printed; 2 bad arguments or input.\n")
        .arg(LabelLayout::kMaxSimpleLabelMargin)
        .arg(report::kMinPngDpi)
        .arg(report::kMaxPngDpi)
        .arg(kDefaultPngDpi);
}

ParseResult parseArguments(const QStringList& args)
{
    ParseResult r;
    Options& o = r.options;
    ArgReader reader{args, 0, {}};
    bool simple = false, open = false, tapeGiven = false, marginGiven = false, dpiGiven = false;
    QStringList positional;
    const auto refuse = [&r](const QString& sentence) {
        r.error = sentence;
        return r;
    };

    for (; reader.i < args.size(); ++reader.i) {
        const QString& arg = args[reader.i];
        if (arg == QStringLiteral("--help") || arg == QStringLiteral("-h")) {
            o.mode = Mode::Help;
            r.error.clear();
            return r;
        }
        if (arg == QStringLiteral("--")) {
            positional << args.mid(reader.i + 1);
            break;
        }
        if (!arg.startsWith(QStringLiteral("--")) || arg == QStringLiteral("-")) {
            if (arg != QStringLiteral("-") && arg.startsWith(u'-'))
                return refuse(QStringLiteral("Unknown option %1; see tagwright --help.").arg(arg));
            positional << arg;
            continue;
        }
        const qsizetype eq = arg.indexOf(u'=');
        const QString name = eq < 0 ? arg : arg.left(eq);
        const QString inlineValue = eq < 0 ? QString() : arg.mid(eq + 1);
        const bool hasInline = eq >= 0;
        QString value;

        if (name == QStringLiteral("--simple") && !hasInline) {
            simple = true;
        } else if (name == QStringLiteral("--open")) {
            if (!reader.value(name, inlineValue, hasInline, &value))
                return refuse(reader.error);
            if (open)
                return refuse(QStringLiteral("Give --open only once."));
            open = true;
            o.input = value;
        } else if (name == QStringLiteral("--tape")) {
            if (!reader.value(name, inlineValue, hasInline, &value))
                return refuse(reader.error);
            if (value == QStringLiteral("9"))
                o.tape = LabelLayout::TapeWidth::Tape9mm;
            else if (value == QStringLiteral("12"))
                o.tape = LabelLayout::TapeWidth::Tape12mm;
            else
                return refuse(QStringLiteral("The tape must be 9 or 12 (mm), not \"%1\".").arg(value));
            tapeGiven = true;
        } else if (name == QStringLiteral("--margin")) {
            if (!reader.value(name, inlineValue, hasInline, &value))
                return refuse(reader.error);
            int mm = 0;
            if (!wholeNumber(value, &mm) || mm < 0 || mm > LabelLayout::kMaxSimpleLabelMargin)
                return refuse(QStringLiteral("The margin must be a whole number from 0 to %1 (mm), not \"%2\".")
                                  .arg(LabelLayout::kMaxSimpleLabelMargin)
                                  .arg(value));
            o.marginMm = mm;
            marginGiven = true;
        } else if (name == QStringLiteral("--dpi")) {
            if (!reader.value(name, inlineValue, hasInline, &value))
                return refuse(reader.error);
            int dpi = 0;
            if (!wholeNumber(value, &dpi) || dpi < report::kMinPngDpi || dpi > report::kMaxPngDpi)
                return refuse(QStringLiteral("The resolution must be a whole number from %1 to %2 (dpi), not \"%3\".")
                                  .arg(report::kMinPngDpi)
                                  .arg(report::kMaxPngDpi)
                                  .arg(value));
            o.dpi = dpi;
            dpiGiven = true;
        } else if (name == QStringLiteral("--pdf") || name == QStringLiteral("--png") || name == QStringLiteral("--print")) {
            if (!reader.value(name, inlineValue, hasInline, &value))
                return refuse(reader.error);
            if (o.output)
                return refuse(QStringLiteral("Choose one output: --pdf, --png or --print."));
            o.output = name == QStringLiteral("--pdf") ? Output::Pdf : name == QStringLiteral("--png") ? Output::Png : Output::Print;
            o.target = value;
        } else {
            return refuse(QStringLiteral("Unknown option %1; see tagwright --help.").arg(arg));
        }
    }

    if (simple == open)
        return refuse(simple ? QStringLiteral("Choose either --simple or --open, not both.")
                             : QStringLiteral("Say what to make: --simple or --open RUN.tgp; see tagwright --help."));
    if (dpiGiven && o.output != Output::Png)
        return refuse(QStringLiteral("--dpi applies only to --png."));
    if (simple) {
        o.mode = Mode::Simple;
        if (positional.size() > 1)
            return refuse(QStringLiteral("Give at most one label list; \"%1\" is one too many.").arg(positional[1]));
        o.input = positional.value(0);
    } else {
        o.mode = Mode::Open;
        if (tapeGiven || marginGiven)
            return refuse(QStringLiteral("A saved run keeps its own tape and margins; --tape and --margin apply only to --simple."));
        if (!positional.isEmpty())
            return refuse(QStringLiteral("--open takes no label list; \"%1\" is not an option.").arg(positional[0]));
        if (!o.output)
            return refuse(QStringLiteral("Say where the labels of %1 go: --pdf, --png or --print.").arg(o.input));
    }
    return r;
}

std::optional<QStringList> labelLines(const QByteArray& bytes, const QString& name, QString* error)
{
    if (bytes.contains('\0')) {
        *error = QStringLiteral("%1 is not a text file.").arg(name);
        return std::nullopt;
    }
    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decode(bytes);
    if (decode.hasError()) {
        *error = QStringLiteral("%1 is not UTF-8 text.").arg(name);
        return std::nullopt;
    }
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QStringList lines = PastedLines(text);
    if (lines.isEmpty()) {
        *error = QStringLiteral("%1 holds no labels.").arg(name);
        return std::nullopt;
    }
    if (lines.size() > LabelLayout::kMaxSimpleLabelsPerRun) {
        *error = QStringLiteral("%1 holds %2 lines, more than the %3 labels of one run.")
                     .arg(name)
                     .arg(lines.size())
                     .arg(LabelLayout::kMaxSimpleLabelsPerRun);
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
    if (o.mode == Mode::Help) {
        if (s.out)
            s.out->write(usage().toUtf8());
        return ExitOk;
    }
    if (!o.output && s.outIsTerminal)
        return fail(s, ExitBadInput, QStringLiteral("Say where the labels go (--pdf, --png or --print); a PDF is not written to a terminal."));

    std::shared_ptr<const report::PreparedReport> prepared;
    if (o.mode == Mode::Open) {
        const report::PreparedFileResult file = report::openPreparedFile(o.input);
        if (!file.ok())
            return fail(s, ExitBadInput, file.message);
        prepared = file.report;
    } else {
        QString name, error;
        const std::optional<QByteArray> bytes = readInput(o, s, &name, &error);
        if (!bytes)
            return fail(s, ExitBadInput, error);
        const std::optional<QStringList> lines = labelLines(*bytes, name, &error);
        if (!lines)
            return fail(s, ExitBadInput, error);
        // The same limits as Simple Labels: nothing is made that could not be opened again.
        if (const auto found = LabelLayout::firstSimpleLineOverLimits(*lines, o.tape, o.marginMm)) {
            QString of = name;
            if (!of.startsWith(u'"'))
                of[0] = of[0].toLower();   // "Line 3 of standard input"
            const QString line = QStringLiteral("Line %1 of %2").arg(found->line + 1).arg(of);
            return fail(s, ExitBadInput, LabelLayout::simpleLineMessage(line, *found) + u'.');
        }
        report::Report rep;
        LabelLayout::AddSimpleLabelPages(rep, *lines, o.tape, o.marginMm);
        prepared = rep.Prepare();
    }
    return writeOutput(o, *prepared, s);
}

int runProcess()
{
    // The same per-user settings as the program's window (the printer's driver choices).
    QCoreApplication::setOrganizationName(QStringLiteral("Tagwright"));
    QCoreApplication::setApplicationName(QStringLiteral("Tagwright"));
#ifdef _WIN32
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
    const int code = run(QCoreApplication::arguments().mid(1), streams);
    errText.flush();
    return code;
}

} // namespace cli
