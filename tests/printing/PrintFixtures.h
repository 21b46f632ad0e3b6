#pragma once

// Label pages built by hand for the print tests, where a layout's own pages would not ink
// where the test needs it.
#include "SimpleLabelPages.h"
#include "PreparedReport.h"
#include "ReportModel.h"
#include "Units.h"

#include <memory>
#include <vector>

// Appends a tape label page of exactly `lengthMm` by `widthMm` (landscape, no margins) whose
// one box is framed edge to edge with a line `frameMm` wide; returns that box.
inline report::MemoView* addFramedTapePage(report::Report& rep, double lengthMm, double widthMm, double frameMm)
{
    using report::units::mm;
    report::ReportPage* page = rep.AddPage();
    page->SetOrientation(report::poLandscape);
    page->PaperWidth = report::Mm(lengthMm);
    page->PaperHeight = report::Mm(widthMm);
    page->LeftMargin = page->TopMargin = page->RightMargin = page->BottomMargin = report::Mm(0);
    report::MemoView* frame = page->AddMemo();
    frame->SetBounds(0, 0, mm(lengthMm), mm(widthMm));
    frame->Frame.Typ = report::ftAll;
    frame->Frame.Width = mm(frameMm);
    return frame;
}

// A prepared run of framed tape labels, one of each length.
inline std::shared_ptr<const report::PreparedReport> framedRun(const std::vector<double>& lengths, double tapeMm)
{
    report::Report rep;
    for (double l : lengths)
        addFramedTapePage(rep, l, tapeMm, 1.0);
    return rep.Prepare();
}

// Long labels of fine stripes (400 mm of 12 mm tape each): more data than a system's socket
// buffers hold, so a printer that stops taking it is noticed while the run is sent.
inline std::shared_ptr<const report::PreparedReport> stripedRun(int labels)
{
    using report::units::mm;
    report::Report rep;
    for (int i = 0; i < labels; ++i) {
        report::ReportPage* page = rep.AddPage();
        page->SetOrientation(report::poLandscape);
        page->PaperWidth = report::Mm(400);
        page->PaperHeight = report::Mm(12);
        page->LeftMargin = page->TopMargin = page->RightMargin = page->BottomMargin = report::Mm(0);
        for (int k = 0; k < 200; ++k) {
            report::MemoView* box = page->AddMemo();
            box->SetBounds(mm(2 * k), mm(1 + (k % 5)), mm(1), mm(4));
            box->Frame.Typ = report::ftAll;
            box->Frame.Width = mm(0.2);
        }
    }
    return rep.Prepare();
}

// A run's order of labels: positions 0 to n - 1, the whole run `copies` times over.
inline std::vector<int> inOrder(int n, int copies = 1)
{
    std::vector<int> out;
    for (int c = 0; c < copies; ++c)
        for (int i = 0; i < n; ++i)
            out.push_back(i);
    return out;
}

// Simple Labels "P01" to "Pnn" on 12 mm tape, as the dialog lays them out.
inline std::shared_ptr<const report::PreparedReport> numberedLabels12(int n)
{
    QStringList lines;
    for (int i = 1; i <= n; ++i)
        lines << QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0'));
    report::Report rep;
    LabelLayout::AddSimpleLabelPages(rep, lines, LabelLayout::TapeWidth::Tape12mm, 1);
    return rep.Prepare();
}
