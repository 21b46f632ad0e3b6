#pragma once

#include "PreparedReport.h"
#include "PrinterInfo.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

// Printing a run of pages on a chosen printer, without any widget: the dialogs gather the
// settings, this turns them into jobs, and a submitter hands each job to the print system.
namespace printing {

struct PrintSettings {
    std::vector<int> pages;   // page indices in order
    int copies = 1;
    bool collate = true;
    std::vector<std::pair<QByteArray, QByteArray>> driverOptions;   // keyword, choice
};

// One document for the print system.
struct JobDocument {
    QString title;
    QByteArray format;   // MIME type
    QByteArray data;
    std::vector<std::pair<QByteArray, QByteArray>> options;
    int pageCount = 0;
};

// Hands a job to the print system; returns its job id, or 0 with `error` set.
using Submitter = std::function<int(const QString& printer, const JobDocument& doc, QString* error)>;

struct PrintOutcome {
    bool ok = false;        // every job went through the print system
    QString error;          // one sentence for the user when !ok
    bool waiting = false;   // !ok, yet nothing failed: the jobs wait in the queue
    std::vector<int> jobIds;
    std::vector<int> jobLabels;   // labels each job prints, copies included
};

enum class JobState { Pending, Held, Processing, Stopped, Canceled, Aborted, Completed };

// Where a submitted job has got to, in the print system's own words.
struct JobStatus {
    JobState state = JobState::Pending;
    QString reason;              // why it stopped or ended: the system's message for the job
    bool printerStopped = false;  // the job's queue is stopped
    QString printerReason;       // the queue's state message or reasons
    int pagesDone = 0;           // pages the print system has taken through so far
};

// Asks the print system about one job; nullopt when it cannot say.
using JobQuery = std::function<std::optional<JobStatus>(const QString& printer, int jobId)>;

inline constexpr int kDefaultStallMs = 60000;

struct FollowOptions {
    // The jobs are followed as long as the print system makes progress with them (a state
    // or the pages done change); after this long without any, one still queued or printing
    // is reported as waiting. A long run takes as long as it needs; one page of a slow
    // printer (a metre of tape) may take half a minute.
    int stallMs = kDefaultStallMs;
    // Added to that bound for each label of the jobs still open: the filters may take a whole
    // run through before they report its first page (Ghostscript turns every page into
    // PostScript first; 10 000 labels took 50 s here without a sign of progress).
    int stallMsPerLabel = 20;
    // After this long without an answer from the print system the jobs are reported as
    // possibly not printed: a scheduler that went away may have taken them with it.
    int lostMs = 3000;
    int pollMs = 150;
    // Waits between two questions (sleeps by default; a window can keep painting here).
    std::function<void(int ms)> pause;
    // Milliseconds on a steady clock (by default the system's).
    std::function<qint64()> clock;
};

// Things the user should know before printing this run on this printer: the queue is
// stopped or refuses jobs, the loaded media does not fit the run, or labels are shorter
// than the printer can cut. Empty when none.
QStringList printWarnings(const report::PreparedReport& report, const std::vector<int>& pages,
                          const PrinterInfo& printer);

// On a printer that reports its medium: "The printer has 24 mm tape loaded; these labels are
// laid out for 12 mm tape." when the run's tape labels are for another; else empty.
QString mediumWarning(const report::PreparedReport& report, const std::vector<int>& pages, const PrinterInfo& printer);

// A reason the run cannot be printed at all (nothing to print, tapes of several widths),
// or an empty string.
[[nodiscard]] QString printBlocker(const report::PreparedReport& report, const std::vector<int>& pages);

// The documents a run becomes on this printer, in submission order.
std::vector<JobDocument> buildJobs(const report::PreparedReport& report, const PrinterInfo& printer,
                                   const PrintSettings& settings, QString* error);

// Builds the jobs and submits them in turn; stops at the first failure.
PrintOutcome printRun(const report::PreparedReport& report, const PrinterInfo& printer,
                      const PrintSettings& settings, const Submitter& submit);

// Follows the submitted jobs of an outcome until the print system has taken each through
// its filters. A job that is stopped, aborted or cancelled turns the outcome into a failure
// with one sentence giving the system's reason; one held, left on a stopped queue, or still
// queued or printing without progress for `stallMs` into `waiting`, also with one sentence.
// A print system that no longer answers is a failure too: nothing says the labels printed.
// Jobs are left as they are.
PrintOutcome followJobs(const PrinterInfo& printer, PrintOutcome submitted, const JobQuery& query,
                        const FollowOptions& options = {});

} // namespace printing
