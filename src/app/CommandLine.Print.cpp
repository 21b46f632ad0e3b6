// Printing a run from the command line: the print path of the print dialog, without the
// dialog. Kept apart so that it follows the print folder's interface in one place.
#include "CommandLine.h"

#include "CupsPrinters.h"
#include "DriverChoices.h"
#include "PrintRun.h"

namespace cli {
namespace {

// How long a run may go without progress before the command gives up waiting: the
// default, or whole seconds from TAGWRIGHT_PRINT_STALL_SECONDS (1 to 86400).
int stallLimitMs()
{
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("TAGWRIGHT_PRINT_STALL_SECONDS", &ok);
    return ok && seconds >= 1 && seconds <= 86400 ? seconds * 1000 : printing::kDefaultStallMs;
}

} // namespace

QueueOutcome printToQueue(const report::PreparedReport& report, const QString& queue)
{
    QueueOutcome out;
    printing::PrintSettings settings;
    for (std::size_t i = 0; i < report.pages.size(); ++i)
        settings.pages.push_back(int(i));
    out.error = printing::printBlocker(report, settings.pages);
    if (!out.error.isEmpty()) {
        out.unprintableRun = true;
        return out;
    }
    if (!printing::cups::available()) {
        out.error = QStringLiteral("This build cannot print from the command line (it has no CUPS).");
        return out;
    }
    QString why;
    const std::optional<printing::PrinterInfo> printer = printing::cups::printerInfo(queue, &why, &out.unknownQueue);
    if (!printer) {
        out.error = why;
        return out;
    }
    out.warnings = printing::printWarnings(report, settings.pages, *printer);

    settings.driverOptions = printing::rememberedChoices(queue, printer->options);
    printing::FollowOptions follow;
    follow.stallMs = stallLimitMs();
    const printing::PrintOutcome outcome = printing::cups::printOnQueue(report, *printer, settings, follow);
    // A job left waiting in the queue (held, queue stopped) is not printed yet: said as a
    // failure, so that a script neither takes it for done nor sends it again unawares.
    if (!outcome.ok)
        out.error = outcome.error.isEmpty() ? QStringLiteral("Printing on \"%1\" did not finish.").arg(queue) : outcome.error;
    return out;
}

} // namespace cli
