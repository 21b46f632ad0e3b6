/*
 * Checks a run of pages against a printer, turns it into documents, submits them and follows the
 * resulting jobs. buildJobs asks printBlocker first and builds nothing while there is a reason not
 * to print; printWarnings and mediumWarning give text and hold nothing back. printRun collects job
 * ids and label counts, which followJobs polls until the jobs complete, fail, wait or get no more
 * answers. State travels in the PrintOutcome; submitting and querying come in as callbacks.
 */
#include "PrintRun.h"

#include "Media.h"
#include "PageSizes.h"
#include "PrintPlan.h"
#include "PtouchStatus.h"
#include "TapeMedia.h"

#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace printing {
namespace {

// Widths this close count as the same tape: the 26 pt media is 0.17 mm off and passes, while 9 and
// 12 mm stay apart.
constexpr report::Mm kMediaTolerance{0.5};   // a 26 pt (9.17 mm) media is 9 mm tape

QString pointsText(double pt)
{
    return QString::number(qint64(std::lround(pt)));
}

// The last width is taken off before joining so that it gets the "and", as in a, b and c. A list
// of one or none has nothing to split.
QString joinedWidths(const std::vector<report::Mm>& widths)
{
    QStringList parts;
    for (report::Mm w : widths)
        parts << tapeText(w);
    if (parts.size() <= 1)
        return parts.join(QString());
    const QString lastPart = parts.takeLast();
    return parts.join(QStringLiteral(", ")) + QStringLiteral(" and ") + lastPart;
}

// The queue's reason for its state in the system's words: its message, else its reasons.
QString queueReason(const QString& message, const QStringList& reasons)
{
    const QString m = systemClause(message);
    if (!m.isEmpty())
        return m;
    if (!reasons.isEmpty())
        return reasons.join(QStringLiteral(", "));
    return QStringLiteral("no reason given");
}

QString secondsText(qint64 ms)
{
    // Rounds to the nearest second, 1499 ms to 1 and 1500 ms to 2; anything below half a second is
    // raised to 1.
    const qint64 seconds = std::max<qint64>(1, (ms + 500) / 1000);
    return seconds == 1 ? QStringLiteral("1 second") : QStringLiteral("%1 seconds").arg(seconds);
}

// Fallback for followJobs when neither the job nor its queue gives a reason; the caller's sentence
// adds the full stop.
QString stateText(JobState state)
{
    switch (state) {
    case JobState::Stopped: return QStringLiteral("the print system stopped the job");
    case JobState::Canceled: return QStringLiteral("the job was cancelled");
    case JobState::Aborted: return QStringLiteral("the print system aborted the job");
    default: return {};
    }
}

} // namespace

QString printBlocker(const report::PreparedReport& report, const std::vector<int>& pages)
{
    const RunInfo run = describeRun(report, pages);
    switch (run.kind) {
    case RunKind::Empty:
        return QStringLiteral("There is nothing to print.");
    case RunKind::Mixed:
        if (run.widths.size() > 1)
            return QStringLiteral("These labels need tapes of different widths (%1); print each width on its own.")
                .arg(joinedWidths(run.widths));
        return QStringLiteral("These pages mix tape labels and sheets; print them on their own.");
    default:
        return {};
    }
}

