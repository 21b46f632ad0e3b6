#include "CommandLine.h"

#include "PastedLines.h"
#include "PtouchDevice.h"
#include "PdfExport.h"
#include "PngExport.h"
#include "PreparedFile.h"
#include "PreparedReport.h"
#include "QuotedText.h"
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
    const QueueOutcome printed = output == Output::Device ? printToDevice(prepared, o) : printToQueue(prepared, o.target);
    if (s.err)
        for (const QString& w : printed.warnings)
            *s.err << QStringLiteral("Warning: ") << w << Qt::endl;
    if (printed.error.isEmpty())
        return ExitOk;
    return fail(s, printed.unprintableRun || printed.unknownQueue ? ExitBadInput : ExitOutputFailed, printed.error);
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
        "  tagwright --simple [--tape 9|12] [--margin MM] [--code KIND] [--pdf OUT.pdf | --png DIR [--dpi N] | --print QUEUE] [FILE|-]\n"
        "  tagwright --open RUN.tgp (--pdf OUT.pdf | --png DIR [--dpi N] | --print QUEUE)\n"
        "  tagwright --patch-panel --pitch MM [--group N [--group-gap MM]] [--lead MM] [--tail MM] [--tape 9|12]\n"
        "            (--first TEXT --count N [--step S] | FILE | -) [output]\n"
        "  tagwright --wrap --diameter MM [--overlap MM] [--tape 9|12] [output] [FILE|-]\n"
        "  tagwright --device usb|usb:SERIAL|tcp:HOST[:PORT] [--model NAME] --status\n"
        "  tagwright --help | --version\n"
        "\n"
        "Makes labels without opening a window.\n"
        "\n"
        "  --simple         one tape label per line of FILE (standard input for - or no FILE),\n"
        "                   exactly as Simple Labels makes them; tabs between cells become one blank\n"
        "  --open RUN.tgp   the labels of a saved run (File, Save in the preview)\n"
        "  --patch-panel    one strip over a patch panel: a block a port, numbered from --first or\n"
        "                   one a line of FILE, at --pitch MM, in groups of --group N ports\n"
        "                   --group-gap MM apart, with --lead and --tail MM before and after\n"
        "  --wrap           one wrap a line of FILE round a cable of --diameter MM, plus --overlap MM\n"
        "                   (default 5); the text turned across the tape and repeated\n"
        "  --tape 9|12      tape width in mm (default 9)\n"
        "  --margin MM      blank tape added at each end, 0 to %1 mm (default 1)\n"
        "  --code KIND      a code of each line before its text: qr, datamatrix or code128; the\n"
        "                   label grows by the code. A QR (Micro QR) holds up to 14 capitals and\n"
        "                   digits on 9 mm tape (23 digits, 9 other characters), 21 on 12 mm (35\n"
        "                   digits, 15 other); a Data Matrix 72 capitals and digits (55 mixed); a\n"
        "                   Code 128 60 Latin-1 characters (118 digits)\n"
        "  --pdf OUT.pdf    one PDF page per label, each its label's size (- or no output: standard output)\n"
        "  --png DIR        one PNG per label in DIR (made if missing), named after FILE or RUN\n"
        "  --dpi N          PNG resolution, %2 to %3 (default %4)\n"
        "  --print QUEUE    print on that printer queue with the driver settings chosen last for it\n"
        "  --device DEVICE  print straight on a Brother tape printer instead: usb (the one on USB),\n"
        "                   usb:SERIAL, or tcp:HOST[:PORT] (port 9100 when left out)\n"
        "  --model NAME     the printer's model (PT-P750W ...), needed where it cannot be asked (tcp:)\n"
        "  --cut label|end|N  full cut after every label (default), only after the last, or every N\n"
        "  --half-cut       half cut between labels (models that have it)\n"
        "  --chain          no feed after the last label: the next run wastes no tape\n"
        "  --from N         start at label N (1-based): what a stopped run says to print the rest\n"
        "  --quiet          no progress line on a terminal\n"
        "  --trace FILE     every byte to and from the printer, with times, into FILE (for support)\n"
        "  --status         print one line about the printer and its tape; exit 0 when it is ready\n"
        "\n"
        "Exit codes: 0 done; 1 the output could not be written or printed; 2 bad arguments or input.\n")
        .arg(LabelLayout::kMaxSimpleLabelMargin)
        .arg(report::kMinPngDpi)
        .arg(report::kMaxPngDpi)
        .arg(kDefaultPngDpi);
}

QString versionLine()
{
    const TVersRec v = version::GetVersionRec();
    return QStringLiteral("Tagwright %1.%2.%3.%4").arg(v.Major).arg(v.Minor).arg(v.Revision).arg(v.Build);
}

