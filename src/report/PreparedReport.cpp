#include "PreparedReport.h"

#include "Units.h"

namespace report {

const std::vector<LaidLine>& BoxRef::lines(std::vector<LaidLine>& buffer) const
{
    if (loadedLines)
        return *loadedLines;
    TextLayout::layoutInto(text, *style, width, height, buffer);
    return buffer;
}

BoxRef PreparedBoxes::ref(std::size_t i) const
{
    const std::uint32_t at = FFirst + std::uint32_t(i);
    BoxRef r;
    r.index = at;
    r.style = &FStore->style(at);
    r.top = FStore->top(at);
    r.width = FStore->width(at);
    r.height = FStore->height(at);
    r.text = FStore->text(at);
    r.loadedLines = FStore->loadedLines(at);
    r.left = !r.loadedLines && r.style->Align == baCenter ? (FCentreRoom - r.width) / 2 : FStore->left(at);
    return r;
}

PreparedBox PreparedBoxes::operator[](std::size_t i) const
{
    const BoxRef r = ref(i);
    PreparedBox pb{FStore->memo(r.index), {}};
    pb.box.Left = r.left;
    std::vector<LaidLine> buffer;
    pb.lines = r.lines(buffer);
    return pb;
}

bool operator==(const PreparedBoxes& a, const PreparedBoxes& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i]))
            return false;
    return true;
}

PreparedPage PreparedPage::fromPage(const ReportPage& page)
{
    PreparedPage out;
    out.orientation = page.orientation();
    out.paperWidth = page.PaperWidth;
    out.paperHeight = page.PaperHeight;
    out.leftMargin = page.LeftMargin;
    out.topMargin = page.TopMargin;
    out.rightMargin = page.RightMargin;
    out.bottomMargin = page.BottomMargin;
    out.boxes.FCentreRoom = units::mm(out.paperWidth - out.leftMargin - out.rightMargin);
    if (page.FReport) {
        const auto [first, count] = page.FReport->packedRange(page);
        out.boxes.FStore = page.FReport->FStore;
        out.boxes.FFirst = first;
        out.boxes.FCount = count;
    }
    return out;
}

BoxStore& PreparedPage::storeForAppend()
{
    PreparedBoxes& b = boxes;
    if (!b.FStore) {
        b.FStore = std::make_shared<BoxStore>();
        b.FFirst = 0;
        b.FCount = 0;
    }
    // Another page or copy may have written after this range: this page's boxes move to the end.
    b.FFirst = b.FStore->toEnd(b.FFirst, b.FCount);
    return *b.FStore;
}

void PreparedPage::appendTo(std::shared_ptr<BoxStore> store)
{
    if (boxes.FStore == store)
        return;
    const std::shared_ptr<BoxStore> old = std::exchange(boxes.FStore, std::move(store));
    const std::uint32_t first = boxes.FStore->size();
    if (!old)
        boxes.FCount = 0;
    for (std::uint32_t i = 0; i < boxes.FCount; ++i) {
        const std::uint32_t at = boxes.FFirst + i;
        if (const std::vector<LaidLine>* lines = old->loadedLines(at))
            boxes.FStore->addLoaded(old->memo(at), *lines);
        else
            boxes.FStore->add(old->memo(at));
    }
    boxes.FFirst = first;
}

void PreparedPage::shareStoreWith(const PreparedPage& other)
{
    if (!other.boxes.FStore)
        return;
    appendTo(other.boxes.FStore);
}

void PreparedPage::addBox(const MemoView& memo)
{
    // Centred against the page as it is now, as if prepared now.
    MemoView placed = memo;
    if (memo.Align == baCenter)
        placed.Left = (units::mm(paperWidth - leftMargin - rightMargin) - memo.Width) / 2;
    std::vector<LaidLine> lines = TextLayout::layout(placed);
    addLoadedBox(placed, std::move(lines));
}

void PreparedPage::addLoadedBox(const MemoView& box, std::vector<LaidLine> lines)
{
    storeForAppend().addLoaded(box, std::move(lines));
    ++boxes.FCount;
}

std::shared_ptr<const PreparedReport> Report::Prepare() const
{
    auto out = std::make_shared<PreparedReport>();
    out->pages.reserve(pages().size());
    for (const auto& page : pages())
        out->pages.push_back(PreparedPage::fromPage(*page));
    return out;
}

double PreparedPage::widthUnits() const { return units::mm(paperWidth); }
double PreparedPage::heightUnits() const { return units::mm(paperHeight); }

} // namespace report