QStringList printWarnings(const report::PreparedReport& report, const std::vector<int>& pages,
                          const PrinterInfo& printer)
{
    QStringList out;
    if (printer.stopped)
        out << QStringLiteral("The printer \"%1\" is stopped: %2.")
                   .arg(printer.name, queueReason(printer.stateMessage, printer.stateReasons));
    if (!printer.acceptingJobs)
        out << QStringLiteral("The printer \"%1\" does not accept jobs: %2.")
                   .arg(printer.name, queueReason(printer.stateMessage, printer.stateReasons));
    const RunInfo run = describeRun(report, pages);
    if (run.kind == RunKind::Tape) {
        // The most exact knowledge wins: the medium read from the printer, then the reported
        // width, then whether it offers tape at all. A run gets at most one line from this chain.
        if (printer.loadedMedium) {
            if (const QString medium = mediumWarning(report, pages, printer); !medium.isEmpty())
                out << medium;
        } else if (printer.loadedWidth) {
            const report::Mm loaded = *printer.loadedWidth;
            const bool loadedIsTape = loaded <= kMaxTapeWidth;
            if (!loadedIsTape)
                out << QStringLiteral("The printer \"%1\" has %2 paper loaded, but these labels are for %3 tape.")
                           .arg(printer.name, printer.loadedMediaName.isEmpty() ? mmText(loaded) : printer.loadedMediaName,
                                tapeText(run.tapeWidth));
            else if (abs(loaded - run.tapeWidth) > kMediaTolerance)
                out << QStringLiteral("The printer \"%1\" has %2 tape loaded, but these labels are for %3 tape.")
                           .arg(printer.name, tapeText(loaded), tapeText(run.tapeWidth));
        } else if (!printer.tapePrinter) {
            out << QStringLiteral("The printer \"%1\" does not say it takes tape; these labels are for %2 tape.")
                       .arg(printer.name, tapeText(run.tapeWidth));
        }
        if (const report::Medium* medium = report::mediumOfPaper(run.tapeWidth))
            if (const QString missing = missingPageSize(printer, *medium); !missing.isEmpty())
                out << missing;
        if (printer.minLength > report::Mm(0)) {
            int shorter = 0;
            for (int p : pages) {
                if (p < 0 || p >= int(report.pages.size()))
                    continue;
                const auto label = tapeLabelOf(report.pages[std::size_t(p)]);
                // The tiny slack keeps a label of exactly the minimum length from counting as
                // shorter through floating-point rounding.
                if (label && label->length + report::Mm(1e-6) < printer.minLength)
                    ++shorter;
            }
            // A single short label is also the shortest of the run, so run.shortestPage names it;
            // the index is 0-based and shown from 1.
            if (shorter == 1)
                out << QStringLiteral("Label %1 is %2 long, shorter than the %3 the printer \"%4\" can cut.")
                           .arg(run.shortestPage + 1).arg(mmText(run.shortest), mmText(printer.minLength), printer.name);
            else if (shorter > 1)
                out << QStringLiteral("%1 labels are shorter than the %2 the printer \"%3\" can cut (label %4 is only %5).")
                           .arg(shorter).arg(mmText(printer.minLength), printer.name)
                           .arg(run.shortestPage + 1).arg(mmText(run.shortest));
        }
    } else if (run.kind == RunKind::Sheet && printer.loadedWidth && *printer.loadedWidth <= kMaxTapeWidth) {
        out << QStringLiteral("The printer \"%1\" has %2 tape loaded, but these pages are sheets.")
                   .arg(printer.name, tapeText(*printer.loadedWidth));
    }
    return out;
}

QString mediumWarning(const report::PreparedReport& report, const std::vector<int>& pages, const PrinterInfo& printer)
{
    const RunInfo run = describeRun(report, pages);
    if (run.kind != RunKind::Tape || !printer.loadedMedium)
        return {};
    // Media are compared by address, so two of equal width remain different; wanted and
    // loadedMedium must point into the same table.
    const report::Medium* wanted = report::mediumOfPaper(run.tapeWidth);
    // A page the table has no medium for is taken by its width, as the run takes it.
    const bool same = wanted ? wanted == printer.loadedMedium : abs(printer.loadedMedium->width - run.tapeWidth) <= kMediaTolerance;
    if (same)
        return {};
    return QStringLiteral("The printer has %1 loaded; these labels are laid out for %2.")
        .arg(ptouch::mediumSentence(*printer.loadedMedium), ptouch::mediumTextFor(run.tapeWidth));
}