ParseResult parseArguments(const QStringList& args)
{
    ParseResult r;
    Options& o = r.options;
    ArgReader reader{args, 0, {}};
    bool simple = false, open = false, tapeGiven = false, marginGiven = false, dpiGiven = false, codeGiven = false;
    bool panel = false, wrap = false;
    bool deviceOptions = false, status = false;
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
        if (arg == QStringLiteral("--version")) {
            // Asked with anything else, it would leave a script unsure which was done.
            if (args.size() != 1)
                return refuse(QStringLiteral("--version takes no other arguments; run tagwright --version on its own."));
            o.mode = Mode::Version;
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
        } else if (name == QStringLiteral("--patch-panel") && !hasInline) {
            panel = true;
        } else if (name == QStringLiteral("--wrap") && !hasInline) {
            wrap = true;
        } else if (isRackOption(name)) {
            if (!reader.value(name, inlineValue, hasInline, &value))
                return refuse(reader.error);
            if (const QString e = setRackOption(name, value, o.rack); !e.isEmpty())
                return refuse(e);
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
        } else if (name == QStringLiteral("--code")) {
            if (!reader.value(name, inlineValue, hasInline, &value))
                return refuse(reader.error);
            using LabelLayout::TCodeKind;
            if (value == QStringLiteral("qr"))
                o.code = TCodeKind::QR;
            else if (value == QStringLiteral("datamatrix"))
                o.code = TCodeKind::DataMatrix;
            else if (value == QStringLiteral("code128"))
                o.code = TCodeKind::Code128;
            else
                return refuse(QStringLiteral("The code must be qr, datamatrix or code128, not \"%1\".").arg(value));
            codeGiven = true;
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
        } else if (name == QStringLiteral("--device")) {
            if (!reader.value(name, inlineValue, hasInline, &value))
                return refuse(reader.error);
            if (o.output)
                return refuse(QStringLiteral("Choose one output: --pdf, --png, --print or --device."));
            QString why;
            if (!printing::ptouch::parseDeviceAddress(value, &why))
                return refuse(why);
            o.output = Output::Device;
            o.device = value;
        } else if (name == QStringLiteral("--model")) {
            if (!reader.value(name, inlineValue, hasInline, &value))
                return refuse(reader.error);
            if (!printing::ptouch::modelNamed(value))
                return refuse(QStringLiteral("Unknown printer model \"%1\"; these are known: %2.").arg(value, printing::ptouch::modelNames()));
            o.model = value;
            deviceOptions = true;
        } else if (name == QStringLiteral("--cut")) {
            if (!reader.value(name, inlineValue, hasInline, &value))
                return refuse(reader.error);
            int every = 0;
            if (value == QStringLiteral("label"))
                o.cutEvery = 1;
            else if (value == QStringLiteral("end"))
                o.cutAtEnd = true;
            else if (wholeNumber(value, &every) && every >= 1 && every <= 99)
                o.cutEvery = every;
            else
                return refuse(QStringLiteral("The cut must be label, end or a number of labels from 1 to 99, not \"%1\".").arg(value));
            deviceOptions = true;
        } else if ((name == QStringLiteral("--half-cut") || name == QStringLiteral("--chain")) && !hasInline) {
            (name == QStringLiteral("--chain") ? o.chain : o.halfCut) = true;
            deviceOptions = true;
        } else if (name == QStringLiteral("--from") || name == QStringLiteral("--trace")) {
            if (!reader.value(name, inlineValue, hasInline, &value))
                return refuse(reader.error);
            if (name == QStringLiteral("--trace"))
                o.trace = value;
            else if (!wholeNumber(value, &o.from) || o.from < 1)
                return refuse(QStringLiteral("--from takes the number of a label, from 1, not %1.").arg(report::quotedText(value)));
            deviceOptions = true;
        } else if (name == QStringLiteral("--quiet") && !hasInline) {
            o.quiet = true;
        } else if (name == QStringLiteral("--status") && !hasInline) {
            status = true;
        } else {
            return refuse(QStringLiteral("Unknown option %1; see tagwright --help.").arg(arg));
        }
    }

    if (deviceOptions && o.output != Output::Device)
        return refuse(QStringLiteral("--model, --cut, --half-cut, --chain, --from and --trace apply only to --device."));
    if (status) {
        if (o.output != Output::Device)
            return refuse(QStringLiteral("--status needs the printer: --device usb, usb:SERIAL or tcp:HOST."));
        if (simple || open || panel || wrap || !positional.isEmpty() || tapeGiven || marginGiven || dpiGiven || o.cutAtEnd || o.cutEvery != 1 || o.halfCut || o.chain)
            return refuse(QStringLiteral("--status only asks the printer; it takes no labels and no print settings."));
        o.mode = Mode::Status;
        return r;
    }
    if (o.output == Output::Device) {
        QString why;
        const auto address = printing::ptouch::parseDeviceAddress(o.device, &why);
        if (address->kind == printing::ptouch::DeviceAddress::Kind::Tcp && o.model.isEmpty())
            return refuse(QStringLiteral("Name the printer at %1 with --model (for example PT-P750W): it cannot be asked over the network.")
                              .arg(address->host));
        if (const auto* m = printing::ptouch::modelNamed(o.model); m && o.halfCut && !m->halfCut)
            return refuse(QStringLiteral("The %1 cannot half-cut.").arg(QString::fromLatin1(m->name)));
    }

    if (int(simple) + int(open) + int(panel) + int(wrap) > 1 && (panel || wrap))
        return refuse(QStringLiteral("Choose one of --simple, --patch-panel, --wrap and --open."));
    if (panel || wrap) {
        o.mode = panel ? Mode::PatchPanel : Mode::Wrap;
        if (marginGiven)
            return refuse(QStringLiteral("--margin applies only to --simple."));
        if (codeGiven)
            return refuse(QStringLiteral("--code applies only to --simple."));
        if (dpiGiven && o.output != Output::Png)
            return refuse(QStringLiteral("--dpi applies only to --png."));
        if (const QString e = checkRackOptions(o.rack, panel, positional); !e.isEmpty())
            return refuse(e);
        o.input = positional.value(0);
        if (tapeGiven) {
            o.rack.panel.Tape = o.tape == LabelLayout::TapeWidth::Tape12mm ? 1 : 0;
            o.rack.wrap.Tape = o.rack.panel.Tape;
        }
        return r;
    }
    if (!o.rack.given.isEmpty())
        return refuse(QStringLiteral("%1 applies only to --patch-panel or --wrap.").arg(o.rack.given.front()));

    if (simple == open)
        return refuse(simple ? QStringLiteral("Choose either --simple or --open, not both.")
                             : QStringLiteral("Say what to make: --simple, --patch-panel, --wrap or --open RUN.tgp; see tagwright --help."));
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
        if (codeGiven)
            return refuse(QStringLiteral("A saved run keeps its own codes; --code applies only to --simple."));
        if (!positional.isEmpty())
            return refuse(QStringLiteral("--open takes no label list; \"%1\" is not an option.").arg(positional[0]));
        if (!o.output)
            return refuse(QStringLiteral("Say where the labels of %1 go: --pdf, --png or --print.").arg(o.input));
    }
    return r;
}

