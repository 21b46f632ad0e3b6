// Engine figures: measuring, building tape pages, the preview's first page, memory.
// Run a Release build: bench_report [pages]
#include "LabelLayout.h"
#include "PageView.h"
#include "PreviewDialog.h"
#include "PreparedReport.h"
#include "ReportModel.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

long peakRssKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

QString labelText(int i)
{
    return QStringLiteral("2A4S1C201P%1 SKN+%2").arg(i).arg(i % 1000, 3, 10, QLatin1Char('0'));
}

double firstPageMs(const std::shared_ptr<const report::PreparedReport>& prepared)
{
    QElapsedTimer t;
    t.start();
    PreviewDialog dialog(prepared);
    dialog.resize(1200, 800);
    dialog.show();
    PageView& view = *dialog.pageView();
    // Drawing the visible pages is what the user waits for.
    view.viewport()->repaint();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    // The same pages grabbed into an image, to be sure they were really drawn.
    const QImage shot = view.viewport()->grab().toImage();
    int dark = 0;
    for (int y = 0; y < shot.height(); y += 2)
        for (int x = 0; x < shot.width(); x += 2)
            dark += qGray(shot.pixel(x, y)) < 64;
    std::printf("  (%d pages in view, %d dark samples)\n", view.currentPage() + 1, dark);
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int pages = argc > 1 ? std::atoi(argv[1]) : 10000;

    // CalcWidth of a 25-character text.
    report::MemoView m;
    m.Font.Size = 16;
    m.GapX = 1;
    m.Text = QStringLiteral("CBG-KBTX OFSO 0001 (24) X");
    m.CalcWidth();   // font loaded once
    const int reps = 1000000;
    QElapsedTimer t;
    t.start();
    double sink = 0;
    for (int i = 0; i < reps; ++i) {
        m.Text[24] = QChar(u'A' + i % 26);
        sink += m.CalcWidth();
    }
    std::printf("CalcWidth, 25 characters: %.3f us (%g)\n", double(t.nsecsElapsed()) / 1e3 / reps, sink > 0 ? 1.0 : 0.0);

    report::Report r;
    t.restart();
    for (int i = 0; i < pages; ++i)
        LabelLayout::AddTape9mmPage(r, labelText(i), 16);
    const double buildMs = double(t.nsecsElapsed()) / 1e6;
    t.restart();
    auto prepared = r.Prepare();
    const double prepareMs = double(t.nsecsElapsed()) / 1e6;
    std::printf("%d tape pages: measured and built %.1f ms, prepared %.1f ms\n", pages, buildMs, prepareMs);

    report::Report small;
    for (int i = 0; i < 10; ++i)
        LabelLayout::AddTape9mmPage(small, labelText(i), 16);
    firstPageMs(small.Prepare());   // the first window of a process pays for style and fonts
    std::printf("preview first page, 10 pages: %.1f ms\n", firstPageMs(small.Prepare()));
    std::printf("preview first page, %d pages: %.1f ms\n", pages, firstPageMs(prepared));
    std::printf("peak memory: %.1f MB\n", double(peakRssKb()) / 1024.0);
    return 0;
}