std::vector<JobDocument> buildJobs(const report::PreparedReport& report, const PrinterInfo& printer,
                                   const PrintSettings& settings, QString* error)
{
    std::vector<JobDocument> docs;
    const QString blocker = printBlocker(report, settings.pages);
    if (!blocker.isEmpty()) {
        if (error)
            *error = blocker;
        return docs;
    }
    const RunInfo run = describeRun(report, settings.pages);
    // Returning a fresh empty list drops the documents already built, so one that comes out empty
    // stops the run before anything is submitted.
    auto failed = [&] {
        if (error)
            *error = QStringLiteral("The pages could not be prepared for printing.");
        return std::vector<JobDocument>{};
    };

    if (run.kind == RunKind::Sheet) {
        // Sheets of one size print as one ordinary job.
        JobDocument doc;
        doc.title = QStringLiteral("Tagwright sheets");
        doc.format = "application/pdf";
        // Copies become pages of the PDF: pages 0 and 1 in two collated copies make a four-page
        // document, 0 1 0 1.
        const std::vector<int> order = pagesWithCopies(settings.pages, settings.copies, settings.collate);
        doc.data = sheetPdf(report, order);
        if (doc.data.isEmpty())
            return failed();
        doc.pageCount = int(order.size());
        doc.options = settings.driverOptions;
        // The first page's size stands for the whole job. 209.9 x 297.2 mm goes out as A4, while
        // landscape 297 x 210 becomes Custom.297x210mm.
        const report::PreparedPage first = report.pages[std::size_t(order.front())];
        const double width = first.paperWidth.value(), height = first.paperHeight.value();
        const bool a4 = std::abs(width - 210) < 0.5 && std::abs(height - 297) < 0.5;
        doc.options.emplace_back("media", a4 ? QByteArray("A4")
                                             : QStringLiteral("Custom.%1x%2mm")
                                                   .arg(width).arg(height).toLatin1());
        docs.push_back(std::move(doc));
        return docs;
    }

    const auto spec = tapeSpecFor(run.tapeWidth);
    const report::Mm printable = spec ? spec->printable : run.tapeWidth;
    // Pages the driver declares as the width the printer checks; a label on a wider page
    // is centred on it, clipped to its band as ever.
    const report::Medium* medium = report::mediumOfPaper(run.tapeWidth);
    // Without a medium there is no driver size to look up: offered stays null, which leads to a
    // custom PageSize below, and pages are as wide as the tape.
    const TapePageSize* offered = medium ? pageSizeFor(printer, *medium) : nullptr;
    const report::Mm pageWidth = medium ? pageWidthFor(printer, *medium) : run.tapeWidth;
    // Three labels in two copies give one job of six pages where page sizes are kept, otherwise
    // six jobs of one page each.
    const std::vector<PlannedJob> jobs =
        planJobs(settings.pages, settings.copies, settings.collate, printer.sizePerPageInOneJob);
    for (std::size_t j = 0; j < jobs.size(); ++j) {
        const PlannedJob& job = jobs[j];
        JobDocument doc;
        doc.title = jobs.size() == 1 ? QStringLiteral("Tagwright labels")
                                     : QStringLiteral("Tagwright label %1 of %2").arg(j + 1).arg(jobs.size());
        // Already turned portrait pages of their own sizes: the print system must not
        // impose them on one media size.
        doc.format = printer.sizePerPageInOneJob ? QByteArray("application/vnd.cups-pdf")
                                                 : QByteArray("application/pdf");
        doc.data = tapePdf(report, job.pages, pageWidth, printable, printer.turn);
        if (doc.data.isEmpty())
            return failed();
        doc.pageCount = int(job.pages.size());
        doc.options = settings.driverOptions;
        // cups-filters' default PDF to PostScript converter (poppler's pdftops) prints a page
        // within about 5 pt of the one before at that one's size, and rounds sizes to whole
        // points; Ghostscript keeps every page's own size. Filters that do not convert to
        // PostScript ignore the option.
        doc.options.emplace_back("pdftops-renderer", "gs");
        // The driver's own size for the medium. Pages of their own sizes in one job keep
        // them under it; a job of one label for a print system that fits the page to the
        // job's size says its length with a custom size of that width where the driver takes one.
        const auto label = tapeLabelOf(report.pages[std::size_t(job.pages.front())]);
        // Measured on the job's first label, so a custom size for a job of many labels carries
        // that one's length. A page without a tape label counts as 1 mm long.
        const QSizeF pt = tapePageSizePt(pageWidth, label ? label->length : report::Mm(1));
        // The driver's named size serves when the job keeps page sizes or the driver takes no
        // custom ones. Otherwise, or with no size offered, the size goes out in whole points:
        // 34.02 by 141.73 becomes Custom.34x142.
        if (offered && (printer.sizePerPageInOneJob || !printer.customSizes))
            doc.options.emplace_back("PageSize", offered->name);
        else
            doc.options.emplace_back("PageSize", QStringLiteral("Custom.%1x%2")
                                                     .arg(pointsText(pt.width()), pointsText(pt.height())).toLatin1());
        docs.push_back(std::move(doc));
    }
    return docs;
}

