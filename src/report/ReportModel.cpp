#include "ReportModel.h"

#include "BoxStore.h"
#include "Units.h"

#include <utility>

namespace report {

MemoList::Ref MemoList::operator[](std::size_t i) const
{
    if (i < FPacked)
        return Ref(FStore->memo(FFirst + std::uint32_t(i)));
    return Ref(*FOpen[i - FPacked]);
}

qsizetype MemoList::textLength(std::size_t i) const
{
    if (i < FPacked)
        return FStore->textLength(FFirst + std::uint32_t(i));
    return FOpen[i - FPacked]->Text.size();
}

ReportPage::~ReportPage()
{
    if (FOwnsReport)
        delete FReport;
}

void ReportPage::SetOrientation(TPrinterOrientation value)
{
    if (value == FOrientation)
        return;
    FOrientation = value;
    std::swap(PaperWidth, PaperHeight);
    // Turning the paper a quarter: what was the top edge becomes the left.
    const Mm l = LeftMargin, t = TopMargin, r = RightMargin, b = BottomMargin;
    if (value == poLandscape) {
        LeftMargin = t; TopMargin = r; RightMargin = b; BottomMargin = l;
    } else {
        TopMargin = l; RightMargin = t; BottomMargin = r; LeftMargin = b;
    }
}

MemoView* ReportPage::AddMemo()
{
    if (!FReport) {
        FReport = new Report;
        FOwnsReport = true;
    }
    return FReport->addMemo(*this);
}

MemoList ReportPage::memos() const
{
    MemoList list;
    if (!FReport)
        return list;
    list.FStore = FReport->FStore.get();
    list.FFirst = FFirst;
    list.FPacked = FCount;
    if (FReport->FOpenPage == this) {
        list.FOpen.reserve(FReport->FOpen.size());
        for (const auto& m : FReport->FOpen)
            list.FOpen.push_back(m.get());
    }
    return list;
}

double ReportPage::printableWidthUnits() const
{
    return (PaperWidth - LeftMargin - RightMargin).toUnits().value();
}

double ReportPage::printableHeightUnits() const
{
    return (PaperHeight - TopMargin - BottomMargin).toUnits().value();
}

Report::Report() : FStore(std::make_shared<BoxStore>()) {}

Report::~Report() = default;

void Report::Clear()
{
    clearPages();
    FSpare.clear();
    // Prepared output that still reads the old boxes keeps them alive.
    FStore = std::make_shared<BoxStore>();
}

void Report::clearPages()
{
    // The objects of boxes not yet packed are dropped with their page, kept for reuse.
    for (auto& m : FOpen)
        FSpare.push_back(std::move(m));
    FOpen.clear();
    FOpenPage = nullptr;
    FPages.clear();
    FNameCounter = 0;
}

ReportPage* Report::AddPage()
{
    seal();
    ReportPage& page = FPages.emplace_back();
    page.FReport = this;
    page.Name = nextObjectName("Page");
    page.FFirst = FStore->size();
    return &page;
}

MemoView* Report::addMemo(ReportPage& page)
{
    if (FOpenPage != &page) {
        seal();
        FOpenPage = &page;
    }
    // Boxes already packed leave their objects for the next ones: no allocation per box.
    std::unique_ptr<MemoView> memo;
    if (FSpare.empty()) {
        memo = std::make_unique<MemoView>();
    } else {
        memo = std::move(FSpare.back());
        FSpare.pop_back();
        *memo = MemoView();
    }
    memo->Name = nextObjectName("Memo");
    FOpen.push_back(std::move(memo));
    return FOpen.back().get();
}

void Report::seal()
{
    if (!FOpenPage)
        return;
    ReportPage& page = *FOpenPage;
    if (!FOpen.empty()) {
        // The page's boxes stay one range: a page filled again after others moves to the end.
        page.FFirst = FStore->toEnd(page.FFirst, page.FCount);
        for (const auto& m : FOpen)
            FStore->add(*m);
        page.FCount += std::uint32_t(FOpen.size());
    }
    for (auto& m : FOpen)
        FSpare.push_back(std::move(m));
    FOpen.clear();
    FOpenPage = nullptr;
}

std::pair<std::uint32_t, std::uint32_t> Report::packedRange(const ReportPage& page)
{
    if (FOpenPage != &page || FOpen.empty())
        return {page.FFirst, page.FCount};
    const std::uint32_t first = FStore->toEnd(page.FFirst, page.FCount);
    // Copies: the open boxes stay open, and are packed again when the page is sealed.
    for (const auto& m : FOpen)
        FStore->add(*m);
    return {first, page.FCount + std::uint32_t(FOpen.size())};
}

ObjectName Report::nextObjectName(const char* prefix)
{
    return {prefix, ++FNameCounter};
}

} // namespace report
