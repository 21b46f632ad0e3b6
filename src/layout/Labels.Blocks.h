#pragma once

#include "ReportModel.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// Strip labels of ten-position distribution blocks (Krone, Quante), printed on A4 sheets.
// A strip has a title row of four boxes, a row of ten cells (what is wired there) and a row
// of ten position numbers.

enum TBlockKind : std::uint8_t {
    bkRxiTxo = 0,   // four ports, each shown on the RXI half (cells 0-3) and the TXO half (6-9)
    bkRxi = 1,
    bkTxo = 2,
    bkTie = 3,
};

using TRow1 = std::array<QString, 4>;
using TRow2 = std::array<QString, 10>;
using TRow3 = std::array<QString, 10>;

class TBlock {
public:
    // Positions are 64-bit so that a first position near the top of the 32-bit range still
    // numbers its ten positions correctly instead of wrapping round.
    TBlock(TBlockKind kind, std::int64_t start, const QString& header, const QString& title1,
           const QString& title2);
    static std::unique_ptr<TBlock> Create(TBlockKind kind, std::int64_t start, const QString& header,
                                          const QString& title1, const QString& title2);

    // Writes the next cell ("Prefix/Value", or "Value" alone when Prefix is below 0) and
    // returns HasRoom. Only called while HasRoom is true.
    bool AddPosition(std::int64_t value, std::int64_t prefix);

    // Draws the strip with its title row at `top` and returns the top of the next item.
    double Draw(report::ReportPage& page, double top) const;

    // Whether cell i is drawn: bkRxiTxo strips leave the two cells between their halves out.
    bool cellDrawn(int i) const;

    std::int32_t Capacity = 10;
    TBlockKind Kind = bkRxi;
    QString Header;
    bool HasRoom = true;
    std::int64_t NextStart = 10;
    TRow1 Title;
    TRow2 Cells;
    TRow3 Positions;
    std::int32_t Count = 0;
};

using TBlockList = std::vector<std::unique_ptr<TBlock>>;

// Draws a group header at `top` and returns the top of the next item.
double DrawHeader(report::ReportPage& page, const QString& text, double top);

// Adds an A4 portrait sheet with 10 mm margins to the report.
report::ReportPage* NewBlockPage(report::Report& report);

// Clears the report and lays the strips out sheet by sheet, with a header wherever the
// header text changes. Does not show the preview.
void LayoutBlockSheets(report::Report& report, const TBlockList& blocks);

// Lays the strips out on the program's report and shows the preview.
void BuildBlockSheets(const TBlockList& blocks);
