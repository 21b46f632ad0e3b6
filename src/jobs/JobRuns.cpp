/*
 * Checks the runs of a job, reads and writes job files, lays out the runs' pages and sorts runs by
 * the medium they need. checkRecord and addRunPages each choose the code for a record by its type,
 * and most of the rest builds on these two. Loading goes from openJob through parseJob, which
 * gives no job at all if one run fails its check. parseRunList turns typed run numbers into the
 * 0-based indices that groupByMedium and prepareRuns take; both of those skip an index outside the
 * job.
 */
#include "JobRuns.h"
#include "QuotedText.h"

#include "BlockPages.h"
#include "CableFlagPages.h"
#include "CableWrapPages.h"
#include "FiberDrawerPages.h"
#include "FiberIfcPages.h"
#include "FiberTailsPages.h"
#include "LabelCodes.h"
#include "Media.h"
#include "PatchPanelPages.h"
#include "ReportModel.h"
#include "SafeFile.h"
#include "ShelfPages.h"
#include "SimpleLabelPages.h"
#include "TapeMedia.h"
#include "TapeTextFit.h"

#include <QFile>

#include <algorithm>
#include <QFileInfo>

namespace jobs {

namespace {

// The refusal's sentence, naming its field where the sentence does not already.
template <class Field>
QString refusalText(const std::optional<TRefusal<Field>>& refusal)
{
    if (!refusal)
        return {};
    const QString field = fieldSpec(refusal->field).label();
    QString sentence = refusal->message;
    if (sentence.isEmpty())
        return QStringLiteral("%1 is refused").arg(field);
    // Case is set aside: for a field "Tape", "The tape is too narrow" stays as it is, while "Too
    // narrow" becomes "Tape: Too narrow".
    if (!sentence.contains(field, Qt::CaseInsensitive))
        sentence = QStringLiteral("%1: %2").arg(field, sentence);
    return sentence;
}

// The branch is picked at compile time from the record's type, and an empty result means the
// record is accepted. A type without a branch of its own falls through to CheckShelf, so a new
// record type needs a branch both here and in addRunPages.
QString checkRecord(const TJobRecord& record)
{
    return std::visit(
        [](const auto& rec) -> QString {
            using R = std::decay_t<decltype(rec)>;
            if constexpr (std::is_same_v<R, TRec_SimpleLabels>) {
                return refusalText(LabelLayout::CheckSimpleLabels(rec));
            } else if constexpr (std::is_same_v<R, TRec_CableWrap>) {
                return refusalText(CheckCableWrap(rec));
            } else if constexpr (std::is_same_v<R, TRec_PatchPanel>) {
                return refusalText(CheckPatchPanel(rec));
            } else if constexpr (std::is_same_v<R, TCableFlagsRun>) {
                // Tested before the casts to TCodeKind below and in addRunPages, as the record
                // holds the code as a number that may lie outside the enum.
                if (rec.code < 0 || rec.code > int(LabelLayout::TCodeKind::Code128))
                    return QStringLiteral("Code must be one of the codes listed");
                for (std::size_t i = 0; i < rec.entries.size(); ++i) {
                    const QString row = QStringLiteral("Row %1").arg(i + 1);
                    // The code check runs only on an entry whose own check passed, and the first
                    // refused entry ends the loop. Rows are counted from 1, so entry 1 is reported
                    // as "Row 2", put in front only where the sentence does not hold it yet. A run
                    // with no entries is accepted.
                    QString s = refusalText(CheckCableLabel(rec.entries[i]));
                    if (s.isEmpty())
                        s = refusalText(CheckCableCodes(rec.entries[i], LabelLayout::TCodeKind(rec.code), row));
                    if (!s.isEmpty())
                        return s.contains(row) ? s : QStringLiteral("%1: %2").arg(row, s);
                }
                return {};
            } else if constexpr (std::is_same_v<R, TRec_E1sGeneral>) {
                return refusalText(CheckE1(rec));
            } else if constexpr (std::is_same_v<R, TTieCableRun>) {
                return refusalText(CheckTieCable(rec.rec, rec.firstTie));
            } else if constexpr (std::is_same_v<R, TRec_MartisSubs>) {
                return refusalText(CheckMartisSubs(rec));
            } else if constexpr (std::is_same_v<R, TRec_3MDrawer>) {
                // A distance of 0 was asked about when the run was made.
                return refusalText(CheckFiberDrawer(rec, QString::number(rec.Fibers), [] { return true; }));
            } else if constexpr (std::is_same_v<R, TRec_IFC>) {
                return refusalText(CheckFiberIfc(rec, QString::number(rec.Fibers)));
            } else if constexpr (std::is_same_v<R, TRec_Tails>) {
                // The message is passed on as it stands, without the field name refusalText would
                // add.
                const auto refusal = CheckFiberTails(rec);
                return refusal ? refusal->message : QString();
            } else {
                return refusalText(CheckShelf(rec));
            }
        },
        record);
}

} // namespace

QString checkRun(const TJobRun& run)
{
    return checkRecord(run.record);
}

// Syntax comes first, as only a job that parsed has runs to check. The first refused run ends the
// loop, so the message names one run even if several would fail.
TJobFileResult parseJob(const QByteArray& data, const QString& name)
{
    TJobFileResult result = parseJobSyntax(data, name);
    if (!result.ok())
        return result;
    const auto& runs = result.job->runs;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const QString why = checkRun(runs[i]);
        if (why.isEmpty())
            continue;
        // Built before the job is reset below, because `runs` refers into it. The run is numbered
        // from 1: index 2 is reported as run 3.
        result.message = QStringLiteral("\u201C%1\u201D, run %2 (%3): %4")
                             .arg(name)
                             .arg(i + 1)
                             .arg(jobKindTitle(runs[i].kind()), why);
        result.problem = TJobFileResult::Problem::Refused;
        result.job.reset();   // `runs` goes with it
        break;
    }
    return result;
}

