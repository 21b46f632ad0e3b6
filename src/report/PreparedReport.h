#pragma once

#include "DistinctTable.h"
#include "ReportModel.h"
#include "TextLayout.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

namespace report {

class BoxStore;

// A box as it will be output: its properties with Align resolved into Left, and its lines.
struct PreparedBox {
    MemoView box;
    std::vector<LaidLine> lines;
    friend bool operator==(const PreparedBox&, const PreparedBox&) = default;
};

// One box of a prepared page read in place, but for its text, a copy: what the renderer,
// the search and the file writer use.
struct BoxRef {
    double left = 0;   // Align resolved
    double top = 0;
    double width = 0;
    double height = 0;
    const BoxStyle* style = nullptr;
    QString text;
    const BoxStore* store = nullptr;
    std::uint32_t index = 0;   // in the store
    const CodeModules* code = nullptr;   // the code it draws, else null
    bool loaded = false;       // its lines as read from a file, else laid out when asked for

    // The box's lines: as read, or laid out now (into `buffer`, which is reused).
    const std::vector<LaidLine>& lines(std::vector<LaidLine>& buffer) const;
};

// The boxes of a prepared page. They live in a store shared with the model they came from
// (or the file they were read from); a box is read as a PreparedBox value, or in place as
// a BoxRef. Lines are laid out when asked for, except for boxes read from a file. There is
// no box object to refer to: `[i]`, front() and back() make one, so take them by value.
class PreparedBoxes {
public:
    using iterator = IndexIterator<PreparedBoxes, PreparedBox>;

    std::size_t size() const { return FCount; }
    bool empty() const { return FCount == 0; }
    PreparedBox operator[](std::size_t i) const;
    PreparedBox front() const { return (*this)[0]; }
    PreparedBox back() const { return (*this)[FCount - 1]; }
    iterator begin() const { return {this, 0}; }
    iterator end() const { return {this, FCount}; }
    BoxRef ref(std::size_t i) const;
    // The same into a view kept from box to box, its text's room reused: for drawing.
    void refInto(std::size_t i, BoxRef& into) const;
    // The same without the text, which is a copy: for drawing frames.
    BoxRef place(std::size_t i) const;
    // Whether any box of the store these come from draws a code.
    bool mayHoldCodes() const;

    friend bool operator==(const PreparedBoxes& a, const PreparedBoxes& b);

private:
    friend struct PreparedPage;
    friend class PreparedPages;
    std::shared_ptr<BoxStore> FStore;
    std::uint32_t FFirst = 0;
    std::uint32_t FCount = 0;
    double FCentreRoom = 0;   // printable width of the page when prepared, for centred boxes
};

// A page's paper: its size and margins, and which way it is turned.
struct PaperSpec {
    TPrinterOrientation orientation = poPortrait;
    Mm width{210};
    Mm height{297};
    Mm margins[4] = {Mm(10), Mm(10), Mm(10), Mm(10)};   // left, top, right, bottom
    friend bool operator==(const PaperSpec&, const PaperSpec&) = default;
};

// A page as it will be output. Boxes in units from the printable area's top-left corner.
struct PreparedPage {
    TPrinterOrientation orientation = poPortrait;
    Mm paperWidth{210};
    Mm paperHeight{297};
    Mm leftMargin{10};
    Mm topMargin{10};
    Mm rightMargin{10};
    Mm bottomMargin{10};
    PreparedBoxes boxes;

    static PreparedPage fromPage(const ReportPage& page);
    PaperSpec paper() const;
    void setPaper(const PaperSpec& paper);
    // Lays out a box placed on this page (resolves Align; its lines are made when drawn).
    void addBox(const MemoView& box);
    // Adds a box as read from a file: Left as it was resolved, and its lines.
    void addLoadedBox(const MemoView& box, std::span<const LaidLine> lines);
    // Boxes added from now on go to `store`: the pages of one file share one.
    void appendTo(std::shared_ptr<BoxStore> store);
    void shareStoreWith(const PreparedPage& other);

    double widthUnits() const;
    double heightUnits() const;
    friend bool operator==(const PreparedPage&, const PreparedPage&) = default;

private:
    // Where the next box goes: the end of a store of this page's own, its range last.
    BoxStore& storeForAppend();
};

// The pages of prepared output, read as PreparedPage values made on the spot (take them by
// value: there is no page object to refer to). The pages of a run share a few
// paper sizes (tape lengths come in whole report units) and one or two box stores, so a page
// is kept as two indices and its box range: 16 bytes, where a PreparedPage takes 88.
class PreparedPages {
public:
    using iterator = IndexIterator<PreparedPages, PreparedPage>;

    std::size_t size() const { return FPages.size(); }
    bool empty() const { return FPages.empty(); }
    PreparedPage operator[](std::size_t i) const;
    PreparedPage front() const { return (*this)[0]; }
    PreparedPage back() const { return (*this)[size() - 1]; }
    iterator begin() const { return {this, 0}; }
    iterator end() const { return {this, size()}; }
    // A page's size without reading the page, for views that lay out every page.
    double widthUnits(std::size_t i) const;
    double heightUnits(std::size_t i) const;

    void reserve(std::size_t n) { FPages.reserve(n); }
    void push_back(const PreparedPage& page);
    void pushModelPage(const ReportPage& page);
    // Appends every page of `other`, as push_back of each would, its papers and stores
    // looked up once rather than once a page.
    void append(const PreparedPages& other);

    friend bool operator==(const PreparedPages& a, const PreparedPages& b);

private:
    struct Record {
        std::uint32_t paper = 0;
        std::uint32_t store = 0;   // into FStores; kNoStore for a page without boxes
        std::uint32_t first = 0;
        std::uint32_t count = 0;
    };
    static constexpr std::uint32_t kNoStore = 0xFFFFFFFFu;

    std::uint32_t paperIndex(const PaperSpec& paper);
    std::uint32_t storeIndex(const std::shared_ptr<BoxStore>& store)
    {
        // Pages come in runs from one store.
        if (FLastStore != kNoStore && FStores[FLastStore].get() == store.get())
            return FLastStore;
        return addStore(store);
    }
    std::uint32_t addStore(const std::shared_ptr<BoxStore>& store);

    std::vector<Record> FPages;
    struct PaperHash {
        std::size_t operator()(const PaperSpec& p) const;
    };
    DistinctTable<PaperSpec, PaperHash, std::equal_to<>> FPapers;
    std::uint32_t FLastPaper = 0;
    std::vector<std::shared_ptr<BoxStore>> FStores;
    std::unordered_map<const BoxStore*, std::uint32_t> FStoreIndex;
    std::uint32_t FLastStore = kNoStore;
};

// Prepared output: what the preview shows, the printer prints and the exports write.
class PreparedReport {
public:
    PreparedPages pages;
    friend bool operator==(const PreparedReport&, const PreparedReport&) = default;
};

} // namespace report
