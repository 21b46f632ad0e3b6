#pragma once

#include "IndexIterator.h"
#include "ReportModel.h"

#include <QString>

#include <array>
#include <cstdint>
#include <initializer_list>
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

// A row of texts read like an array of strings, held as one string: a run of 100 000
// ports makes tens of thousands of strips, and ten heap strings each cost more than the
// texts themselves.
class TTextRow {
public:
    static constexpr std::size_t N = 10;
    using iterator = report::IndexIterator<TTextRow, QString>;

    TTextRow() = default;
    TTextRow(std::initializer_list<QString> texts);

    QString operator[](std::size_t i) const { return FJoined.mid(start(i), FEnd[i] - start(i)); }
    void set(std::size_t i, const QString& text);
    // Gives back the room kept for growing, once the row is filled.
    void squeeze() { FJoined.squeeze(); }
    static constexpr std::size_t size() { return N; }
    QString front() const { return (*this)[0]; }
    QString back() const { return (*this)[N - 1]; }
    iterator begin() const { return {this, 0}; }
    iterator end() const { return {this, N}; }
    friend bool operator==(const TTextRow& a, const TTextRow& b) { return a.FJoined == b.FJoined && a.FEnd == b.FEnd; }

private:
    qsizetype start(std::size_t i) const { return i == 0 ? 0 : FEnd[i - 1]; }
    QString FJoined;
    std::array<std::int32_t, N> FEnd{};
};

// The ten position numbers of a strip, made from its first one when read.
class TPositionRow {
public:
    static constexpr std::size_t N = 10;
    TPositionRow() = default;
    explicit TPositionRow(std::int64_t first) : FFirst(first) {}
    QString operator[](std::size_t i) const { return QString::number(FFirst + std::int64_t(i)); }
    static constexpr std::size_t size() { return N; }
    QString front() const { return (*this)[0]; }
    QString back() const { return (*this)[N - 1]; }
    friend bool operator==(const TPositionRow&, const TPositionRow&) = default;

private:
    std::int64_t FFirst = 0;
};

using TRow2 = TTextRow;
using TRow3 = TPositionRow;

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

// As LayoutBlockSheets, then frees the strips and gives their memory back: the sheets hold
// all the preview needs, and the strips of a long run would only sit beside them.
void LayoutBlockSheetsAndFree(report::Report& report, TBlockList blocks);