TJobFileResult openJob(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    QFile f(path);
    TJobFileResult result;
    if (!f.open(QIODevice::ReadOnly)) {
        result.problem = TJobFileResult::Problem::Unreadable;
        result.message = QStringLiteral("\u201C%1\u201D cannot be opened: %2").arg(name, f.errorString());
        return result;
    }
    // Read at most one byte past the bound, whatever the file claims its size is.
    const QByteArray data = f.read(kMaxJobBytes + 1);
    // A failed read can still return some bytes, so the error is looked at before the data is
    // parsed; otherwise a cut-off file would be reported as a badly written one.
    if (f.error() != QFileDevice::NoError) {
        result.problem = TJobFileResult::Problem::Unreadable;
        result.message = QStringLiteral("\u201C%1\u201D cannot be read: %2").arg(name, f.errorString());
        return result;
    }
    return parseJob(data, name);
}

QString saveJob(const TJob& job, const QString& path)
{
    // The limits are checked before the path is touched, so a job over them leaves a file already
    // there as it was.
    if (const QString why = jobLimitProblem(job); !why.isEmpty())
        return why;
    return report::writeFileSafely(path, [&](QIODevice& out) { return writeJob(job, out); });
}

// Appends the run's pages to whatever `report` holds. The E1, tie cable and Martis kinds are the
// exception: they start from an empty report, so a caller that gathers several runs must give each
// of these its own, as prepareRuns does.
void addRunPages(report::Report& report, const TJobRun& run)
{
    std::visit(
        [&](const auto& rec) {
            using R = std::decay_t<decltype(rec)>;
            if constexpr (std::is_same_v<R, TRec_SimpleLabels>)
                LabelLayout::AddSimpleLabelsPages(report, rec);
            else if constexpr (std::is_same_v<R, TRec_CableWrap>)
                AddCableWrapPages(report, rec);
            else if constexpr (std::is_same_v<R, TRec_PatchPanel>)
                AddPatchPanelPages(report, rec);
            else if constexpr (std::is_same_v<R, TCableFlagsRun>)
                for (const TCableLabel& e : rec.entries)
                    AddCableLabelPages(report, e, LabelLayout::TCodeKind(rec.code));
            else if constexpr (std::is_same_v<R, TRec_E1sGeneral>)
                AddE1Pages(report, rec);
            else if constexpr (std::is_same_v<R, TTieCableRun>)
                AddTieCablePages(report, rec.rec, rec.firstTie);
            else if constexpr (std::is_same_v<R, TRec_MartisSubs>)
                AddMartisSubsPages(report, rec);
            else if constexpr (std::is_same_v<R, TRec_3MDrawer>)
                AddFiberDrawerPages(report, rec);
            else if constexpr (std::is_same_v<R, TRec_IFC>)
                AddFiberIfcPages(report, rec);
            else if constexpr (std::is_same_v<R, TRec_Tails>)
                (void)AddFiberTailsPages(report, rec);
            else
                AddShelfPages(report, rec);
        },
        run.record);
}

