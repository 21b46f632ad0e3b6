/*
 * Prints a prepared report on a tape printer addressed directly, and works out beforehand how much
 * tape that takes. printOnDirectPrinter resolves the printer, fills one RunRequest and then loops:
 * open the link, print, close the link and, if the run stopped short, ask where to go on. The
 * request and its page order stay the same from round to round; the model and the first label can
 * change. The two tape functions need only the report and the settings.
 */
#include "DirectRun.h"

#include "PrintPlan.h"
#include "PtouchRun.h"
#include "PtouchSnmp.h"
#include "TapeMedia.h"
#include "TraceTransport.h"

#include <QLocale>

namespace printing::ptouch {

std::optional<report::Mm> runTapeLength(const report::PreparedReport& report, const PrintSettings& settings)
{
    const RunInfo run = describeRun(report, settings.pages);
    if (run.kind != RunKind::Tape)
        return std::nullopt;
    // A copy count of zero or less is taken as one, here and in runTapeText, so that the length
    // and the label count agree.
    const int copies = std::max(1, settings.copies);
    const int n = int(settings.pages.size()) * copies;
    const JobOptions chosen = jobOptions(runSettings(settings));
    // Every label carries a margin at both ends, while the leader counts once for the run. Pages
    // of 60 mm in total, two of them in 2 copies with a 2 mm margin, give 120 + 2 * 2 * 4 = 136
    // mm, plus the leader unless chained.
    return run.tapeLength * copies + 2 * chosen.margin * n + report::Mm(chosen.chain ? 0 : kLeaderMm);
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
                                  const PrintSettings& settings, const DirectRunHooks& hooks)
{
    PrintOutcome out;
    QString error;
    const auto address = parseDeviceAddress(printer.directDevice, &error);
    const auto found = address ? findDirectPrinter(printer.name) : std::nullopt;
    if (!address || !found) {
        // A message from the address parser comes first; without one, it was the lookup by name
        // that found nothing.
        out.error = error.isEmpty() ? QStringLiteral("The printer \"%1\" is no longer there.").arg(printer.name) : error;
        return out;
    }
    RunRequest r;
    r.report = &report;
    r.order = pagesWithCopies(settings.pages, settings.copies, settings.collate);
    r.confirm = hooks.confirm;
    r.cassette = hooks.cassette;
    r.progress = hooks.progress;
    r.cancel = hooks.cancel;
    r.waits.idle = hooks.idle;
    if (address->kind == DeviceAddress::Kind::Tcp) {
        const QString host = address->host;
        // Only a printer reached over TCP gets this second way to its status, which asks by SNMP.
        // The lambda holds its own copy of the host.
        r.sideStatus = [host] { return snmpStatus(host, kSnmpPort, kLimits.snmpMs); };
    }
    r.options = jobOptions(runSettings(settings));
    for (;;) {
        const Model* model = found->model;
        auto link = openDirectPrinter(*found, &out.error, &model);
        if (link && !hooks.tracePath.isEmpty())
            link = TraceTransport::wrap(std::move(link), hooks.tracePath, &out.error);
        // Covers a failed open as well as a failed trace wrap; both were given out.error for their
        // reason.
        if (!link)
            return out;
        r.model = model;
        const RunOutcome run = printRun(*link, r);
        link.reset();   // the printer given back before anyone is asked anything
        out.ok = run.ok;
        out.error = run.message;
        // Resuming is offered only for a run that failed without being cancelled, moved something,
        // and knows the label it stopped at.
        if (run.ok || run.cancelled || !hooks.offerResume || run.resumeAt < 0 || run.nothingMoved)
            return out;
        const int labels = int(r.order.size());
        const QString text = labelName(report.pages[std::size_t(r.order[std::size_t(run.resumeAt)])]);
        const std::optional<int> from = hooks.offerResume(run.message, run.resumeAt + 1, labels, text);
        if (!from || *from < 1 || *from > labels)
            return out;
        // Positions count within `order`, copies included, from 0 here and from 1 in the hook. A
        // stop at index 2 of 5 is offered as label 3, and the answer 3 sets `first` back to 2.
        r.first = *from - 1;
    }
}

} // namespace printing::ptouch
