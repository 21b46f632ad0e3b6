/*
 * Builds strips of ten positions in memory and draws them as framed text boxes on A4 sheets. A
 * TBlock gets its titles and first position when constructed, is filled through AddPosition while
 * it has room, and is then drawn by LayoutBlockSheets, which passes the running top through
 * DrawHeader and Draw. Cell texts sit joined in one string with an end offset for each cell, while
 * position numbers are worked out when read.
 */
#include "Labels.Blocks.h"

#include "Allocator.h"
#include "FitOnOneLine.h"
#include "Units.h"

#include <utility>

namespace {

using report::units::mm;

// A strip's lengths are exact tenths of a millimetre.
constexpr double kCellWidth = mm(10.3);
constexpr double kRowHeight = mm(3.66);
constexpr double kWideWidth = mm(41.2);
constexpr double kHeaderWidth = mm(103);
constexpr double kHeaderHeight = mm(10);
constexpr double kPageBreakTop = mm(260);
// Title box lefts: narrow, wide, wide, narrow.
constexpr std::array<double, 4> kTitleLeft{0, mm(10.3), mm(51.5), mm(92.7)};
// The four widths add up to 10.3 + 41.2 + 41.2 + 10.3 = 103 mm, the same as ten cells, so the
// title row ends flush with the rows below it.
constexpr std::array<double, 4> kTitleWidth{kCellWidth, kWideWidth, kWideWidth, kCellWidth};

report::MemoView* addStripBox(report::ReportPage& page, double left, double top, double width, const QString& text)
{
    report::MemoView* box = page.AddMemo();
    box->SetBounds(left, top, width, kRowHeight);
    box->Font.Size = 8;
    box->Frame.Typ = report::ftAll;
    box->HAlign = report::haCenter;
    box->VAlign = report::vaCenter;
    box->GapX = 1;
    box->Text = text;
    return box;
}

// A cell or position: a number, or a card and port. Six of their characters always fit a
// cell at 8 pt; only a longer one (a number typed far past a block's usual range) is measured.
void addNumberBox(report::ReportPage& page, double left, double top, const QString& text)
{
    report::MemoView* box = addStripBox(page, left, top, kCellWidth, text);
    if (text.size() > 6)
        LabelLayout::detail::fitOnOneLine({box}, kCellWidth);
}

} // namespace

TTextRow::TTextRow(std::initializer_list<QString> texts)
{
    std::size_t i = 0;
    for (const QString& t : texts) {
        if (i >= N)
            break;
        FJoined += t;
        FEnd[i++] = std::int32_t(FJoined.size());
    }
    // Cells without a text end where the last one did, so they read as empty. Texts past the tenth
    // are dropped.
    for (; i < N; ++i)
        FEnd[i] = std::int32_t(FJoined.size());
}

void TTextRow::set(std::size_t i, const QString& text)
{
    const qsizetype from = start(i);
    // The change in length moves the end of this cell and of every later one. With ends 2, 4, 4
    // and so on, setting cell 1 to three characters gives delta 1 and ends 2, 5, 5. The index must
    // be below N.
    const qsizetype delta = text.size() - (FEnd[i] - from);
    if (FEnd[i] == from)
        FJoined.insert(from, text);   // filling an empty cell, the usual case
    else
        FJoined.replace(from, FEnd[i] - from, text);
    for (std::size_t k = i; k < N; ++k)
        FEnd[k] += std::int32_t(delta);
}

TBlock::TBlock(TBlockKind kind, std::int64_t start, const QString& header, const QString& title1,
               const QString& title2)
    : Kind(kind), Header(header)
{
    Title[1] = title1;
    Title[2] = title2;
    switch (kind) {
    case bkRxiTxo:
        Capacity = 4;
        Title[0] = QStringLiteral("RXI");
        Title[3] = QStringLiteral("TXO");
        break;
    case bkRxi:
        Title[0] = QStringLiteral("RXI");
        break;
    case bkTxo:
        Title[0] = QStringLiteral("TXO");
        break;
    case bkTie:
        Title[0] = QStringLiteral("TIE");
        Title[3] = QStringLiteral("TIE");
        break;
    }
    Positions = TPositionRow(start);
    // Moves on by ten for every kind, even bkRxiTxo, which holds only four ports.
    NextStart = start + 10;
}