// The pages come out in the order of `runs`, with repeats kept. `out` stays null until a first
// batch is appended, which is how the end tells whether the shared report held everything. For a
// tape run, a tie cable run and another tape run, the tie cable run first flushes the pages before
// it, then adds its own, and the last run's pages are appended by the final flush.
std::shared_ptr<const report::PreparedReport> prepareRuns(const TJob& job, const std::vector<int>& runs)
{
    // The block sheets start from an empty report, as their dialogs make them: such a run
    // is made in a report of its own. The others go into one report, prepared whenever it
    // holds some thousand pages: the prepared pages keep only their boxes, and the report's
    // own page objects are not held for the whole job (a 100 000-label job's took memory
    // fresh from the system, faulted in page by page, where runs made one by one use the
    // same memory again).
    constexpr std::size_t kPagesPerShare = 2048;
    const auto clearsReport = [](const TJobRun& run) {
        const TJobKind k = run.kind();
        return k == TJobKind::E1Blocks || k == TJobKind::TieCable || k == TJobKind::MartisSubs;
    };
    std::shared_ptr<report::PreparedReport> out;
    report::Report shared;
    bool sharedHasPages = false;
    const auto append = [&](const std::shared_ptr<const report::PreparedReport>& prepared) {
        if (!out)
            out = std::make_shared<report::PreparedReport>();
        out->pages.append(prepared->pages);
    };
    const auto flush = [&] {
        // The pages have to be prepared and appended before clearPages empties the report they
        // come from.
        if (sharedHasPages)
            append(shared.Prepare());
        // One store for every batch: a job's boxes fill its largest blocks.
        shared.clearPages();
        sharedHasPages = false;
    };
    for (int i : runs) {
        if (i < 0 || std::size_t(i) >= job.runs.size())
            continue;
        const TJobRun& run = job.runs[std::size_t(i)];
        if (clearsReport(run)) {
            // Pages still waiting in the shared report belong to earlier runs, so they must go out
            // first or the order would change.
            flush();
            report::Report own;
            addRunPages(own, run);
            append(own.Prepare());
        } else {
            addRunPages(shared, run);
            sharedHasPages = true;
            // Looked at only after a whole run is in, so a batch may pass the bound: runs of 1500
            // and 1000 pages go out together as 2500.
            if (shared.pages().size() >= kPagesPerShare)
                flush();
        }
    }
    // Also reached when no index was valid; the result is then an empty prepared report, not a
    // null pointer.
    if (!out) {
        // One report held every run: its pages as they are.
        auto prepared = shared.Prepare();
        return prepared;
    }
    flush();
    return out;
}

QString TRunMedium::text() const
{
    if (sheet)
        return QStringLiteral("A4 sheets");
    return medium ? LabelLayout::mediumPhrase(*medium) : QStringLiteral("%1 tape").arg(printing::tapeText(tapeWidth));
}

namespace {

// The medium a run's record chooses: its pages alone do not tell a tube from the tape of its
// width (the 9 mm 3:1 tube's pages are 9 mm across, as 9 mm tape's are).
const report::Medium* chosenMedium(const TJobRecord& record)
{
    // A null result means the record itself names no medium, and summarizeRun then goes by the
    // width of the pages.
    if (const auto* simple = std::get_if<TRec_SimpleLabels>(&record))
        return LabelLayout::simpleLabelsMedium(*simple);
    if (const auto* wrap = std::get_if<TRec_CableWrap>(&record))
        return &LabelLayout::choiceTape(wrap->Tape, TMediaChoice::TapesAndTubes);
    if (const auto* panel = std::get_if<TRec_PatchPanel>(&record))
        return &LabelLayout::choiceTape(panel->Tape, TMediaChoice::Tapes);
    return nullptr;
}

} // namespace