PrintOutcome printRun(const report::PreparedReport& report, const PrinterInfo& printer,
                      const PrintSettings& settings, const Submitter& submit)
{
    PrintOutcome outcome;
    const std::vector<JobDocument> docs = buildJobs(report, printer, settings, &outcome.error);
    if (docs.empty()) {
        if (outcome.error.isEmpty())
            outcome.error = QStringLiteral("There is nothing to print.");
        return outcome;
    }
    // The first refusal ends the run. Jobs accepted before it are not withdrawn: their ids stay in
    // the outcome, but ok is still false, so followJobs returns it without polling them.
    for (const JobDocument& doc : docs) {
        QString why;
        const int id = submit(printer.name, doc, &why);
        if (id <= 0) {
            why = why.trimmed();
            if (why.isEmpty())
                why = QStringLiteral("the print system refused the job");
            if (!why.endsWith(QLatin1Char('.')))
                why += QLatin1Char('.');
            outcome.error = QStringLiteral("Printing on \"%1\" failed: %2").arg(printer.name, why);
            return outcome;
        }
        // Pushed in pairs, because followJobs matches ids and label counts by index.
        outcome.jobIds.push_back(id);
        outcome.jobLabels.push_back(doc.pageCount);
    }
    outcome.ok = true;
    return outcome;
}

