#include "PtouchPrinters.h"

#include "PrintPlan.h"
#include "PtouchRun.h"
#include "PtouchSnmp.h"
#include "TapeMedia.h"
#ifdef TW_HAVE_LIBUSB
#include "PtouchUsb.h"
#endif

#include <QLocale>
#include <QSettings>

namespace printing::ptouch {
namespace {

constexpr int kConnectMs = 3000;
constexpr int kSnmpMs = 800;
const QString kGroup = QStringLiteral("DirectPrinters");

QString networkName(const NetworkPrinter& p)
{
    QString error;
    const auto a = parseDeviceAddress(p.address, &error);
    const QString where = !a ? p.address : a->port == 9100 ? a->host : QStringLiteral("%1:%2").arg(a->host).arg(a->port);
    return QStringLiteral("%1 at %2").arg(p.model, where);
}

#ifdef TW_HAVE_LIBUSB
QString usbName(const UsbPrinter& p)
{
    const QString model = p.model ? QString::fromLatin1(p.model->name) : QStringLiteral("Brother printer");
    return p.serial.isEmpty() ? QStringLiteral("%1 (USB)").arg(model) : QStringLiteral("%1 (USB %2)").arg(model, p.serial);
}
#endif

struct Found {
    DeviceAddress address;
    const Model* model = nullptr;
    QString massStorageAdvice;
};

std::optional<Found> find(const QString& name)
{
    for (const NetworkPrinter& p : networkPrinters()) {
        if (networkName(p) != name)
            continue;
        QString error;
        const auto a = parseDeviceAddress(p.address, &error);
        if (a)
            return Found{*a, modelNamed(p.model), {}};
    }
#ifdef TW_HAVE_LIBUSB
    QString error;
    for (const UsbPrinter& p : findUsbPrinters(&error)) {
        if (usbName(p) != name)
            continue;
        DeviceAddress a;
        a.serial = p.serial;
        return Found{a, p.model, p.massStorage ? massStorageAdvice(p) : QString()};
    }
#endif
    return std::nullopt;
}

DriverOption yesNo(const char* keyword, const QString& text)
{
    return {keyword, text, QStringLiteral("Cutting"), {{"No", QStringLiteral("No")}, {"Yes", QStringLiteral("Yes")}}, "No"};
}

QByteArray choice(const PrintSettings& s, const char* keyword, const QByteArray& otherwise)
{
    for (const auto& [k, v] : s.driverOptions)
        if (k == keyword)
            return v;
    return otherwise;
}

} // namespace

std::vector<NetworkPrinter> networkPrinters()
{
    QSettings settings;
    std::vector<NetworkPrinter> out;
    const int n = settings.beginReadArray(kGroup);
    for (int i = 0; i < n; ++i) {
        settings.setArrayIndex(i);
        NetworkPrinter p{settings.value(QStringLiteral("address")).toString(), settings.value(QStringLiteral("model")).toString()};
        QString error;
        if (parseDeviceAddress(p.address, &error) && modelNamed(p.model))
            out.push_back(p);   // a hand-edited entry that makes no sense is left out
    }
    settings.endArray();
    return out;
}

std::optional<QString> addNetworkPrinter(const QString& address, const QString& model, QString* error)
{
    const auto a = parseDeviceAddress(address, error);
    if (!a)
        return std::nullopt;
    if (a->kind != DeviceAddress::Kind::Tcp) {
        *error = QStringLiteral("A network printer's address is tcp:HOST[:PORT], not \"%1\".").arg(address);
        return std::nullopt;
    }
    const Model* m = modelNamed(model);
    if (!m) {
        *error = QStringLiteral("Unknown printer model \"%1\"; these are known: %2.").arg(model, modelNames());
        return std::nullopt;
    }
    std::vector<NetworkPrinter> list = networkPrinters();
    std::erase_if(list, [&](const NetworkPrinter& p) { return p.address == a->text(); });
    list.push_back({a->text(), QString::fromLatin1(m->name)});
    QSettings settings;
    settings.beginWriteArray(kGroup, int(list.size()));
    for (int i = 0; i < int(list.size()); ++i) {
        settings.setArrayIndex(i);
        settings.setValue(QStringLiteral("address"), list[std::size_t(i)].address);
        settings.setValue(QStringLiteral("model"), list[std::size_t(i)].model);
    }
    settings.endArray();
    return networkName(list.back());
}

void forgetNetworkPrinters()
{
    QSettings().remove(kGroup);
}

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
    const auto found = find(name);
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
    info.options.push_back({kMarginOption, QStringLiteral("Margin at each end"), QStringLiteral("Cutting"),
                            {{"2", QStringLiteral("2 mm")}, {"3", QStringLiteral("3 mm")}, {"5", QStringLiteral("5 mm")}, {"10", QStringLiteral("10 mm")}},
                            "2"});
    return info;
}