// Lays out and prepares the whole run to learn its label count and medium, so the cost grows with
// the run. The report is its own, which also suits the kinds that need an empty one. For sheets
// the tape width and medium keep their defaults.
TRunSummary summarizeRun(const TJobRun& run)
{
    report::Report rep;
    addRunPages(rep, run);
    const auto prepared = rep.Prepare();
    TRunSummary s;
    s.labels = prepared->pages.size();
    const printing::RunInfo info = printing::describeRun(*prepared, printing::allPages(*prepared));
    s.medium.sheet = info.kind == printing::RunKind::Sheet;
    if (info.kind == printing::RunKind::Tape) {
        s.medium.tapeWidth = info.tapeWidth;
        // The record's choice where its pages are of that medium, else the medium of the pages.
        const report::Medium* chosen = chosenMedium(run.record);
        // Widths are compared with a tolerance of 0.05 mm, not for equality. A chosen 9 mm medium
        // is kept for pages 9.02 mm across, but for pages of 12 mm the medium is looked up from
        // the width.
        s.medium.medium = chosen && abs(chosen->paperHeight - info.tapeWidth) < report::Mm(0.05)
                              ? chosen
                              : report::mediumOfPaper(info.tapeWidth);
    }
    return s;
}

std::vector<TMediumGroup> groupByMedium(const TJob& job, const std::vector<int>& runs)
{
    std::vector<TMediumGroup> groups;
    for (int i : runs) {
        if (i < 0 || std::size_t(i) >= job.runs.size())
            continue;
        const TRunSummary s = summarizeRun(job.runs[std::size_t(i)]);
        // A run without labels is left out, so it cannot open a group with nothing to print.
        if (s.labels == 0)
            continue;
        auto it = std::find_if(groups.begin(), groups.end(), [&](const TMediumGroup& g) { return g.medium == s.medium; });
        // insert may move the vector's storage, so `it` is taken anew from its result before the
        // run is added. Within a group the runs keep the order they were given in.
        if (it == groups.end())
            it = groups.insert(groups.end(), TMediumGroup{s.medium, {}});
        it->runs.push_back(i);
    }
    // Tapes come before sheets, narrow before wide. The sort is stable, so groups of equal width,
    // such as a 9 mm tape and a 9 mm tube, stay in the order their first runs came.
    std::stable_sort(groups.begin(), groups.end(), [](const TMediumGroup& a, const TMediumGroup& b) {
        if (a.medium.sheet != b.medium.sheet)
            return !a.medium.sheet;
        return a.medium.tapeWidth.value() < b.medium.tapeWidth.value();
    });
    return groups;
}

// With a count of 5, "1, 3-5" gives 0, 2, 3, 4; order and repeats are kept as typed. One bad part
// refuses the whole list, and an empty text is refused too, since split still yields one empty
// part.
std::optional<std::vector<int>> parseRunList(const QString& text, qsizetype count, QString* error)
{
    std::vector<int> out;
    const auto refuse = [&](const QString& part) -> std::optional<std::vector<int>> {
        if (error)
            *error = QStringLiteral("%1 names no runs of a job of %2; give numbers from 1 to %2 and ranges such as 3-5")
                         .arg(report::quotedText(part))
                         .arg(count);
        return std::nullopt;
    };
    const QStringList parts = text.split(u',');
    for (const QString& raw : parts) {
        const QString part = raw.trimmed();
        const qsizetype dash = part.indexOf(u'-');
        // okB starts true because a single number never parses a second half; b then equals a.
        bool okA = false, okB = true;
        const int a = (dash < 0 ? part : part.left(dash)).toInt(&okA);
        const int b = dash < 0 ? a : part.mid(dash + 1).toInt(&okB);
        // "5-3" fails on b < a, and "-3" because nothing stands before the dash. What passes lies
        // within 1 to `count`, so the indices pushed below are valid for a job of that size.
        if (!okA || !okB || a < 1 || b < a || b > count)
            return refuse(part);
        // Checked before the range is expanded: parts may repeat, so a short text such as
        // "1-1000,1-1000" could otherwise grow the list without bound.
        if (out.size() + std::size_t(b - a + 1) > std::size_t(kMaxJobRuns) * 10)
            return refuse(part);
        for (int i = a; i <= b; ++i)
            out.push_back(i - 1);
    }
    return out;
}

} // namespace jobs
