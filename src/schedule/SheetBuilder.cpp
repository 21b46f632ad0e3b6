/*
 * Gathers cells into a ScheduleSheet, refusing with an exception what passes the limits. Cells of
 * the current row wait in FCells until a later row starts; cells for a row already written wait in
 * FLate, since the sheet can only be appended to. finish() comes last: it writes the open row,
 * spreads merged ranges and, if anything waits in FLate, writes the sheet anew.
 */
#include "SheetBuilder.h"

#include "QuotedText.h"
#include "ScheduleLimits.h"
#include "ScheduleText.h"

namespace schedule {

// A file of 1 MB may keep 3 + 64 = 67 MB.
CellBudget::CellBudget(std::int64_t fileBytes) : FLeft(3 * fileBytes + kCellMemoryFloor) {}

void CellBudget::charge(std::int64_t bytes)
{
    FLeft -= bytes;
    if (FLeft < 0)
        throw SpreadsheetRefusal(QStringLiteral("The file repeats its cells more often than a schedule of its size can hold."));
}

QString SheetBuilder::label() const { return QStringLiteral("the sheet %1").arg(report::quotedText(FName)); }

void SheetBuilder::refuseLong(std::int64_t row, std::int64_t column) const
{
    throw SpreadsheetRefusal(QStringLiteral("Row %1, column %2 of %3 holds more than %4 characters.")
                                 .arg(row + 1).arg(columnLetters(int(column)), label(), groupedNumber(kMaxCellChars)));
}

void SheetBuilder::set(std::int64_t row, std::int64_t column, const QString& text, std::int64_t copies)
{
    // Blank cells leave before the limits are tested, so a blank run repeated far past the last
    // column is not refused.
    if (text.isEmpty() || copies <= 0)
        return;
    if (row >= kMaxRows)
        throw SpreadsheetRefusal(QStringLiteral("The sheet %1 has more than %2 rows.").arg(report::quotedText(FName), groupedNumber(kMaxRows)));
    // The sum is one past the last column filled: two copies from column 998 just fit.
    if (column + copies > kMaxColumns)
        throw SpreadsheetRefusal(QStringLiteral("Row %1 of %2 has more than %3 columns.").arg(row + 1).arg(label(), groupedNumber(kMaxColumns)));
    if (text.size() > kMaxCellChars)
        refuseLong(row, column);
    // What the compact sheet will hold: a length and the characters.
    FBudget.charge(copies * (2 + 2 * text.size()));
    if (row > FRow)
        startRow(row);
    if (row == FRow) {
        while (FCells.size() < column + copies)
            FCells.append(QString());
        for (std::int64_t c = column; c < column + copies; ++c)
            FCells[c] = text;
        return;
    }
    // The row is behind FRow, so the cell must wait and costs more.
    FBudget.charge(copies * kCellCostBytes);
    for (std::int64_t c = column; c < column + copies; ++c)
        FLate[{int(row), int(c)}] = text;
}

void SheetBuilder::startRow(std::int64_t row)
{
    // Rows go in without gaps, because the sheet finds a row by its position.
    if (FRow >= 0)
        FSheet.appendRow(FCells);
    FCells.clear();
    // The blank rows between.
    FBudget.charge((row - FRow) * 8);
    // Going from row 4 to row 7 writes 5 and 6 blank; the max covers a start with FRow still
    // negative.
    for (std::int64_t r = std::max<std::int64_t>(FRow + 1, 0); r < row; ++r)
        FSheet.appendRow(QStringList());
    FRow = row;
}

QString SheetBuilder::cellAt(int row, int column) const
{
    // A late cell replaces what was written, so it is looked up first.
    if (const auto it = FLate.find({row, column}); it != FLate.end())
        return it->second;
    if (row == FRow)
        return FCells.value(column);
    return FSheet.cell(row, column);
}

void SheetBuilder::merge(std::int64_t firstRow, std::int64_t firstColumn, std::int64_t lastRow, std::int64_t lastColumn)
{
    // Such ranges are dropped without refusing the file; the tests come before the narrowing to
    // int.
    if (firstRow < 0 || firstColumn < 0 || lastRow < firstRow || lastColumn < firstColumn || firstRow >= kMaxRows
        || firstColumn >= kMaxColumns)
        return;
    FBudget.charge(kCellCostBytes);
    FMerges.push_back({int(firstRow), int(firstColumn), int(std::min<std::int64_t>(lastRow, kMaxRows - 1)),
                       int(std::min<std::int64_t>(lastColumn, kMaxColumns - 1))});
}

ScheduleSheet SheetBuilder::finish(bool hidden)
{
    startRow(FRow + 1);   // the last row into the sheet (no blank row follows it)
    for (const Range& m : FMerges) {
        // An earlier range's fill is already in FLate, so ranges that overlap depend on their
        // order.
        const QString first = cellAt(m.firstRow, m.firstColumn);
        if (first.isEmpty())
            continue;
        // The first cell's text replaces whatever the others held: a range of 2 by 3 fills five
        // cells.
        for (int r = m.firstRow; r <= m.lastRow; ++r)
            for (int c = m.firstColumn; c <= m.lastColumn; ++c)
                if (r != m.firstRow || c != m.firstColumn) {
                    FBudget.charge(kCellCostBytes + 2 + 2 * first.size());
                    FLate[{r, c}] = first;
                }
    }
    FSheet.name = FName;
    FSheet.hidden = hidden;
    if (FLate.empty())
        return std::move(FSheet);
    // Rows with late cells are written again, in order, into a new sheet.
    ScheduleSheet out;
    out.name = FName;
    out.hidden = hidden;
    // A merged range can reach below the last row written; the last key has the highest row.
    const int rows = std::max(FSheet.rowCount(), FLate.rbegin()->first.first + 1);
    auto late = FLate.begin();
    for (int r = 0; r < rows; ++r) {
        QStringList cells = FSheet.row(r);
        // The keys are sorted by row, then column, so one pass of `late` meets every cell.
        for (; late != FLate.end() && late->first.first == r; ++late) {
            const int c = late->first.second;
            while (cells.size() <= c)
                cells.append(QString());
            cells[c] = late->second;
        }
        out.appendRow(cells);
    }
    FSheet = ScheduleSheet();
    FLate.clear();
    return out;
}

} // namespace schedule
