// A site's job at its bounds: 1 000 runs of 100 labels (100 000 labels), of Simple Labels,
// Cable Wrap and Cable Flags in turn. Prints the time to save, to open (read and check
// every run, as the window and --job do), to summarize every run (the pane's rows), and to
// make the pages of all runs at once against the same runs made one by one. Target: opening
// in under 1 s; the job's pages no slower than the runs' own.
//
// The runs one by one are timed twice: each run's pages dropped once made (a dialog's run,
// the memory of one run used again and again), and kept (as a preview of them all must
// keep them). The job's pages cost what keeping them costs: memory taken fresh from the
// system, its page faults and cold caches; the work done is less than the runs' one by one.
// Passes are interleaved and the least of each kept, as this machine's speed wanders.
#include "JobRuns.h"
#include "ReportModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

using namespace jobs;

namespace {

TJob bigJob()
{
    TJob job;
    for (int r = 0; r < int(kMaxJobRuns); ++r) {
        QStringList texts;
        for (int i = 0; i < 100; ++i)
            texts << QStringLiteral("R%1-ODF%2-P%3").arg(r).arg(i / 24 + 1).arg(i % 24 + 1, 2, 10, QChar(u'0'));
        TJobRecord record;
        if (r % 3 == 0) {
            TRec_SimpleLabels s;
            s.Lines = texts;
            s.PrintEnds = r % 2;
            record = s;
        } else if (r % 3 == 1) {
            TRec_CableWrap w;
            // A wrap's text goes across the tape: short.
            QStringList wraps;
            for (int i = 0; i < 100; ++i)
                wraps << QStringLiteral("C%1").arg(i + 1);
            w.Texts = wraps.join(u'\n');
            record = w;
        } else {
            TCableFlagsRun f;
            for (int i = 0; i < 50; ++i)
                f.entries.push_back({texts[2 * i], texts[2 * i + 1], QStringLiteral("Both"), 6, 1, false});
            record = f;
        }
        job.runs.push_back(makeRun(record));
    }
    return job;
}

double ms(QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("site.tgj"));
    const TJob job = bigJob();
    QElapsedTimer t;

    t.start();
    if (const QString why = saveJob(job, path); !why.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    const double save = ms(t);
    const qint64 bytes = QFileInfo(path).size();

    double open = 1e300;
    for (int i = 0; i < 3; ++i) {
        t.start();
        const TJobFileResult r = openJob(path);
        open = std::min(open, ms(t));
        if (!r.ok() || !(*r.job == job)) {
            std::fprintf(stderr, "open: %s\n", qPrintable(r.message));
            return 1;
        }
    }

    t.start();
    qsizetype labels = 0;
    for (const TJobRun& run : job.runs)
        labels += summarizeRun(run).labels;
    const double summaries = ms(t);

    std::vector<int> all(job.runs.size());
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = int(i);
    double pagesTogether = 1e300, pagesAlone = 1e300, pagesKept = 1e300;
    std::size_t togetherPages = 0;
    qsizetype oneByOne = 0;
    for (int pass = 0; pass < 10; ++pass) {
        t.start();
        togetherPages = prepareRuns(job, all)->pages.size();
        pagesTogether = std::min(pagesTogether, ms(t));
        t.start();
        oneByOne = 0;
        for (const TJobRun& run : job.runs) {
            report::Report rep;
            addRunPages(rep, run);
            oneByOne += qsizetype(rep.Prepare()->pages.size());
        }
        pagesAlone = std::min(pagesAlone, ms(t));
        t.start();
        {
            std::vector<std::shared_ptr<const report::PreparedReport>> kept;
            kept.reserve(job.runs.size());
            for (const TJobRun& run : job.runs) {
                report::Report rep;
                addRunPages(rep, run);
                kept.push_back(rep.Prepare());
            }
        }
        pagesKept = std::min(pagesKept, ms(t));
    }
    std::printf("runs %zu, labels %lld, file %.1f MB\n", job.runs.size(), (long long)labels, double(bytes) / 1e6);
    std::printf("save %.0f ms, open (read and check) %.0f ms (target < 1000)\n", save, open);
    std::printf("summaries of every run %.0f ms\n", summaries);
    std::printf("pages of the job %.0f ms (%zu pages), of the runs one by one %.0f ms (%lld pages; %.0f ms when every run's\n"
                "pages are kept)\n",
                pagesTogether, togetherPages, pagesAlone, (long long)oneByOne, pagesKept);
    return open < 1000 ? 0 : 1;
}
