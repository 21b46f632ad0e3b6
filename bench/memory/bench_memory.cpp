// Peak memory of a whole label run as the program makes it: the pages built, prepared, the
// first page shown in the preview window and every page exported to PDF. One run per
// process, so that the operating system's peak is the run's own.
//   bench_memory tape [count]   one-line 9 mm tape labels (target: 100 000 under 40 MiB)
//   bench_memory e1 [ports]     E1 T&P strips on A4 sheets, the strips freed once laid out,
//                               as the dialog frees them (target: 100 000 ports under 60 MiB)
//   bench_memory floor [count]  the least such a run can cost in this process: one label in
//                               the preview, then a bare cairo loop writing `count` tape pages
//                               with no report at all
// Each step shows the heap (RssAnon) apart from mapped files (shared libraries, fonts): the
// latter are the same for every run and shared with other programs.
#include "Allocator.h"
#include "BareCairo.h"
#include "BlockFill.h"
#include "LabelLayout.h"
#include "PageView.h"
#include "PdfExport.h"
#include "PreparedReport.h"
#include "PreviewDialog.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

double statusMiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    const std::string key = std::string(field) + ':';
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return double(std::stol(line.substr(key.size()))) / 1024.0;
    return -1;
}

double peakMiB()
{
    return statusMiB("VmHWM");
}

void step(const char* what, QElapsedTimer& t)
{
    std::printf("  %-22s %8.1f ms   peak so far %6.1f MiB, now %6.1f MiB (heap and stacks %.1f, files %.1f)\n", what,
                double(t.nsecsElapsed()) / 1e6, peakMiB(), statusMiB("VmRSS"), statusMiB("RssAnon"),
                statusMiB("RssFile") + statusMiB("RssShmem"));
    std::fflush(stdout);
    t.restart();
}

QString tapeText(int i)
{
    return QStringLiteral("2A4S1C201P%1 SKN+%2").arg(i).arg(i % 1000, 3, 10, QLatin1Char('0'));
}

QString benchPdfPath()
{
    return QDir(QDir::tempPath()).filePath(QStringLiteral("tagwright-bench-memory.pdf"));
}

// What cairo alone keeps for a run of `count` pages.
void bareCairoTapes(int count)
{
    writeBareCairoTapes(QFile::encodeName(benchPdfPath()), count, [](int i) { return tapeText(i).toUtf8(); });
    QFile::remove(benchPdfPath());
}

int floorRun(int count)
{
    std::printf("the floor, %d tape pages: start-up peak %.1f MiB\n", count, peakMiB());
    QElapsedTimer t;
    t.start();
    report::Report r;
    LabelLayout::AddTape9mmPage(r, tapeText(0), 16);
    PreviewDialog dialog(r.Prepare());
    dialog.resize(1200, 800);
    dialog.show();
    dialog.pageView()->viewport()->repaint();
    step("one label in preview", t);
    bareCairoTapes(count);
    step("bare cairo loop", t);
    std::printf("  peak resident memory %.1f MiB\n", peakMiB());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    report::tuneAllocator();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool e1 = argc > 1 && QByteArray(argv[1]) == "e1";
    const int count = argc > 2 ? std::atoi(argv[2]) : 100000;
    if (argc > 1 && QByteArray(argv[1]) == "floor")
        return floorRun(count);
    std::printf("%s, %d: start-up peak %.1f MiB\n", e1 ? "E1 ports" : "tape labels", count, peakMiB());

    QElapsedTimer t;
    t.start();
    report::Report r;
    if (e1) {
        TBlockList blocks;
        TRec_E1sGeneral rec;
        rec.SysName = QStringLiteral("HZL+001 (HIT 7025)");
        rec.SysPos = QStringLiteral("2A4S6");
        rec.TotalPorts = count;
        FillE1Blocks(blocks, rec);
        LayoutBlockSheetsAndFree(r, std::move(blocks));   // as the dialogs do
    } else {
        for (int i = 0; i < count; ++i)
            LabelLayout::AddTape9mmPage(r, tapeText(i), 16);
    }
    step("build", t);
    auto prepared = r.Prepare();
    step("prepare", t);
    {
        PreviewDialog dialog(prepared);
        dialog.resize(1200, 800);
        dialog.show();
        dialog.pageView()->viewport()->repaint();
        step("first page in preview", t);
        const QString path = benchPdfPath();
        const QString error = report::exportPdf(*prepared, path);
        QFile::remove(path);
        if (!error.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        step("PDF export", t);
    }
    if (qEnvironmentVariableIsSet("TW_BENCH_SMAPS")) {
        std::ifstream in("/proc/self/smaps");
        std::ofstream out(qgetenv("TW_BENCH_SMAPS").toStdString());
        out << in.rdbuf();
    }
    std::printf("  %zu pages; peak resident memory %.1f MiB (target %s)\n", prepared->pages.size(), peakMiB(),
                e1 ? "< 60 MiB" : "< 40 MiB");
    return 0;
}
