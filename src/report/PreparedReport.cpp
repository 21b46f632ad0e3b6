/*
 * Holds prepared pages in a compact form and gives them back as page and box values. A page is its
 * paper plus a range of boxes in a BoxStore that pages may share; PreparedPages keeps a small
 * record per page, with indices into tables of papers and stores, and operator[] rebuilds the page
 * from it. Reading a box works out its centred position and lays out its lines, unless these were
 * stored with it. Adding a box first brings the page's range to the end of its store, then raises
 * the count.
 */
#include "PreparedReport.h"

#include "BoxStore.h"

#include "Units.h"

#include <algorithm>
#include <bit>
#include <functional>

namespace report {

std::size_t PreparedPages::PaperHash::operator()(const PaperSpec& p) const
{
    // Each size is folded into what the earlier ones left in h, so their order counts and 100 by
    // 50 is not treated as 50 by 100.
    std::uint64_t h = std::uint64_t(p.orientation);
    for (Mm v : {p.width, p.height, p.margins[0], p.margins[1], p.margins[2], p.margins[3]}) {
        h ^= std::bit_cast<std::uint64_t>(v.value()) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
        h *= 0xff51afd7ed558ccdull;
    }
    return h ^ (h >> 29);
}

namespace {

double centreRoom(Mm paperWidth, Mm leftMargin, Mm rightMargin)
{
    // Paper of 100 mm with side margins of 5 and 5 leaves 90 mm, returned in report units.
    return (paperWidth - leftMargin - rightMargin).toUnits().value();
}

} // namespace

// Stored lines are copied out; otherwise the text is laid out anew on each call. The result is the
// caller's buffer itself, so the next call with the same buffer overwrites it.
const std::vector<LaidLine>& BoxRef::lines(std::vector<LaidLine>& buffer) const
{
    if (loaded) {
        store->loadedLines(index, buffer);
        return buffer;
    }
    TextLayout::layoutInto(text, *style, width, height, buffer);
    return buffer;
}

// Asks the whole store, which other pages may share: true may be due to a box outside this range,
// while false rules codes out here.
bool PreparedBoxes::mayHoldCodes() const { return FStore && FStore->hasCodes(); }

BoxRef PreparedBoxes::ref(std::size_t i) const
{
    BoxRef r = place(i);
    r.text = FStore->text(r.index);
    return r;
}

void PreparedBoxes::refInto(std::size_t i, BoxRef& into) const
{
    // The string is taken out first because the assignment below replaces the whole of into;
    // textInto then gets the old string to fill.
    QString text = std::move(into.text);
    into = place(i);
    FStore->textInto(into.index, text);
    into.text = std::move(text);
}

// Leaves the text for the caller to fetch. The style and store are bare pointers, so a BoxRef must
// not outlive the store.
BoxRef PreparedBoxes::place(std::size_t i) const
{
    const std::uint32_t at = FFirst + std::uint32_t(i);
    BoxRef r;
    r.index = at;
    r.style = &FStore->style(at);
    r.top = FStore->top(at);
    r.width = FStore->width(at);
    r.height = FStore->height(at);
    r.store = FStore.get();
    r.loaded = FStore->hasLoadedLines(at);
    r.code = FStore->code(at);
    // A box with stored lines keeps its stored left, since addBox has already centred it. Others
    // are centred for this page: room 300 and width 100 give 100, and a width of 340 gives -20.
    r.left = !r.loaded && r.style->Align == baCenter ? (FCentreRoom - r.width) / 2 : FStore->left(at);
    return r;
}

PreparedBox PreparedBoxes::operator[](std::size_t i) const
{
    const BoxRef r = ref(i);
    PreparedBox pb{FStore->memo(r.index), {}};
    // The memo holds the stored left, which for a centred box need not be the one worked out for
    // this page.
    pb.box.Left = r.left;
    std::vector<LaidLine> buffer;
    pb.lines = r.lines(buffer);
    return pb;
}

bool operator==(const PreparedBoxes& a, const PreparedBoxes& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

static PaperSpec paperOf(const ReportPage& page)
{
    return {page.orientation(),
            page.PaperWidth,
            page.PaperHeight,
            {page.LeftMargin, page.TopMargin, page.RightMargin, page.BottomMargin}};
}

// The boxes are not copied: the page takes a share in the report's store and the range its model
// page has there. A page without a report gets no store and stays empty.
PreparedPage PreparedPage::fromPage(const ReportPage& page)
{
    PreparedPage out;
    out.setPaper(paperOf(page));
    out.boxes.FCentreRoom = centreRoom(out.paperWidth, out.leftMargin, out.rightMargin);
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
    // The old store is held until the end because the boxes are still read from it while they are
    // added to the new one.
    const std::shared_ptr<BoxStore> old = std::exchange(boxes.FStore, std::move(store));
    const std::uint32_t first = boxes.FStore->size();
    // With no old store there is nothing to copy, and a zero count keeps the loop from reaching
    // through the null pointer.
    if (!old)
        boxes.FCount = 0;
    std::vector<LaidLine> lines;
    for (std::uint32_t i = 0; i < boxes.FCount; ++i) {
        const std::uint32_t at = boxes.FFirst + i;
        if (old->hasLoadedLines(at)) {
            old->loadedLines(at, lines);
            boxes.FStore->addLoaded(old->memo(at), lines);
        } else {
            boxes.FStore->add(old->memo(at));
        }
    }
    // Set only after the loop, which still needs the old start to find the boxes.
    boxes.FFirst = first;
}

void PreparedPage::shareStoreWith(const PreparedPage& other)
{
    if (!other.boxes.FStore)
        return;
    appendTo(other.boxes.FStore);
}

// The box is stored with its position and lines fixed, so a later change of paper does not move
// it, even though its Align still says centred.
void PreparedPage::addBox(const MemoView& memo)
{
    // Centred against the page as it is now, as if prepared now.
    MemoView placed = memo;
    if (memo.Align == baCenter)
        placed.Left = (centreRoom(paperWidth, leftMargin, rightMargin) - memo.Width) / 2;
    const std::vector<LaidLine> lines = TextLayout::layout(placed);
    addLoadedBox(placed, lines);
}

void PreparedPage::addLoadedBox(const MemoView& box, std::span<const LaidLine> lines)
{
    storeForAppend().addLoaded(box, lines);
    ++boxes.FCount;
}

PaperSpec PreparedPage::paper() const
{
    return {orientation, paperWidth, paperHeight, {leftMargin, topMargin, rightMargin, bottomMargin}};
}

// The margin order is the one paper() and paperOf() use. FCentreRoom is not touched, so fromPage
// and operator[] set it themselves afterwards.
void PreparedPage::setPaper(const PaperSpec& paper)
{
    orientation = paper.orientation;
    paperWidth = paper.width;
    paperHeight = paper.height;
    leftMargin = paper.margins[0];
    topMargin = paper.margins[1];
    rightMargin = paper.margins[2];
    bottomMargin = paper.margins[3];
}

PreparedPage PreparedPages::operator[](std::size_t i) const
{
    const Record& r = FPages[i];
    const PaperSpec& paper = FPapers[r.paper];
    PreparedPage page;
    page.setPaper(paper);
    page.boxes.FCentreRoom = centreRoom(paper.width, paper.margins[0], paper.margins[2]);
    if (r.store != kNoStore) {
        page.boxes.FStore = FStores[r.store];
        page.boxes.FFirst = r.first;
        page.boxes.FCount = r.count;
    }
    return page;
}

double PreparedPages::widthUnits(std::size_t i) const { return FPapers[FPages[i].paper].width.toUnits().value(); }
double PreparedPages::heightUnits(std::size_t i) const { return FPapers[FPages[i].paper].height.toUnits().value(); }

void PreparedPages::pushModelPage(const ReportPage& page)
{
    // As push_back(PreparedPage::fromPage(page)), without a page value to make and drop.
    Record r;
    r.paper = paperIndex(paperOf(page));
    r.store = kNoStore;
    if (page.FReport) {
        const auto [first, count] = page.FReport->packedRange(page);
        r.store = storeIndex(page.FReport->FStore);
        r.first = first;
        r.count = count;
    }
    FPages.push_back(r);
}

// FCentreRoom is not recorded; operator[] derives it from the paper the page has at this moment.
void PreparedPages::push_back(const PreparedPage& page)
{
    Record r;
    r.paper = paperIndex(page.paper());
    r.store = page.boxes.FStore ? storeIndex(page.boxes.FStore) : kNoStore;
    r.first = page.boxes.FFirst;
    r.count = page.boxes.FCount;
    FPages.push_back(r);
}

void PreparedPages::append(const PreparedPages& other)
{
    // Appending a list to itself goes through a copy, as the loop below would otherwise grow the
    // vector it is walking.
    if (&other == this) {
        const PreparedPages copy = other;
        append(copy);
        return;
    }
    // Indices differ between the two lists: the other's paper 0 may be paper 3 here. Each table is
    // translated once, so a page costs only two lookups.
    std::vector<std::uint32_t> papers(other.FPapers.size()), stores(other.FStores.size());
    for (std::size_t i = 0; i < papers.size(); ++i)
        papers[i] = FPapers.indexOf(other.FPapers[std::uint32_t(i)]);
    for (std::size_t i = 0; i < stores.size(); ++i)
        stores[i] = addStore(other.FStores[i]);
    for (Record r : other.FPages) {
        r.paper = papers[r.paper];
        if (r.store != kNoStore)
            r.store = stores[r.store];
        FPages.push_back(r);
    }
}

std::uint32_t PreparedPages::paperIndex(const PaperSpec& paper)
{
    // Tries the last paper before the table search, which pays off on runs of equal pages. The
    // empty test comes first because FLastPaper points at nothing until a paper is in the table.
    if (!FPapers.empty() && FPapers[FLastPaper] == paper)
        return FLastPaper;
    return FLastPaper = FPapers.indexOf(paper);
}

std::uint32_t PreparedPages::addStore(const std::shared_ptr<BoxStore>& store)
{
    // The next free index is offered and kept only if the store is new: with two stores known, a
    // third gets 2. FStores shares ownership, so an address used as a key cannot pass to another
    // store meanwhile.
    const auto [at, added] = FStoreIndex.try_emplace(store.get(), std::uint32_t(FStores.size()));
    if (added)
        FStores.push_back(store);
    return FLastStore = at->second;
}

bool operator==(const PreparedPages& a, const PreparedPages& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

// A report without pages gives an empty result, not null.
std::shared_ptr<const PreparedReport> Report::Prepare()
{
    auto out = std::make_shared<PreparedReport>();
    out->pages.reserve(pages().size());
    for (const auto& page : pages())
        out->pages.pushModelPage(*page);
    return out;
}

double PreparedPage::widthUnits() const { return paperWidth.toUnits().value(); }
double PreparedPage::heightUnits() const { return paperHeight.toUnits().value(); }

} // namespace report
