#pragma once

#include "PtouchStatus.h"
#include "Units.h"

#include <QString>

#include <atomic>
#include <functional>
#include <optional>

// Waiting for the user to load the medium a run was laid out for: the printer's status read
// again at an interval until it reports that medium and is ready, the user cancels, or the
// printer stops answering. No widget here; a window only shows the line it is given.
namespace printing::ptouch {

// One read of the printer's status: the status, or why there is none (one sentence).
struct StatusRead {
    std::optional<Status> status;
    QString error;
};

struct CassetteWait {
    int intervalMs = 1000;   // from one read to the next; each read is bounded by its own wait
    // Waits `ms` unless `cancel` is set first (the clock seam); empty: sleeps in short slices.
    std::function<void(int ms, const std::atomic<bool>* cancel)> pause;
};

// Whether a run on a printer reporting `s` waits for a cassette rather than printing: the
// loaded medium is not the one labels `labelWidth` across are for, or the printer is in the
// middle of a change (no cassette, cover open, a medium it cannot name).
bool waitsForCassette(const Status& s, report::Mm labelWidth);

// What the user is told while the run waits:
// "Load the 12 mm tape cassette; the printer has 24 mm tape."
// "Load the 12 mm tape cassette; the printer's cover is open."
QString cassetteLine(const Status& s, report::Mm labelWidth);

enum class CassetteEnd { Loaded, Cancelled, Lost };

struct CassetteOutcome {
    CassetteEnd end = CassetteEnd::Lost;
    std::optional<Status> status;   // Loaded: the status that reported the run's medium ready
    QString message;                // Cancelled and Lost: one sentence, nothing printed
    int reads = 0;                  // statuses read after the first
};

// Waits from `first` (a status for which `waitsForCassette` holds) until `read` reports the
// medium and the printer ready. `show` gets the line each time it changes. `printer` names
// the printer in a sentence ("The PT-P700 on USB").
CassetteOutcome waitForCassette(const Status& first, report::Mm labelWidth, const std::function<StatusRead()>& read,
                                const CassetteWait& wait, const std::atomic<bool>* cancel,
                                const std::function<void(const QString& line)>& show, const QString& printer);

} // namespace printing::ptouch