PrintOutcome followJobs(const PrinterInfo& printer, PrintOutcome submitted, const JobQuery& query,
                        const FollowOptions& options)
{
    // An outcome that already failed keeps its error, and without a query the result of submitting
    // stands.
    if (!submitted.ok || !query)
        return submitted;
    const auto pause = options.pause ? options.pause : [](int ms) { QThread::msleep(ulong(std::max(0, ms))); };
    struct Followed {
        int id = 0;
        int labels = -1;   // unknown
        std::optional<JobStatus> last;
    };
    // Holds the jobs not yet completed; the run succeeds once it is empty. A job without a label
    // count gets -1, which affects the wording and the time allowed below.
    std::vector<Followed> open;
    for (std::size_t i = 0; i < submitted.jobIds.size(); ++i)
        open.push_back({submitted.jobIds[i], i < submitted.jobLabels.size() ? submitted.jobLabels[i] : -1, {}});
    auto fail = [&](QString text, bool waiting) {
        submitted.ok = false;
        submitted.waiting = waiting;
        submitted.error = std::move(text);
        return submitted;
    };
    QElapsedTimer steady;
    steady.start();
    const auto clock = options.clock ? options.clock : [&steady] { return steady.elapsed(); };
    // Two limits run separately: time since some job last moved, and time since a round was
    // answered in full. Both start now, so a print system that gives no answer from the outset
    // still gets lostMs.
    qint64 lastProgress = clock();
    qint64 lastAnswer = lastProgress;
    while (!open.empty()) {
        bool answered = true;
        for (auto it = open.begin(); it != open.end();) {
            const std::optional<JobStatus> now = query(printer.name, it->id);
            // One missing answer ends the round; jobs further down the list are asked next time.
            if (!now) {
                answered = false;
                break;
            }
            const JobStatus& st = *now;
            // A first answer, a new state or a change in pages done resets the stall time for the
            // whole run, so a job queued behind a long one is not reported while that one
            // advances.
            if (!it->last || it->last->state != st.state || it->last->pagesDone != st.pagesDone)
                lastProgress = clock();
            it->last = now;
            switch (st.state) {
            case JobState::Completed:
                // erase returns the next job, so continue skips the increment below. Completion
                // has already counted as progress, since the state changed.
                it = open.erase(it);
                continue;
            case JobState::Stopped:
            case JobState::Canceled:
            case JobState::Aborted: {
                QString why = systemClause(st.reason);
                if (why.isEmpty())
                    why = systemClause(st.printerReason);
                if (why.isEmpty())
                    why = stateText(st.state);
                return fail(QStringLiteral("Printing on \"%1\" failed: %2.").arg(printer.name, why), false);
            }
            // Reported at once instead of after the stall time, and as waiting, since the job has
            // not failed. A stopped queue is treated the same way below.
            case JobState::Held:
                return fail(QStringLiteral("The labels are held in the queue of \"%1\": %2.")
                                .arg(printer.name, queueReason(st.reason, {})),
                            true);
            case JobState::Pending:
            case JobState::Processing:
                if (st.printerStopped)
                    return fail(QStringLiteral("The labels wait in the queue of \"%1\", which is stopped: %2.")
                                    .arg(printer.name, queueReason(st.printerReason, {})),
                                true);
                break;
            }
            ++it;
        }
        if (open.empty())
            break;
        const qint64 now = clock();
        if (answered) {
            // After a last full answer at 10 000 ms, the default lostMs gives up at the first
            // failed round from 13 000 ms on. Shorter gaps are ridden out.
            lastAnswer = now;
        } else if (now - lastAnswer >= options.lostMs) {
            // Not done: a scheduler that went away stops or forgets its jobs.
            long long labels = 0;
            for (const Followed& f : open) {
                if (f.labels < 0) {
                    labels = -1;
                    break;
                }
                labels += f.labels;
            }
            if (labels < 0)
                return fail(QStringLiteral("The print system stopped answering; the labels may not have printed."), false);
            return fail(QStringLiteral("The print system stopped answering; %1 %2 may not have printed.")
                            .arg(labels)
                            .arg(labels == 1 ? QStringLiteral("label") : QStringLiteral("labels")),
                        false);
        }
        qint64 openLabels = 0;
        for (const Followed& f : open)
            openLabels += std::max(0, f.labels);
        // With the defaults, 10 000 open labels allow 60 000 + 10 000 * 20 = 260 000 ms. The
        // allowance shrinks as jobs complete; unknown label counts add nothing.
        const qint64 stallMs = options.stallMs + openLabels * std::max(0, options.stallMsPerLabel);
        // Judged on answered rounds alone, because silence says nothing about progress and has its
        // own limit above.
        if (answered && now - lastProgress >= stallMs) {
            // The first job found processing decides the message, even when pending ones stand
            // before it in the list; with none processing, the labels are reported as still
            // queued.
            const auto printing = std::find_if(open.begin(), open.end(), [](const Followed& f) {
                return f.last && f.last->state == JobState::Processing;
            });
            const QString stalled = secondsText(stallMs);
            if (printing != open.end()) {
                // While our job is processing, the queue's message is about it ("Unable to connect").
                const QString why = systemClause(printing->last->printerReason);
                return fail(why.isEmpty()
                                ? QStringLiteral("The labels are still printing on \"%1\", with no progress for %2.")
                                      .arg(printer.name, stalled)
                                : QStringLiteral("The labels are still printing on \"%1\", with no progress for %2: %3.")
                                      .arg(printer.name, stalled, why),
                            true);
            }
            return fail(QStringLiteral("The labels still wait in the queue of \"%1\".").arg(printer.name), true);
        }
        pause(options.pollMs);
    }
    return submitted;
}

} // namespace printing
