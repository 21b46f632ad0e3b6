#pragma once

#include "JobFile.h"
#include "PreparedReport.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace report { class Report; struct Medium; }

// What a job's runs make: each run checked as its dialog checks it, its pages, and the
// medium they need. The file itself is JobFile's.
namespace jobs {

// Why the run's labels cannot be made, naming the field as its dialog does ("Pitch must be
// from 5 to 50 mm"); empty when they can.
[[nodiscard]] QString checkRun(const TJobRun& run);

// The job's file read and every run checked; the first run refused names its number and field.
TJobFileResult parseJob(const QByteArray& data, const QString& name);
TJobFileResult openJob(const QString& path);
// Saves safely (writeFileSafely) what jobLimitProblem lets through; empty, or one sentence.
[[nodiscard]] QString saveJob(const TJob& job, const QString& path);

// Adds the run's pages, as its dialog's OK makes them. The run must pass checkRun.
void addRunPages(report::Report& report, const TJobRun& run);
// The pages of the runs at `runs` (indices from 0), in that order.
std::shared_ptr<const report::PreparedReport> prepareRuns(const TJob& job, const std::vector<int>& runs);

// What a run is printed on: a medium of the table of media (a width of tape, a tube) or sheets.
struct TRunMedium {
    bool sheet = false;
    report::Mm tapeWidth{0};                 // across the pages
    const report::Medium* medium = nullptr;  // the run's own, where its pages make one out
    QString text() const;   // "12 mm tape", "5.8 mm heat-shrink 2:1 tube", "A4 sheets"
    friend bool operator==(const TRunMedium&, const TRunMedium&) = default;
};

// A run as a list shows it: its medium and how many labels (or sheets) it makes.
struct TRunSummary {
    TRunMedium medium;
    qsizetype labels = 0;
};
TRunSummary summarizeRun(const TJobRun& run);

// The runs of one medium, in the job's order.
struct TMediumGroup {
    TRunMedium medium;
    std::vector<int> runs;
};
// The runs grouped for printing, one print a group: the tapes by width, the narrowest first,
// then the sheets; runs that make no page are left out.
std::vector<TMediumGroup> groupByMedium(const TJob& job, const std::vector<int>& runs);

// "1,3-5" as indices from 0 of a job of `count` runs, in the order given; nullopt with one
// sentence for what does not read or names no run.
std::optional<std::vector<int>> parseRunList(const QString& text, qsizetype count, QString* error);

} // namespace jobs
