#pragma once

#include <QString>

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
// made only when someone asks for it, so a large report carries no name strings.
class ObjectName {
public:
    ObjectName() = default;
    ObjectName(const QString& text) : FText(text) {}   // NOLINT: reads as a string
    ObjectName(const char* prefix, long long number) : FPrefix(prefix), FNumber(number) {}

    QString toString() const
    {
        return FPrefix ? QLatin1String(FPrefix) + QString::number(FNumber) : FText;
    }
    operator QString() const { return toString(); }   // NOLINT: reads as a string
    bool isEmpty() const { return !FPrefix && FText.isEmpty(); }

    friend bool operator==(const ObjectName& a, const ObjectName& b)
    {
        if (a.FPrefix && b.FPrefix)
            return a.FNumber == b.FNumber && qstrcmp(a.FPrefix, b.FPrefix) == 0;
        return a.toString() == b.toString();
    }

private:
    const char* FPrefix = nullptr;   // a literal: "Page", "Memo"
    long long FNumber = 0;
    QString FText;
};

// A text box. Bounds are report units from the top-left corner of the page's printable area.
class MemoView {
public:
    ObjectName Name;
    double Left = 0;
    double Top = 0;
    double Width = 0;
    double Height = 0;
    TFont Font;
    TFrame Frame;
    TBandAlign Align = baNone;
    THAlign HAlign = haLeft;
    TVAlign VAlign = vaTop;
    double GapX = 2;
    double GapY = 1;
    double LineSpacing = 2;   // extra units between two lines of one box
    bool WordWrap = true;
    QString Text;

    void SetBounds(double left, double top, double width, double height)
    {
        Left = left; Top = top; Width = width; Height = height;
    }
    // Width in units that Text needs in this box: the widest line in the box's font plus
    // 2 x GapX, rounded to a whole unit. Lines break only at line breaks.
    double CalcWidth() const;

    friend bool operator==(const MemoView&, const MemoView&) = default;
};

class ReportPage {
public:
    ObjectName Name;
    // Paper sizes and margins in millimetres; A4 portrait until changed.
    double PaperWidth = 210;
    double PaperHeight = 297;
    double LeftMargin = 10;
    double TopMargin = 10;
    double RightMargin = 10;
    double BottomMargin = 10;

    TPrinterOrientation orientation() const { return FOrientation; }
    // Changing the orientation swaps the paper dimensions and turns the margins with them.
    void SetOrientation(TPrinterOrientation value);

    // Appends a text box owned by the page; the pointer stays valid while the page lives.
    MemoView* AddMemo();
    const std::vector<std::unique_ptr<MemoView>>& memos() const { return FMemos; }

    double printableWidthUnits() const;
    double printableHeightUnits() const;

private:
    friend class Report;
    TPrinterOrientation FOrientation = poPortrait;
    std::vector<std::unique_ptr<MemoView>> FMemos;
    class Report* FReport = nullptr;
};

class PreparedReport;

class Report {
public:
    Report() = default;
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    // Removes every page and box.
    void Clear();
    // Appends a page with a name unique in the report.
    ReportPage* AddPage();
    const std::vector<std::unique_ptr<ReportPage>>& pages() const { return FPages; }

    // Lays out every page (text lines, centred boxes) into prepared output; defined with the
    // prepared output (PreparedReport.cpp), which the model itself does not need.
    std::shared_ptr<const PreparedReport> Prepare() const;

    // Prepares every page afresh and hands the result to the preview; returns when the
    // preview has been closed. The output lives as long as the preview keeps it. Defined
    // with the preview hand-over (ReportPreview.cpp).
    void ShowReport();

    // Where ShowReport sends its output: the program installs its preview window, tests a
    // recorder. Process-wide; returns the handler it replaced.
    using PreviewHandler = std::function<void(const std::shared_ptr<const PreparedReport>&)>;
    static PreviewHandler setPreviewHandler(PreviewHandler handler);

    ObjectName nextObjectName(const char* prefix);

private:
    std::vector<std::unique_ptr<ReportPage>> FPages;
    long long FNameCounter = 0;
};

} // namespace report
