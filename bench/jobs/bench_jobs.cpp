// A site's job at its bounds: 1 000 runs of 100 labels (100 000 labels), of Simple Labels,
// Cable Wrap and Cable Flags in turn. Prints the time to save, to open (read and check
// every run, as the window and --job do), to summarize every run (the pane's rows), and to
// make the pages of all runs at once against the same runs made one by one. Target: opening
// in under 1 s; the job's pages no slower than the runs' own.
//
// The runs one by one are timed twice: each run's pages dropped once made (a dialog's run,
// the memory of one run used again and again), and kept (as a preview of them all must
// keep them). Keeping 100 000 pages means taking memory fresh from the system, one page
// fault a 4 KiB page; the floor is that cost alone: a bare loop taking as many bytes as the
// job's pages hold from the heap in 64 KiB blocks, and writing every byte; and the same
// bytes as one large block, on huge pages where the system grants them, as the box store's
// largest blocks are taken.
//
// The allocator is tuned as the program tunes it, and every timed step starts with the free
// memory handed back, as a first preview of a job finds it. Passes are interleaved as this
// machine's speed wanders; each figure is the least and the median of its passes.
//
//   bench_jobs [passes] [job|alone|kept|floor]
// (Release build: cmake --build build/release --target bench_jobs); a step named alone is
// the only one timed, for a profiler.
#include "Allocator.h"
#include "JobRuns.h"
#include "ReportModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <sys/resource.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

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

long minorFaults()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

// Bytes handed out now: by the heap (0 where the C library cannot say) and as large blocks.
std::size_t heapInUse()
{
#if defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 33)
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd + report::largeBlockBytes();
#else
    return report::largeBlockBytes();
#endif
}

// One timed step's passes.
struct Figure {
    const char* name;
    std::vector<double> times;
    std::vector<long> faults;

    QByteArray key;

    // Not inlined, so that a profiler can be told to count this call alone
    // (valgrind --tool=callgrind --toggle-collect='*Figure::time*').
    template <class Step>
    [[gnu::noinline]] void time(const QByteArray& only, Step step)
    {
        if (!only.isEmpty() && only != key)
            return;
        report::releaseFreeMemory();
        const long before = minorFaults();
        QElapsedTimer t;
        t.start();
        step();
        times.push_back(ms(t));
        faults.push_back(minorFaults() - before);
    }
    template <class T>
    static T median(std::vector<T> v)
    {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
    double least() const { return times.empty() ? 0 : *std::min_element(times.begin(), times.end()); }
    double middle() const { return median(times); }
    long faultsMiddle() const { return median(faults); }
    void print(const Figure* against) const
    {
        if (times.empty())
            return;
        std::printf("  %-44s min %6.1f ms  median %6.1f ms  page faults %6ld", name, least(), middle(), faultsMiddle());
        if (against && !against->times.empty())
            std::printf("  (median %+5.1f %% against %s)", 100 * (middle() / against->middle() - 1), against->name);
        std::printf("\n");
    }
};

// The floor: `bytes` taken from the system in blocks of `block` bytes, every byte written,
// then freed, as the job's pages are.
void touchFresh(std::size_t bytes, std::size_t block)
{
    std::vector<char*> blocks;
    blocks.reserve(bytes / block + 1);
    for (std::size_t done = 0; done < bytes; done += block) {
        auto* p = static_cast<char*>(std::malloc(block));
        if (!p)
            std::abort();
        std::memset(p, int(done / block), block);
        blocks.push_back(p);
    }
    for (char* p : blocks)
        std::free(p);
}

void touchFreshLarge(std::size_t bytes)
{
    void* p = report::takeLargeBlock(bytes);
    if (!p)
        std::abort();
    std::memset(p, 1, bytes);
    report::giveBackLargeBlock(p, bytes);
}

} // namespace

int main(int argc, char** argv)
{
    report::tuneAllocator();
    QCoreApplication app(argc, argv);
    const int passes = argc > 1 ? std::clamp(std::atoi(argv[1]), 1, 1000) : 15;
    const QByteArray only = argc > 2 ? QByteArray(argv[2]) : QByteArray();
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

    // What the job's pages hold while they are shown.
    report::releaseFreeMemory();
    const std::size_t heapBefore = heapInUse();
    std::size_t held = 0, togetherPages = 0;
    {
        const auto prepared = prepareRuns(job, all);
        held = heapInUse() - heapBefore;
        togetherPages = prepared->pages.size();
    }

    Figure together{"pages of the job", {}, {}, "job"};
    Figure alone{"runs one by one, each run's pages dropped", {}, {}, "alone"};
    Figure kept{"runs one by one, every run's pages kept", {}, {}, "kept"};
    Figure floor{"floor: as many fresh bytes written", {}, {}, "floor"};
    Figure floorLarge{"the same as one large block", {}, {}, "floor"};
    qsizetype oneByOne = 0;
    for (int pass = 0; pass < passes; ++pass) {
        together.time(only, [&] { togetherPages = prepareRuns(job, all)->pages.size(); });
        alone.time(only, [&] {
            oneByOne = 0;
            for (const TJobRun& run : job.runs) {
                report::Report rep;
                addRunPages(rep, run);
                oneByOne += qsizetype(rep.Prepare()->pages.size());
            }
        });
        kept.time(only, [&] {
            std::vector<std::shared_ptr<const report::PreparedReport>> all;
            all.reserve(job.runs.size());
            for (const TJobRun& run : job.runs) {
                report::Report rep;
                addRunPages(rep, run);
                all.push_back(rep.Prepare());
            }
        });
        floor.time(only, [&] { touchFresh(held, 64 * 1024); });
        floorLarge.time(only, [&] { touchFreshLarge(held); });
    }
    std::printf("runs %zu, labels %lld, file %.1f MB\n", job.runs.size(), (long long)labels, double(bytes) / 1e6);
    std::printf("save %.0f ms, open (read and check) %.0f ms (target < 1000)\n", save, open);
    std::printf("summaries of every run %.0f ms\n", summaries);
    std::printf("pages: the job's %zu, the runs' one by one %lld; the job's pages hold %.1f MiB; %d passes\n",
                togetherPages, (long long)oneByOne, double(held) / (1024 * 1024), passes);
    together.print(&alone);
    alone.print(nullptr);
    kept.print(&alone);
    floor.print(nullptr);
    floorLarge.print(nullptr);
    if (!together.times.empty() && !floor.times.empty())
        std::printf("  %-44s median %6.1f ms\n", "the job less the floor", together.middle() - floor.middle());
    return open < 1000 ? 0 : 1;
}
