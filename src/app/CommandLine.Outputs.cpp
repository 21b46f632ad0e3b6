// Where the labels go (--pdf, --png, --print, --device) and the options of each.
#include "CommandLine.Table.h"
#include "CommandLine.Values.h"

#include "PngExport.h"
#include "PtouchDevice.h"
#include "RunPolicy.h"

#include <QFileInfo>

namespace cli {
namespace {

using Output = Options::Output;
namespace pt = printing::ptouch;

// Makes the value reader that --pdf, --png and --print share. The output is captured by value,
// because the reader lives on in the table long after this call has returned.
std::function<QString(const QString&, Options&)> target(Output output)
{
    return [output](const QString& value, Options& o) -> QString {
        // Checked before anything is stored, so a refused name leaves the options as they were.
        if (const QString why = checkName(value); !why.isEmpty())
            return why;
        o.output = output;
        o.target = value;
        return {};
    };
}

// Takes whole numbers only, both limits included; the sentence quotes the same constants as the
// check, so the two cannot drift apart.
QString readDpi(const QString& value, Options& o)
{
    const std::optional<int> dpi = wholeNumber(value);
    if (!dpi || *dpi < report::kMinPngDpi || *dpi > report::kMaxPngDpi)
        return QStringLiteral("The resolution must be a whole number from %1 to %2 (dpi), not %3.")
            .arg(report::kMinPngDpi)
            .arg(report::kMaxPngDpi)
            .arg(quoted(value));
    o.dpi = *dpi;
    return {};
}

// Unlike the readers made by target(), this one parses its value at once and keeps an address in
// o.device, leaving o.target alone. It also chooses the output, so --device needs no second option
// beside it.
QString readDevice(const QString& value, Options& o)
{
    QString why;
    const std::optional<pt::DeviceAddress> address = pt::parseDeviceAddress(value, &why);
    if (!address)
        return why;
    o.output = Output::Device;
    o.device = *address;
    return {};
}

// Only proves that the name is known and keeps it as typed; checkOutput looks the model up again
// when it needs its abilities.
QString readModel(const QString& value, Options& o)
{
    if (!pt::modelNamed(value))
        return QStringLiteral("Unknown printer model %1; these are known: %2.").arg(quoted(value), pt::modelNames());
    o.model = value;
    return {};
}

// The value is parsed into a fresh record, from which just the two cut fields are taken. The pt::
// in the call matters: without it the name would mean this function.
QString readCut(const QString& value, Options& o)
{
    pt::RunSettings cut;
    if (const QString why = pt::readCut(value, &cut); !why.isEmpty())
        return why;
    o.cutAtEnd = cut.cutAtEnd;
    o.cutEvery = cut.cutEvery;
    return {};
}

// The number stays 1-based in the options. Only the lower end is checked, as the number of labels
// in the run is not known while options are read.
QString readFrom(const QString& value, Options& o)
{
    const std::optional<int> first = wholeNumber(value);
    if (!first || *first < 1)
        return QStringLiteral("--from must be the number of a label of the run, 1 for the first, not %1.").arg(quoted(value));
    o.from = *first;
    return {};
}

// Makes the reader of an option without a value: naming it sets the given field to true, and the
// value passed in is ignored. The pointer to member lets --half-cut, --chain and --quiet share
// this code.
std::function<QString(const QString&, Options&)> flag(bool Options::* field)
{
    return [field](const QString&, Options& o) {
        o.*field = true;
        return QString();
    };
}

} // namespace

// The table is built on the first call and kept until the program ends, so the reference stays
// valid. In each row the first output is the one the option belongs to and the second the one it
// chooses: --dpi belongs to Png, while --pdf chooses Pdf.
const QList<OptionRow>& outputOptions()
{
    static const QList<OptionRow> rows{
        {QStringLiteral("--pdf"), QStringLiteral("OUT.pdf"),
         QStringLiteral("one PDF page per label, each its label's size (- or no output: standard output)"), std::nullopt,
         Output::Pdf, target(Output::Pdf)},
        {QStringLiteral("--png"), QStringLiteral("DIR"), QStringLiteral("one PNG per label in DIR (made if missing), named after FILE or RUN"),
         std::nullopt, Output::Png, target(Output::Png)},
        {QStringLiteral("--dpi"), QStringLiteral("N"),
         QStringLiteral("PNG resolution, %1 to %2 (default %3)").arg(report::kMinPngDpi).arg(report::kMaxPngDpi).arg(kDefaultPngDpi),
         Output::Png, std::nullopt, readDpi},
        {QStringLiteral("--print"), QStringLiteral("QUEUE"),
         QStringLiteral("print on that printer queue with the driver settings chosen last for it"), std::nullopt, Output::Print,
         target(Output::Print)},
        {QStringLiteral("--device"), QStringLiteral("DEVICE"),
         QStringLiteral("print straight on a Brother tape printer instead: usb (the one on USB),\n"
                        "usb:SERIAL, or tcp:HOST[:PORT] (port 9100 when left out)"),
         std::nullopt, Output::Device, readDevice},
        {QStringLiteral("--model"), QStringLiteral("NAME"),
         QStringLiteral("the printer's model (PT-P750W ...), needed where it cannot be asked (tcp:)"), Output::Device, std::nullopt,
         readModel},
        {QStringLiteral("--cut"), QStringLiteral("label|end|N"),
         QStringLiteral("full cut after every label (default), only after the last, or every N"), Output::Device, std::nullopt, readCut},
        {QStringLiteral("--half-cut"), {}, QStringLiteral("half cut between labels (models that have it)"), Output::Device, std::nullopt,
         flag(&Options::halfCut)},
        {QStringLiteral("--chain"), {}, QStringLiteral("no feed after the last label: the next run wastes no tape"), Output::Device,
         std::nullopt, flag(&Options::chain)},
        {QStringLiteral("--from"), QStringLiteral("N"), QStringLiteral("start at label N (1-based): what a stopped run says to print the rest"), Output::Device,
         std::nullopt, readFrom},
        {QStringLiteral("--quiet"), {}, QStringLiteral("no progress line on a terminal"), Output::Device, std::nullopt, flag(&Options::quiet)},
        {QStringLiteral("--trace"), QStringLiteral("FILE"), QStringLiteral("every byte to and from the printer, with times, into FILE (for support)"),
         Output::Device, std::nullopt,
         [](const QString& value, Options& o) {
             // The same check of the name as for the outputs that target() handles.
             if (const QString why = checkName(value); !why.isEmpty())
                 return why;
             // A folder can't be written as a file, so it is refused while the options are read. A
             // path that does not exist yet is no folder and passes, as the trace may be a new
             // file.
             if (QFileInfo(value).isDir())
                 return QStringLiteral("The trace file %1 is a folder; name a file in it.").arg(quotedPath(value));
             o.trace = value;
             return QString();
         }},
    };
    return rows;
}

// Holds the rules that join several options, so it needs all of them read: --model may come before
// or after --device.
QString checkOutput(Options& o)
{
    // The rules below are about tape printers reached directly; the other outputs pass.
    if (o.output != Output::Device)
        return {};
    // Over tcp the model must come from the user. A printer on USB may go without --model.
    if (o.device.kind == pt::DeviceAddress::Kind::Tcp && o.model.isEmpty())
        return QStringLiteral("Name the printer at %1 with --model (for example PT-P750W): it cannot be asked over the network.")
            .arg(o.device.host);
    // Half cut depends on the model, so it is judged here only when the name finds one. Otherwise,
    // as on USB without --model, the options pass.
    if (const pt::Model* m = pt::modelNamed(o.model))
        return pt::checkHalfCut(*m, o.halfCut);
    return {};
}

} // namespace cli