std::unique_ptr<TBlock> TBlock::Create(TBlockKind kind, std::int64_t start, const QString& header,
                                       const QString& title1, const QString& title2)
{
    return std::make_unique<TBlock>(kind, start, header, title1, title2);
}

bool TBlock::AddPosition(std::int64_t value, std::int64_t prefix)
{
    // A full block has no cell left: refuse rather than write past the row.
    if (Count < 0 || Count >= Capacity)
        return HasRoom = false;
    const QString text = prefix < 0 ? QString::number(value)
                                    : QString::number(prefix) + QLatin1Char('/') + QString::number(value);
    Cells.set(std::size_t(Count), text);
    // Cells 0 to 3 are mirrored in 6 to 9, so cells 4 and 5 stay empty, the two that cellDrawn
    // leaves out.
    if (Kind == bkRxiTxo)
        Cells.set(std::size_t(Count) + 6, text);
    ++Count;
    if (Count >= Capacity) {
        HasRoom = false;
        // No more cells are added after this, so the spare room can go. A strip left partly filled
        // keeps it.
        Cells.squeeze();
    }
    return HasRoom;
}

bool TBlock::cellDrawn(int i) const
{
    return Kind != bkRxiTxo || i < 4 || i > 5;
}

double TBlock::Draw(report::ReportPage& page, double top) const
{
    for (std::size_t i = 0; i < Title.size(); ++i)
        addStripBox(page, kTitleLeft[i], top, kTitleWidth[i], Title[i]);
    for (int i = 0; i < 10; ++i)
        if (cellDrawn(i))
            addNumberBox(page, i * kCellWidth, top + kRowHeight, Cells[std::size_t(i)]);
    // This row has no gap: a bkRxiTxo strip still shows all ten position numbers.
    for (int i = 0; i < 10; ++i)
        addNumberBox(page, i * kCellWidth, top + 2 * kRowHeight, Positions[std::size_t(i)]);
    return top + 3 * kRowHeight;
}

double DrawHeader(report::ReportPage& page, const QString& text, double top)
{
    report::MemoView* box = page.AddMemo();
    box->SetBounds(0, top, kHeaderWidth, kHeaderHeight);
    box->Font.Size = 10;
    box->Font.Style = report::fsBold;
    box->HAlign = report::haLeft;
    box->VAlign = report::vaCenter;
    box->GapX = 1;
    box->Text = text;
    return top + kHeaderHeight;
}

report::ReportPage* NewBlockPage(report::Report& report)
{
    report::ReportPage* page = report.AddPage();
    page->SetOrientation(report::poPortrait);
    page->PaperHeight = report::Mm(297);
    page->PaperWidth = report::Mm(210);
    page->LeftMargin = report::Mm(10);
    page->RightMargin = report::Mm(10);
    page->TopMargin = report::Mm(10);
    page->BottomMargin = report::Mm(10);
    return page;
}

void LayoutBlockSheets(report::Report& report, const TBlockList& blocks)
{
    report.Clear();
    // Added before the loop, so an empty list still leaves one blank sheet.
    report::ReportPage* page = NewBlockPage(report);
    double top = 0;
    QString lastHeader;
    for (const auto& block : blocks) {
        // Tested before any header is drawn, so a header always lands on the same sheet as the
        // strip it introduces.
        if (top > kPageBreakTop) {
            page = NewBlockPage(report);
            top = 0;
        }
        // A page break does not reset lastHeader, so a group that runs on to a new sheet gets no
        // second header there. A first strip with an empty header draws none.
        if (block->Header != lastHeader) {
            lastHeader = block->Header;
            top = DrawHeader(*page, lastHeader, top);
        }
        top = block->Draw(*page, top);
    }
}

void LayoutBlockSheetsAndFree(report::Report& report, TBlockList blocks)
{
    LayoutBlockSheets(report, blocks);
    // Swapping with an empty temporary destroys the strips and the vector's own storage at once,
    // where clear() could keep the capacity. It has to come before releaseFreeMemory, because the
    // parameter would otherwise hold them until the function returns.
    TBlockList().swap(blocks);
    report::releaseFreeMemory();
}
