#pragma once

#include "PtouchRaster.h"
#include "PtouchStatus.h"
#include "PtouchTransport.h"
#include "RunPolicy.h"

#include <QStringList>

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

struct RunRequest {
    const report::PreparedReport* report = nullptr;
    std::vector<int> order;            // pages in print order, copies included
    const Model* model = nullptr;      // the user's word; the printer's own status wins
    JobOptions options;
    // Asked when the loaded tape is not the run's; null or false: nothing is printed.
    std::function<bool(const QString& question)> confirm;
    // Where the connection gives no status, another way to ask before the run (SNMP for a
    // network printer); nullopt when that gets no answer either.
    std::function<std::optional<Status>()> sideStatus;
    Waits waits;
};

struct RunOutcome {
    bool ok = false;            // every label sent, and reported printed where the printer reports
    int labels = 0;
    int printed = 0;            // labels the printer reported printed (sent, where it cannot report)
    bool reported = false;      // the printer reported each label
    bool nothingMoved = false;  // stopped before any tape moved
    QString message;            // one sentence when !ok
    QStringList notes;          // what the user should know even so ("the tape is not checked")
    std::optional<Status> status;   // the printer's status before the run
};

RunOutcome printRun(Transport& link, const RunRequest& request);

// "The PT-P700 on USB" from "the PT-P700 on USB".
QString capitalised(QString text);

} // namespace printing::ptouch