std::optional<QString> labelText(const QByteArray& bytes, const QString& name, QString* error)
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
    if (o.mode == Mode::Help || o.mode == Mode::Version) {
        if (s.out)
            s.out->write((o.mode == Mode::Help ? usage() : versionLine() + u'\n').toUtf8());
        return ExitOk;
    }
    if (o.mode == Mode::Status)
        return printDeviceStatus(o, s);
    if (!o.output && s.outIsTerminal)
        return fail(s, ExitBadInput, QStringLiteral("Say where the labels go (--pdf, --png or --print); a PDF is not written to a terminal."));

    std::shared_ptr<const report::PreparedReport> prepared;
    if (o.mode == Mode::Open) {
        const report::PreparedFileResult file = report::openPreparedFile(o.input);
        if (!file.ok())
            return fail(s, ExitBadInput, file.message);
        prepared = file.report;
    } else if (o.mode == Mode::PatchPanel || o.mode == Mode::Wrap) {
        const bool panel = o.mode == Mode::PatchPanel;
        Options rack = o;
        QString name = QStringLiteral("--first"), error;
        std::optional<QString> text = QString();
        if (rackReadsInput(rack.rack, panel)) {
            const std::optional<QByteArray> bytes = readInput(o, s, &name, &error);
            if (!bytes)
                return fail(s, ExitBadInput, error);
            text = labelText(*bytes, name, &error);
            if (!text)
                return fail(s, ExitBadInput, error);
        }
        report::Report rep;
        if (const QString refused = addRackPages(rep, rack.rack, panel, *text, name); !refused.isEmpty())
            return fail(s, ExitBadInput, refused);
        prepared = rep.Prepare();
    } else {
        QString name, error;
        const std::optional<QByteArray> bytes = readInput(o, s, &name, &error);
        if (!bytes)
            return fail(s, ExitBadInput, error);
        const std::optional<QStringList> lines = labelLines(*bytes, name, &error);
        if (!lines)
            return fail(s, ExitBadInput, error);
        // The same limits as Simple Labels: nothing is made that could not be opened again.
        if (const auto found = LabelLayout::firstSimpleLineOverLimits(*lines, o.tape, o.marginMm, o.code)) {
            QString of = name;
            if (!of.startsWith(u'"'))
                of[0] = of[0].toLower();   // "Line 3 of standard input"
            const QString line = QStringLiteral("Line %1 of %2").arg(found->line + 1).arg(of);
            return fail(s, ExitBadInput, LabelLayout::simpleLineMessage(line, *found) + u'.');
        }
        report::Report rep;
        LabelLayout::AddSimpleLabelPages(rep, *lines, o.tape, o.marginMm, o.code);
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
