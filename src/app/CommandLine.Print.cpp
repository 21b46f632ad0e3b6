// Printing a run from the command line: the print path of the print dialog, without the
// dialog. Kept apart so that it follows the print folder's interface in one place.
#include "CommandLine.h"

#include "CupsPrinters.h"
#include "DriverChoices.h"
#include "PrintRun.h"

namespace cli {

QString printToQueue(const report::PreparedReport& report, const QString& queue, QStringList* warnings)
{
    if (!printing::cups::available())
        return QStringLiteral("This build cannot print from the command line (it has no CUPS).");
    QString why;
    const std::optional<printing::PrinterInfo> printer = printing::cups::printerInfo(queue, &why);
    if (!printer)
        return why.isEmpty() ? QStringLiteral("The printer \"%1\" could not be asked for its settings.").arg(queue) : why;

    printing::PrintSettings settings;
    for (std::size_t i = 0; i < report.pages.size(); ++i)
        settings.pages.push_back(int(i));
    settings.driverOptions = printing::rememberedChoices(queue);
    if (warnings)
        *warnings = printing::printWarnings(report, settings.pages, *printer);

    const printing::PrintOutcome outcome = printing::printRun(report, *printer, settings, printing::cups::submit);
    return outcome.ok ? QString() : outcome.error;
}

} // namespace cli
