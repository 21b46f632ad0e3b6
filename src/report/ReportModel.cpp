#include "ReportModel.h"

#include "Units.h"

#include <utility>

namespace report {

void ReportPage::SetOrientation(TPrinterOrientation value)
{
    if (value == FOrientation)
        return;
    FOrientation = value;
    std::swap(PaperWidth, PaperHeight);
    // Turning the paper a quarter: what was the top edge becomes the left.
    const double l = LeftMargin, t = TopMargin, r = RightMargin, b = BottomMargin;
    if (value == poLandscape) {
        LeftMargin = t; TopMargin = r; RightMargin = b; BottomMargin = l;
    } else {
        TopMargin = l; RightMargin = t; BottomMargin = r; LeftMargin = b;
    }
}

MemoView* ReportPage::AddMemo()
{
    auto memo = std::make_unique<MemoView>();
    if (FReport)
        memo->Name = FReport->nextObjectName("Memo");
    FMemos.push_back(std::move(memo));
    return FMemos.back().get();
}

double ReportPage::printableWidthUnits() const
{
    return units::mm(PaperWidth - LeftMargin - RightMargin);
}

double ReportPage::printableHeightUnits() const
{
    return units::mm(PaperHeight - TopMargin - BottomMargin);
}

void Report::Clear()
{
    FPages.clear();
    FNameCounter = 0;
}

ReportPage* Report::AddPage()
{
    auto page = std::make_unique<ReportPage>();
    page->FReport = this;
    page->Name = nextObjectName("Page");
    FPages.push_back(std::move(page));
    return FPages.back().get();
}

ObjectName Report::nextObjectName(const char* prefix)
{
    return {prefix, ++FNameCounter};
}

} // namespace report
