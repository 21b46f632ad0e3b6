/*
 * Offers USB and network printers under display names and turns a chosen name back into an
 * address, a model and the printer's state. The name is the key throughout: directPrinterNames
 * hands names out, and findDirectPrinter looks them up in the saved network list and then in the
 * last USB listing. That listing is one record shared by all callers under a mutex.
 * directPrinterInfo asks the chosen printer for its status and builds the options whose choices
 * runSettings later reads back.
 */
#include "PtouchPrinters.h"

#include "PtouchRun.h"
#include "PtouchSnmp.h"
#include "TapeMedia.h"
#ifdef TW_HAVE_LIBUSB
#include "PtouchUsb.h"
#endif

#include <QMutex>
#include <QMutexLocker>

namespace printing::ptouch {
namespace {

// One USB printer with the exact name it was listed under, which listedUsb compares.
struct Listed {
    QString name;
    FoundPrinter printer;
};

// What the last listing found on USB (the print dialog lists, then asks about the one chosen).
struct UsbListing {
    // Guards the two fields below.
    QMutex lock;
    // Tells "not listed yet" from "listed, and nothing was there": an empty list is an answer too
    // and does not cause another walk.
    bool done = false;
    std::vector<Listed> printers;
};

UsbListing& usbListing()
{
    static UsbListing listing;
    return listing;
}

// Walks the bus first and takes the lock only to store the result, so other threads do not wait
// for the USB traffic. In a build without libusb the list is empty but still counts as done.
std::vector<Listed> listUsb()
{
    std::vector<Listed> out;
#ifdef TW_HAVE_LIBUSB
    QString error;
    for (const UsbPrinter& p : findUsbPrinters(&error)) {
        // A device whose model is not in the table is still listed, as "Brother printer (USB)";
        // directPrinterInfo can then settle the model from its status.
        const QString model = p.model ? QString::fromLatin1(p.model->name) : QStringLiteral("Brother printer");
        Listed l;
        l.name = p.serial.isEmpty() ? QStringLiteral("%1 (USB)").arg(model) : QStringLiteral("%1 (USB %2)").arg(model, p.serial);
        l.printer.address.serial = p.serial;
        l.printer.model = p.model;
        l.printer.massStorageAdvice = p.massStorage ? massStorageAdvice(p) : QString();
        l.printer.usbPlace = p.place();
        out.push_back(l);
    }
#endif
    UsbListing& listing = usbListing();
    QMutexLocker lock(&listing.lock);
    listing.printers = out;
    listing.done = true;
    return out;
}

// The USB printer of that name as the last listing found it; `fresh` lists again first.
std::optional<FoundPrinter> listedUsb(const QString& name, bool fresh)
{
    const std::vector<Listed> printers = [&] {
        UsbListing& listing = usbListing();
        {
            // The inner block ends the lock before listUsb runs. listUsb takes the same mutex,
            // which is not recursive, so holding it here would deadlock. The stored list is copied
            // out under the lock and searched without it.
            QMutexLocker lock(&listing.lock);
            if (listing.done && !fresh)
                return listing.printers;
        }
        return listUsb();
    }();
    for (const Listed& l : printers)
        if (l.name == name)
            return l.printer;
    return std::nullopt;
}

// Nullopt when the name is not saved or its address does not parse. An unknown model name still
// gives a printer, with a null model that directPrinterInfo deals with.
std::optional<FoundPrinter> networkFound(const QString& name)
{
    const auto p = networkPrinterNamed(name);
    QString error;
    const auto a = p ? parseDeviceAddress(p->address, &error) : std::nullopt;
    if (!a)
        return std::nullopt;
    return FoundPrinter{*a, modelNamed(p->model), {}, {}};
}

// The tape the printer reports, and whether it can print.
void showStatus(PrinterInfo* info, const Status& s)
{
    // Set whether or not a tape is loaded; the callers put this text into the description, so they
    // call showStatus before they build it.
    info->loadedMediaName = tapeText(s);
    info->loadedMedium = loadedMedium(s);
    if (s.hasTape())
        info->loadedWidth = s.tapeWidth();
    if (const QString why = notReadyReason(s); !why.isEmpty()) {
        info->stopped = true;
        info->stateMessage = why;
    }
}

// The keywords matter: runSettings compares the choice with "Yes", and the text beside it is only
// for display.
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
    // 2.0 is written as "2", the same text runSettings falls back to when no margin was chosen.
    margin.defaultChoice = QByteArray::number(least);
    margin.choices.push_back({margin.defaultChoice, QStringLiteral("%1 mm, the least the %2 feeds").arg(QString::number(least), QString::fromLatin1(model.name))});
    for (int mm : {3, 5, 10})
        if (mm > least)
            margin.choices.push_back({QByteArray::number(mm), QStringLiteral("%1 mm").arg(mm)});
    return margin;
}

} // namespace

