#pragma once

#include "CodeModules.h"
#include "IndexIterator.h"
#include "Units.h"

#include <QString>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

// The report model: an ordered list of pages of exact paper size, each holding text boxes.
// No widgets, no devices: drawing is the renderer's matter.
namespace report {

enum TPrinterOrientation { poPortrait, poLandscape };
enum THAlign { haLeft, haRight, haCenter };
enum TVAlign { vaTop, vaBottom, vaCenter };
// How a box is placed in its page: baNone keeps Left, baCenter centres it horizontally in
// the printable width.
enum TBandAlign { baNone, baCenter };

enum TFrameType { ftLeft = 1, ftRight = 2, ftTop = 4, ftBottom = 8 };
inline constexpr int ftAll = ftLeft | ftRight | ftTop | ftBottom;
enum TFontStyle { fsBold = 1 };

struct TFont {
    int Size = 10;   // points
    int Style = 0;   // TFontStyle bits
    bool bold() const { return (Style & fsBold) != 0; }
    friend bool operator==(const TFont&, const TFont&) = default;
};

struct TFrame {
    int Typ = 0;        // TFrameType bits
    double Width = 1;   // report units
    friend bool operator==(const TFrame&, const TFrame&) = default;
};

// An object's name, unique in its report. The report numbers its objects; the text is
// made only when someone asks for it, so a large report carries no name strings. A
// numbered name is two words; a name of its own keeps its text on the heap.
class ObjectName {
public:
    ObjectName() = default;
    ObjectName(const QString& text) { setText(text); }   // NOLINT: reads as a string
    ObjectName(const char* prefix, long long number) : FPrefix(prefix), FWord(number) {}
    ObjectName(const ObjectName& other) : FPrefix(other.FPrefix), FWord(other.FWord)
    {
        if (!FPrefix && other.text()) {
            FWord = 0;
            setText(*other.text());
        }
    }
    ObjectName& operator=(const ObjectName& other)
    {
        if (this != &other) {
            ObjectName copy(other);
            swap(copy);
        }
        return *this;
    }
    ObjectName(ObjectName&& other) noexcept : FPrefix(other.FPrefix), FWord(other.FWord)
    {
        other.FPrefix = nullptr;
        other.FWord = 0;
    }
    ObjectName& operator=(ObjectName&& other) noexcept
    {
        ObjectName moved(std::move(other));
        swap(moved);
        return *this;
    }
    ~ObjectName() { delete text(); }

    QString toString() const
    {
        if (FPrefix)
            return QLatin1String(FPrefix) + QString::number(FWord);
        return text() ? *text() : QString();
    }
    operator QString() const { return toString(); }   // NOLINT: reads as a string
    bool isEmpty() const { return !FPrefix && (!text() || text()->isEmpty()); }
    bool isNumbered() const { return FPrefix != nullptr; }
    const char* prefix() const { return FPrefix; }
    long long number() const { return FPrefix ? FWord : 0; }

    friend bool operator==(const ObjectName& a, const ObjectName& b)
    {
        if (a.FPrefix && b.FPrefix)
            return a.FWord == b.FWord && qstrcmp(a.FPrefix, b.FPrefix) == 0;
        return a.toString() == b.toString();
    }

private:
    QString* text() const
    {
        return FPrefix ? nullptr : reinterpret_cast<QString*>(static_cast<std::intptr_t>(FWord));
    }
    void setText(const QString& s)
    {
        if (!s.isNull())
            FWord = static_cast<long long>(reinterpret_cast<std::intptr_t>(new QString(s)));
    }
    void swap(ObjectName& other) noexcept
    {
        std::swap(FPrefix, other.FPrefix);
        std::swap(FWord, other.FWord);
    }

    const char* FPrefix = nullptr;   // a literal: "Page", "Memo"; null for a name of its own
    long long FWord = 0;             // the number with FPrefix, else the owned text (or null)
};

// The look of a box: everything but its bounds, text, name and code. A report has a handful,
// so the box store keeps each once.
struct BoxStyle {
    TFont Font;
    TFrame Frame;
    TBandAlign Align = baNone;
    THAlign HAlign = haLeft;
    TVAlign VAlign = vaTop;
    double GapX = 2;
    double GapY = 1;
    double LineSpacing = 2;   // extra units between two lines of one box
    bool WordWrap = true;
    // Degrees counter-clockwise, 0 or 90: a turned box lays its text out across its height
    // (Height is the line's room, Width the room for lines) and reads from bottom to top.
    int Rotation = 0;

    friend bool operator==(const BoxStyle&, const BoxStyle&) = default;
};

// A text box. Bounds are report units from the top-left corner of the page's printable area.
class MemoView : public BoxStyle {
public:
    ObjectName Name;
    double Left = 0;
    double Top = 0;
    double Width = 0;
    double Height = 0;
    QString Text;
    // Set, the box draws these modules over its whole bounds instead of a text.
    CodeRef Code;

    void SetBounds(double left, double top, double width, double height)
    {
        Left = left; Top = top; Width = width; Height = height;
    }
    // Width in units that Text needs in this box: the widest line in the box's font plus
    // 2 x GapX, rounded to a whole unit. Lines break only at line breaks.
    double CalcWidth() const;

