#include "DirectRun.h"

#include "PrintPlan.h"
#include "PtouchRun.h"
#include "PtouchSnmp.h"
#include "TapeMedia.h"

#include <QLocale>

namespace printing::ptouch {
namespace {

constexpr int kConnectMs = 3000;
constexpr int kSnmpMs = 800;

} // namespace

std::optional<report::Mm> runTapeLength(const report::PreparedReport& report, const PrintSettings& settings)
{
    const RunInfo run = describeRun(report, settings.pages);
    if (run.kind != RunKind::Tape)
        return std::nullopt;
    const int copies = std::max(1, settings.copies);
    const int n = int(settings.pages.size()) * copies;
    const double margin = std::clamp(driverChoice(settings, kMarginOption, "2").toDouble(), kMinMarginMm, kMaxMarginMm);
    const bool chain = driverChoice(settings, kChainOption, "No") == "Yes";
    return report::Mm(run.tapeLength.value() * copies + 2 * margin * n + (chain ? 0 : kLeaderMm));
}

QString runTapeText(const report::PreparedReport& report, const PrintSettings& settings)
{
    const auto mm = runTapeLength(report, settings);
    if (!mm)
        return {};
    const RunInfo run = describeRun(report, settings.pages);
    const int n = int(settings.pages.size()) * std::max(1, settings.copies);
    return QStringLiteral("%1 on %2 tape: %3 mm of tape")
        .arg(n == 1 ? QStringLiteral("1 label") : QStringLiteral("%1 labels").arg(n), printing::tapeText(run.tapeWidth),
             QLocale::c().toString(mm->value(), 'f', 1));
}

PrintOutcome printOnDirectPrinter(const report::PreparedReport& report, const PrinterInfo& printer,
                                  const PrintSettings& settings, const std::function<bool(const QString&)>& confirm,
                                  const OfferRest& offerRest, const std::function<void()>& idle)
{
    PrintOutcome out;
    QString error;
    const auto address = parseDeviceAddress(printer.directDevice, &error);
    const auto found = address ? findDirectPrinter(printer.name) : std::nullopt;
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
    const QByteArray cut = driverChoice(settings, kCutOption, "label");
    r.options.cut = cut == "end" ? Cut::AtEnd : cut == "label" ? Cut::EveryLabel : Cut::EveryN;
    r.options.cutEvery = std::clamp(cut.toInt(), 1, 99);
    r.options.halfCut = driverChoice(settings, kHalfCutOption, "No") == "Yes";
    r.options.chain = driverChoice(settings, kChainOption, "No") == "Yes";
    r.options.marginMm = std::clamp(driverChoice(settings, kMarginOption, "2").toDouble(), kMinMarginMm, kMaxMarginMm);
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
