// 100 000 Krone ports: the strips made, laid out on sheets, prepared for the preview and the
// first sheet drawn as the preview draws it. Prints the median of several runs. With "nc",
// the same for Krone (NC), whose four-port strips make the most strips a count may give.
#include "BlockFill.h"
#include "PreparedReport.h"
#include "Renderer.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const int runs = 7;
    TRec_E1sGeneral rec;
    rec.SysName = QStringLiteral("HZL+001 (HIT 7025)");
    rec.SysPos = QStringLiteral("2A4S6");
    rec.TotalPorts = 100000;
    const bool nc = argc > 1 && QByteArray(argv[1]) == "nc";
    rec.BlockType = nc ? 1 : 0;   // Krone: an RXI and a TXO pass; Krone (NC): one pass

    std::vector<double> fill, layout, prepare, render, total;
    std::size_t strips = 0, pages = 0;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        TBlockList blocks;
        FillE1Blocks(blocks, rec);
        const double a = double(t.nsecsElapsed()) / 1e6;
        report::Report r;
        LayoutBlockSheets(r, blocks);
        const double b = double(t.nsecsElapsed()) / 1e6;
        const auto prepared = r.Prepare();
        const double c = double(t.nsecsElapsed()) / 1e6;
        const QImage first = report::renderPage(prepared->pages.front(), 96);
        const double d = double(t.nsecsElapsed()) / 1e6;
        fill.push_back(a);
        layout.push_back(b - a);
        prepare.push_back(c - b);
        render.push_back(d - c);
        total.push_back(d);
        strips = blocks.size();
        pages = prepared->pages.size();
        if (first.isNull())
            return 1;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("100000 ports, %s: %zu strips on %zu sheets (median of %d runs)\n", nc ? "Krone (NC)" : "Krone",
                strips, pages, runs);
    std::printf("  fill                    %8.1f ms\n", median(fill));
    std::printf("  sheet layout            %8.1f ms\n", median(layout));
    std::printf("  prepare for preview     %8.1f ms\n", median(prepare));
    std::printf("  first sheet at 96 dpi   %8.1f ms\n", median(render));
    std::printf("  ready to show           %8.1f ms\n", median(total));
    std::printf("  peak resident memory    %8.1f MB\n", double(usage.ru_maxrss) / 1024);
    return 0;
}
