#pragma once

#include "CassetteWait.h"
#include "PtouchRaster.h"
#include "PtouchStatus.h"
#include "PtouchTransport.h"
#include "RunPolicy.h"

#include <QStringList>

#include <atomic>
#include <functional>
#include <optional>

// A run on a P-touch printer: its status before anything moves, then page by page with the
// printer's word that each came out, and one sentence when it stops.
namespace printing::ptouch {

struct Waits {
    int statusMs = kLimits.statusMs;   // the answer to a status request
    int stallMs = 10000;        // a write that takes no byte
    int pageMs = 15000;         // a page's "printing completed", plus the time its tape takes
    double mmPerSecond = 15;    // slowest tape speed of the models
    int pauseMs = 600000;       // longest pause the printer may announce (cooling) and be waited out
    // Called between reads while waiting for the printer (a window keeps painting here).
    std::function<void()> idle;
};

// The printer's state, asked before a run or for --status.
struct StatusOutcome {
    std::optional<Status> status;   // nullopt: not answered or cannot be asked here
    QString error;                  // the link failed or the printer did not answer
};
StatusOutcome askStatus(Transport& link, const Waits& waits = {});

// One line for the user: "PT-P750W: 12 mm laminated tape, black on white, ready".
QString statusLine(const QString& modelName, const Status& status);

// Where a run is, told before each label is sent and while the printer pauses.
struct RunProgress {
    int label = 0;        // 1-based, in the whole run
    int labels = 0;       // of the whole run
    QString text;         // the label's text, its head when long
    double tapeMm = 0;    // tape used by the labels sent before this one
    QString pause;        // what the printer is waiting out ("it is cooling down"), else empty
    // While the run waits for its cassette: what to load and what the printer has, else empty.
    QString waiting;
};

struct RunRequest {
    const report::PreparedReport* report = nullptr;
    std::vector<int> order;            // pages in print order, copies included
    int first = 0;                     // where in `order` this run starts (a run resumed)
    const Model* model = nullptr;      // the user's word; the printer's own status wins
    Asker asker = Asker::Dialog;       // whose words the run's sentences are in
    JobOptions options;
    // Asked when the loaded tape is not the run's; null or false: nothing is printed.
    std::function<bool(const QString& question)> confirm;
    // Set: a run whose medium is not loaded (or that finds the printer in the middle of a
    // change) waits for it instead, reading the status again until it is there, `cancel` is
    // set or the printer stops answering; `confirm` is not asked. Someone must be watching.
    std::optional<CassetteWait> cassette;
    // Where the connection gives no status, another way to ask before the run (SNMP for a
    // network printer); nullopt when that gets no answer either.
    std::function<std::optional<Status>()> sideStatus;
    std::function<void(const RunProgress&)> progress;
    // Set from anywhere to stop after the label being printed.
    const std::atomic<bool>* cancel = nullptr;
    Waits waits;
};

struct RunOutcome {
    bool ok = false;            // every label taken, and reported printed where the printer reports
    bool cancelled = false;
    int labels = 0;             // of this run (from `first`)
    int printed = 0;            // labels known printed: reported (USB), or out of the printer's buffer (TCP)
    int atMost = 0;             // labels that may have come out
    bool reported = false;      // the printer reported each label
    bool nothingMoved = false;  // stopped before any tape moved
    // The first label (a position of the order) not known printed: where to print again from;
    // -1 when the run is done or nothing can be printed again.
    int resumeAt = -1;
    QString message;            // one sentence when !ok
    QStringList notes;          // what the user should know even so ("the tape is not checked")
    std::optional<Status> status;   // the printer's status before the run
};

// Tape as a run shows it going: "352.0 mm", "10.49 m".
QString tapeUsedText(double mm);

// A label's text as a run names it: "P07"; the head of a long one; empty for a label without text.
QString labelName(const report::PreparedPage& page);

RunOutcome printRun(Transport& link, const RunRequest& request);

// "The PT-P700 on USB" from "the PT-P700 on USB".
QString capitalised(QString text);

} // namespace printing::ptouch