QString runTapeText(const report::PreparedReport& report, const PrintSettings& settings)
{
    const RunInfo run = describeRun(report, settings.pages);
    const int copies = std::max(1, settings.copies);
    const int n = int(settings.pages.size()) * copies;
    if (run.kind != RunKind::Tape)
        return {};
    const double margin = std::clamp(choice(settings, kMarginOption, "2").toDouble(), kMinMarginMm, kMaxMarginMm);
    const bool chain = choice(settings, kChainOption, "No") == "Yes";
    const double mm = run.tapeLength.value() * copies + 2 * margin * n + (chain ? 0 : kLeaderMm);
    return QStringLiteral("%1 on %2 tape: %3 mm of tape")
        .arg(n == 1 ? QStringLiteral("1 label") : QStringLiteral("%1 labels").arg(n), printing::tapeText(run.tapeWidth),
             QLocale::c().toString(mm, 'f', 1));
}

PrintOutcome printOnDirectPrinter(const report::PreparedReport& report, const PrinterInfo& printer,
                                  const PrintSettings& settings, const std::function<bool(const QString&)>& confirm,
                                  const OfferRest& offerRest, const std::function<void()>& idle)
{
    PrintOutcome out;
    QString error;
    const auto address = parseDeviceAddress(printer.directDevice, &error);
    const auto found = address ? std::optional<Found>(find(printer.name)) : std::nullopt;
    if (!address || !found) {
        out.error = error.isEmpty() ? QStringLiteral("The printer \"%1\" is no longer there.").arg(printer.name) : error;
        return out;
    }
    RunRequest r;
    r.report = &report;
    r.order = pagesWithCopies(settings.pages, settings.copies, settings.collate);
    r.confirm = confirm;
    r.waits.idle = idle;
    if (address->kind == DeviceAddress::Kind::Tcp) {
        const QString host = address->host;
        r.sideStatus = [host] { return snmpStatus(host, kSnmpPort, kSnmpMs); };
    }
    const QByteArray cut = choice(settings, kCutOption, "label");
    r.options.cut = cut == "end" ? Cut::AtEnd : cut == "label" ? Cut::EveryLabel : Cut::EveryN;
    r.options.cutEvery = std::clamp(cut.toInt(), 1, 99);
    r.options.halfCut = choice(settings, kHalfCutOption, "No") == "Yes";
    r.options.chain = choice(settings, kChainOption, "No") == "Yes";
    r.options.marginMm = std::clamp(choice(settings, kMarginOption, "2").toDouble(), kMinMarginMm, kMaxMarginMm);
    for (;;) {
        const Model* model = found->model;
        auto link = openDevice(*address, model, kConnectMs, &out.error, &model);
        if (!link)
            return out;
        r.model = model;
        const RunOutcome run = printRun(*link, r);
        link.reset();   // the printer given back before anyone is asked anything
        out.ok = run.ok;
        out.error = run.message;
        if (run.ok || !offerRest || run.printed >= int(r.order.size()))
            return out;
        const int remaining = int(r.order.size()) - run.printed;
        if (!offerRest(run.message, remaining))
            return out;
        r.order.erase(r.order.begin(), r.order.begin() + run.printed);
    }
}

} // namespace printing::ptouch
