#include "PtouchPrinters.h"

#include "PtouchRun.h"
#include "PtouchSnmp.h"
#include "TapeMedia.h"
#ifdef TW_HAVE_LIBUSB
#include "PtouchUsb.h"
#endif

namespace printing::ptouch {
namespace {

constexpr int kConnectMs = 3000;
constexpr int kSnmpMs = 800;

#ifdef TW_HAVE_LIBUSB
QString usbName(const UsbPrinter& p)
{
    const QString model = p.model ? QString::fromLatin1(p.model->name) : QStringLiteral("Brother printer");
    return p.serial.isEmpty() ? QStringLiteral("%1 (USB)").arg(model) : QStringLiteral("%1 (USB %2)").arg(model, p.serial);
}
#endif

DriverOption yesNo(const char* keyword, const QString& text)
{
    return {keyword, text, QStringLiteral("Cutting"), {{"No", QStringLiteral("No")}, {"Yes", QStringLiteral("Yes")}}, "No"};
}

// The margin at each end: the printer's least first (the default), then wider ones. Brother's
// raster references give the least feed as 14 dots at 180 dpi (28 in the 180 x 360 mode),
// 2 mm on the 128-pin and the 560-pin heads alike.
DriverOption marginOption(const Model& model)
{
    const double least = kMinMarginMm;
    DriverOption margin{kMarginOption, QStringLiteral("Margin at each end"), QStringLiteral("Cutting"), {}, {}};
    margin.defaultChoice = QByteArray::number(least);
    margin.choices.push_back({margin.defaultChoice, QStringLiteral("%1 mm, the least the %2 feeds").arg(QString::number(least), QString::fromLatin1(model.name))});
    for (int mm : {3, 5, 10})
        if (mm > least)
            margin.choices.push_back({QByteArray::number(mm), QStringLiteral("%1 mm").arg(mm)});
    return margin;
}

} // namespace

QStringList directPrinterNames()
{
    QStringList out;
#ifdef TW_HAVE_LIBUSB
    QString error;
    for (const UsbPrinter& p : findUsbPrinters(&error))
        out << usbName(p);
#endif
    for (const NetworkPrinter& p : networkPrinters())
        out << networkName(p);
    return out;
}

bool isDirectPrinter(const QString& name)
{
    return directPrinterNames().contains(name);
}

std::optional<PrinterInfo> directPrinterInfo(const QString& name, QString* error)
{
    const auto found = findDirectPrinter(name);
    if (!found) {
        *error = QStringLiteral("The printer \"%1\" is no longer there.").arg(name);
        return std::nullopt;
    }
    if (!found->massStorageAdvice.isEmpty()) {
        *error = found->massStorageAdvice;
        return std::nullopt;
    }
    PrinterInfo info;
    info.name = name;
    info.directDevice = found->address.text();
    info.tapePrinter = true;
    info.sizePerPageInOneJob = true;
    info.minLength = report::Mm(kMinLabelMm);
    const Model* model = found->model;
    if (found->address.kind == DeviceAddress::Kind::Usb) {
        const Model* fromUsb = nullptr;
        auto link = openDevice(found->address, model, kConnectMs, error, &fromUsb);
        if (!link)
            return std::nullopt;
        model = fromUsb ? fromUsb : model;
        const StatusOutcome asked = askStatus(*link);
        link->finish(1000, error);
        error->clear();
        if (!asked.status) {
            *error = asked.error;
            return std::nullopt;
        }
        if (const Model* reported = modelWithStatusCode(asked.status->modelCode))
            model = reported;
        const Status& s = *asked.status;
        info.loadedMediaName = tapeText(s);
        if (s.hasTape())
            info.loadedWidth = report::Mm(s.tapeWidthMm());
        const QString problem = errorText(s);
        if (!problem.isEmpty() || !s.hasTape()) {
            info.stopped = true;
            info.stateMessage = problem.isEmpty() ? QStringLiteral("there is no tape in it") : problem;
        }
        info.description = QStringLiteral("%1, %2, by USB").arg(model ? QString::fromLatin1(model->name) : name, info.loadedMediaName);
    } else if (const auto s = snmpStatus(found->address.host, kSnmpPort, kSnmpMs)) {
        // The printer answers SNMP: its tape as by USB.
        if (const Model* reported = modelWithStatusCode(s->modelCode))
            model = reported;
        info.loadedMediaName = tapeText(*s);
        if (s->hasTape())
            info.loadedWidth = report::Mm(s->tapeWidthMm());
        const QString problem = errorText(*s);
        if (!problem.isEmpty() || !s->hasTape()) {
            info.stopped = true;
            info.stateMessage = problem.isEmpty() ? QStringLiteral("there is no tape in it") : problem;
        }
        info.description = QStringLiteral("%1, %2, on the network").arg(model ? QString::fromLatin1(model->name) : name, info.loadedMediaName);
    } else {
        info.description = QStringLiteral("%1 on the network; the tape cannot be read there").arg(model ? QString::fromLatin1(model->name) : name);
    }
    if (!model) {
        *error = QStringLiteral("The printer \"%1\" is a Brother model this program does not know.").arg(name);
        return std::nullopt;
    }
    info.options.push_back({kCutOption, QStringLiteral("Full cut"), QStringLiteral("Cutting"),
                            {{"label", QStringLiteral("After every label")}, {"2", QStringLiteral("After every 2 labels")},
                             {"5", QStringLiteral("After every 5 labels")}, {"10", QStringLiteral("After every 10 labels")},
                             {"end", QStringLiteral("Only after the last label")}},
                            "label"});
    if (model->halfCut)
        info.options.push_back(yesNo(kHalfCutOption, QStringLiteral("Half cut between labels")));
    info.options.push_back(yesNo(kChainOption, QStringLiteral("Chain printing (no feed after the last label)")));
    info.options.push_back(marginOption(*model));
    return info;
}

std::optional<FoundPrinter> findDirectPrinter(const QString& name)
{
    for (const NetworkPrinter& p : networkPrinters()) {
        if (networkName(p) != name)
            continue;
        QString error;
        const auto a = parseDeviceAddress(p.address, &error);
        if (a)
            return FoundPrinter{*a, modelNamed(p.model), {}};
    }
#ifdef TW_HAVE_LIBUSB
    QString error;
    for (const UsbPrinter& p : findUsbPrinters(&error)) {
        if (usbName(p) != name)
            continue;
        DeviceAddress a;
        a.serial = p.serial;
        return FoundPrinter{a, p.model, p.massStorage ? massStorageAdvice(p) : QString()};
    }
#endif
    return std::nullopt;
}

QByteArray driverChoice(const PrintSettings& s, const char* keyword, const QByteArray& otherwise)
{
    for (const auto& [k, v] : s.driverOptions)
        if (k == keyword)
            return v;
    return otherwise;
}

} // namespace printing::ptouch
