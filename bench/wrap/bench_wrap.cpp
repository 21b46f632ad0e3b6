// Word wrap of unbroken words: one strip cell holding a word of n letters, for growing n
// (the time per letter must stay flat), and an E1 run whose system name and position are
// 32 767 letters without a blank, from the strips to a PDF of every sheet.
// Targets: the 4 000-port run ready to preview in under 1 s; the time per letter within 2x
// from 4 096 to 32 767 letters.
#include "BlockFill.h"
#include "PdfExport.h"
#include "PreparedReport.h"
#include "TextLayout.h"
#include "Units.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int ports = argc > 1 ? std::atoi(argv[1]) : 4000;

    report::MemoView box;
    box.SetBounds(0, 0, report::units::mm(41.2), report::units::mm(3.66));
    box.Font.Size = 8;
    box.GapX = 1;
    std::size_t lines = 0;
    double first = 0, last = 0;
    for (int n : {4096, 8192, 16384, 32767}) {
        box.Text = QString(n, u'M');
        double best = 1e30;
        for (int r = 0; r < 3; ++r) {
            QElapsedTimer t;
            t.start();
            lines = report::TextLayout::layout(box).size();
            best = std::min(best, double(t.nsecsElapsed()) / 1e6);
        }
        const double perLetter = best * 1e6 / n;
        if (first == 0)
            first = perLetter;
        last = perLetter;
        std::printf("one box, %5d letters -> %5zu lines: %9.3f ms  %8.2f ns/letter\n", n, lines, best, perLetter);
    }
    std::printf("  growth of the time per letter, 4096 -> 32767: %.2fx (target < 2x)\n", last / first);

    TRec_E1sGeneral rec;
    rec.SysName = QString(32767, u'N');
    rec.SysPos = QString(32767, u'P');
    rec.TotalPorts = ports;
    QElapsedTimer t;
    t.start();
    TBlockList blocks;
    FillE1Blocks(blocks, rec);
    report::Report r;
    LayoutBlockSheets(r, blocks);
    const auto prepared = r.Prepare();
    const double ready = double(t.nsecsElapsed()) / 1e9;
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    const bool ok = report::writePdf(*prepared, pdf);
    const double total = double(t.nsecsElapsed()) / 1e9;
    std::printf("E1 run, %d ports, 32767-letter name and position: %zu sheets, ready %.3f s, "
                "PDF %.3f s, total %.3f s (target: ready < 1 s)%s\n",
                ports, prepared->pages.size(), ready, total - ready, total, ok ? "" : " PDF FAILED");
    return ok ? 0 : 1;
}
