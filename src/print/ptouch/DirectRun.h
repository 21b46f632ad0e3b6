#pragma once

#include "PtouchPrinters.h"
#include "PtouchRun.h"

#include <atomic>
#include <functional>
#include <optional>

// A run of the print dialog on a Brother tape printer spoken to directly.
namespace printing::ptouch {

// What the run asks and tells on its way.
struct DirectRunHooks {
    // Asked when the loaded tape is not the run's, unless the run waits for its cassette.
    std::function<bool(const QString& question)> confirm;
    // Set: the run waits for its medium to be loaded (told by `progress`), until `cancel`.
    std::optional<CassetteWait> cassette;
    // When the run stops short: why, the first label not known printed (1-based, of `labels`)
    // and its text; returns the label to print again from, or nullopt to end the run.
    std::function<std::optional<int>(const QString& why, int from, int labels, const QString& text)> offerResume;
    std::function<void(const RunProgress&)> progress;
    const std::atomic<bool>* cancel = nullptr;   // stops after the label being printed
    std::function<void()> idle;                  // between reads of the printer
    QString tracePath;                           // every byte to and from the printer, when set
};

// The run on a printer from the list, with the dialog's settings. The connection is made
// and used in the calling thread.
PrintOutcome printOnDirectPrinter(const report::PreparedReport& report, const PrinterInfo& printer,
                                  const PrintSettings& settings, const DirectRunHooks& hooks);

// The settings key naming the file a direct run traces to (empty: no trace).
inline constexpr const char* kTraceSetting = "DirectPrinters/traceFile";

// The run line for a direct printer: the tape it takes with the printer's margins at each
// end of every label and the leader (none when chained): "2 labels on 12 mm tape: 102.5 mm of tape".
QString runTapeText(const report::PreparedReport& report, const PrintSettings& settings);
// The tape itself; nullopt for a run of sheets.
std::optional<report::Mm> runTapeLength(const report::PreparedReport& report, const PrintSettings& settings);

} // namespace printing::ptouch