    friend bool operator==(const MemoView&, const MemoView&) = default;
};

class BoxStore;
class Report;

// The boxes of a page as the model holds them, read as MemoView values: a read copies the
// box out of the packed store. Change a box only through the pointer AddMemo returned.
class MemoList {
public:
    // One box read out: `->` and `*` as on the pointer the list used to hold.
    class Ref {
    public:
        explicit Ref(MemoView memo) : FMemo(std::move(memo)) {}
        const MemoView* operator->() const { return &FMemo; }
        MemoView operator*() const { return FMemo; }
        const MemoView* get() const { return &FMemo; }

    private:
        MemoView FMemo;
    };
    using iterator = IndexIterator<MemoList, Ref>;

    std::size_t size() const { return FPacked + FOpen.size(); }
    bool empty() const { return size() == 0; }
    Ref operator[](std::size_t i) const;
    Ref front() const { return (*this)[0]; }
    Ref back() const { return (*this)[size() - 1]; }
    iterator begin() const { return {this, 0}; }
    iterator end() const { return {this, size()}; }
    // The length of box i's text, without reading the box out.
    qsizetype textLength(std::size_t i) const;

private:
    friend class ReportPage;
    const BoxStore* FStore = nullptr;
    std::uint32_t FFirst = 0;
    std::uint32_t FPacked = 0;
    std::vector<const MemoView*> FOpen;
};

class ReportPage {
public:
    ReportPage() = default;
    ~ReportPage();
    ReportPage(const ReportPage&) = delete;
    ReportPage& operator=(const ReportPage&) = delete;

    ObjectName Name;
    // A4 portrait until changed.
    Mm PaperWidth{210};
    Mm PaperHeight{297};
    Mm LeftMargin{10};
    Mm TopMargin{10};
    Mm RightMargin{10};
    Mm BottomMargin{10};

    TPrinterOrientation orientation() const { return FOrientation; }
    // Changing the orientation swaps the paper dimensions and turns the margins with them.
    void SetOrientation(TPrinterOrientation value);

    // Appends a text box owned by the page. The pointer stays valid until a page is added
    // to the report, a box is added to another of its pages, or the report is cleared:
    // then the box is packed into the report's store.
    MemoView* AddMemo();
    MemoList memos() const;

    double printableWidthUnits() const;
    double printableHeightUnits() const;

private:
    friend class Report;
    friend struct PreparedPage;
    friend class PreparedPages;
    Report* FReport = nullptr;
    std::uint32_t FFirst = 0;        // its packed boxes in the report's store
    std::uint32_t FCount = 0;
    TPrinterOrientation FOrientation = poPortrait;
    bool FOwnsReport = false;        // a page made on its own keeps its boxes in a report of its own
};

class PreparedReport;
class PreparedPages;

// The pages of a report in order, read as pointers: `->`, `*` and `get()` as on the owning
// pointers the report used to hold. The pages themselves live in the report, which never
// moves one while it lasts.
class PageList {
public:
    class Ref {
    public:
        explicit Ref(ReportPage* page) : FPage(page) {}
        ReportPage* operator->() const { return FPage; }
        ReportPage& operator*() const { return *FPage; }
        ReportPage* get() const { return FPage; }

    private:
        ReportPage* FPage = nullptr;
    };
    using iterator = IndexIterator<PageList, Ref>;

    explicit PageList(std::deque<ReportPage>* pages) : FPages(pages) {}
    std::size_t size() const { return FPages->size(); }
    bool empty() const { return FPages->empty(); }
    Ref operator[](std::size_t i) const { return Ref(&(*FPages)[i]); }
    Ref front() const { return (*this)[0]; }
    Ref back() const { return (*this)[size() - 1]; }
    iterator begin() const { return {this, 0}; }
    iterator end() const { return {this, size()}; }

private:
    std::deque<ReportPage>* FPages = nullptr;
};

class Report {
public:
    Report();
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    // Removes every page and box.
    void Clear();
    // Removes every page, as Clear does, but keeps the store of boxes: the boxes of pages
    // added from now on follow those of the pages removed, which prepared output still reads.
    // For output made in batches, one store for them all.
    void clearPages();
    // Appends a page with a name unique in the report. The page stays where it is until
    // the report is cleared or destroyed.
    ReportPage* AddPage();
    PageList pages() const { return PageList(const_cast<std::deque<ReportPage>*>(&FPages)); }

    // Lays out every page (text lines, centred boxes) into prepared output; defined with the
    // prepared output (PreparedReport.cpp), which the model itself does not need. The output
    // shares the model's packed boxes and stays valid whatever the model does next. Not const:
    // the boxes of the page being filled are copied to the end of the store for the output.
    std::shared_ptr<const PreparedReport> Prepare();

    ObjectName nextObjectName(const char* prefix);

private:
    friend class ReportPage;
    friend struct PreparedPage;
    friend class PreparedPages;
    MemoView* addMemo(ReportPage& page);
    // Packs the boxes of the page being filled into the store.
    void seal();
    // The page's boxes as one range at the end of the store, its open boxes included
    // (copies, so that they stay open); for preparing.
    std::pair<std::uint32_t, std::uint32_t> packedRange(const ReportPage& page);

    std::deque<ReportPage> FPages;   // appending never moves a page
    long long FNameCounter = 0;
    std::shared_ptr<BoxStore> FStore;
    ReportPage* FOpenPage = nullptr;
    std::vector<std::unique_ptr<MemoView>> FOpen;    // FOpenPage's boxes not yet packed
    std::vector<std::unique_ptr<MemoView>> FSpare;   // objects of packed boxes, for reuse
};

} // namespace report