// Walks the bus on every call and so renews the listing that later lookups by name use. USB
// printers come first, then the saved network ones.
QStringList directPrinterNames()
{
    QStringList out;
    for (const Listed& l : listUsb())
        out << l.name;
    for (const NetworkPrinter& p : networkPrinters())
        out << networkName(p);
    return out;
}

bool isDirectPrinter(const QString& name)
{
    // A queue's name is no reason to walk the bus again.
    return networkPrinterNamed(name) || listedUsb(name, false);
}

// Tries the cheapest source first: the saved list, then the last USB listing, and a new walk of
// the bus only when both lack the name.
std::optional<FoundPrinter> findDirectPrinter(const QString& name)
{
    if (auto p = networkFound(name))
        return p;
    if (auto p = listedUsb(name, false))
        return p;
    return listedUsb(name, true);   // plugged in since the last listing
}

std::unique_ptr<Transport> openDirectPrinter(const FoundPrinter& printer, QString* error, const Model** model)
{
    return openDevice(printer.address, printer.model, kLimits.connectMs, error, model, printer.usbPlace);
}

// Builds what the dialog shows for one printer, or returns nullopt with `error` set. A USB printer
// has to answer the status request; a network printer that does not answer SNMP is still offered,
// without its tape.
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
    info.minLength = shortestLabel(report::Mm(12));
    // Starts as the model the printer was listed or added with. Opening by USB may replace it, and
    // resolveModel then weighs it against the status.
    const Model* model = found->model;
    if (found->address.kind == DeviceAddress::Kind::Usb) {
        auto link = openDirectPrinter(*found, error, &model);
        if (!link)
            return std::nullopt;
        const StatusOutcome asked = askStatus(*link);
        QString finishError;
        // The link is finished before the answer is judged, so a failed status request ends it as
        // well. What finish reports goes no further; the status alone decides.
        link->finish(1000, &finishError);
        if (!asked.status) {
            *error = asked.error;
            return std::nullopt;
        }
        model = resolveModel(link->name(), link->identifiedModel(), &*asked.status, model, Asker::Dialog, error);
        if (!model)
            return std::nullopt;
        showStatus(&info, *asked.status);
        info.description = QStringLiteral("%1, %2, by USB").arg(QString::fromLatin1(model->name), info.loadedMediaName);
    } else if (const auto s = snmpStatus(found->address.host, kSnmpPort, kLimits.snmpMs)) {
        // The printer answers SNMP: its tape as by USB.
        model = resolveModel(QStringLiteral("the printer \"%1\"").arg(name), nullptr, &*s, model, Asker::Dialog, error);
        if (!model)
            return std::nullopt;
        showStatus(&info, *s);
        info.description = QStringLiteral("%1, %2, on the network").arg(QString::fromLatin1(model->name), info.loadedMediaName);
    } else {
        info.description = QStringLiteral("%1 on the network; the tape cannot be read there").arg(model ? QString::fromLatin1(model->name) : name);
    }
    // Only the network branch without a status can get here with no model, since the other two
    // have already returned.
    if (!model) {
        *error = QStringLiteral("The printer \"%1\" is a Brother model this program does not know.").arg(name);
        return std::nullopt;
    }
    // The choice keywords are what readCut is given in runSettings, so the two have to change
    // together.
    info.options.push_back({kCutOption, QStringLiteral("Full cut"), QStringLiteral("Cutting"),
                            {{"label", QStringLiteral("After every label")}, {"2", QStringLiteral("After every 2 labels")},
                             {"5", QStringLiteral("After every 5 labels")}, {"10", QStringLiteral("After every 10 labels")},
                             {"end", QStringLiteral("Only after the last label")}},
                            "label"});
    // Offered only where the model can do it. When the option is absent, driverChoice falls back
    // to "No".
    if (model->halfCut)
        info.options.push_back(yesNo(kHalfCutOption, QStringLiteral("Half cut between labels")));
    info.options.push_back(yesNo(kChainOption, QStringLiteral("Chain printing (no feed after the last label)")));
    info.options.push_back(marginOption(*model));
    return info;
}

// The first entry with the keyword wins if it occurs twice.
QByteArray driverChoice(const PrintSettings& s, const char* keyword, const QByteArray& otherwise)
{
    for (const auto& [k, v] : s.driverOptions)
        if (k == keyword)
            return v;
    return otherwise;
}

RunSettings runSettings(const PrintSettings& s)
{
    RunSettings r;
    // A choice the dialog never offers leaves the cut after every label.
    static_cast<void>(readCut(QString::fromLatin1(driverChoice(s, kCutOption, "label")), &r));
    r.halfCut = driverChoice(s, kHalfCutOption, "No") == "Yes";
    r.chain = driverChoice(s, kChainOption, "No") == "Yes";
    // Text that is no number becomes 0 mm. The raster code raises anything below kMinMarginMm to
    // that minimum.
    r.margin = report::Mm(driverChoice(s, kMarginOption, "2").toDouble());
    return r;
}

} // namespace printing::ptouch
