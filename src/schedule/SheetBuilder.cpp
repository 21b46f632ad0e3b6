#include "SheetBuilder.h"

#include "QuotedText.h"
#include "ScheduleLimits.h"
#include "ScheduleText.h"

namespace schedule {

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
    if (text.isEmpty() || copies <= 0)
        return;
    if (row >= kMaxRows)
        throw SpreadsheetRefusal(QStringLiteral("The sheet %1 has more than %2 rows.").arg(report::quotedText(FName), groupedNumber(kMaxRows)));
    if (column + copies > kMaxColumns)
        throw SpreadsheetRefusal(QStringLiteral("Row %1 of %2 has more than %3 columns.").arg(row + 1).arg(label(), groupedNumber(kMaxColumns)));
    if (text.size() > kMaxCellChars)
        refuseLong(row, column);
    FBudget.charge(copies * (kCellCostBytes + 2 * text.size()));
    if (std::size_t(row) >= FRows.size()) {
        FBudget.charge(std::int64_t(std::size_t(row) + 1 - FRows.size()) * kCellCostBytes);
        FRows.resize(std::size_t(row) + 1);
    }
    QStringList& cells = FRows[std::size_t(row)];
    while (cells.size() < column + copies)
        cells.append(QString());
    for (std::int64_t c = column; c < column + copies; ++c)
        cells[c] = text;
}

void SheetBuilder::merge(std::int64_t firstRow, std::int64_t firstColumn, std::int64_t lastRow, std::int64_t lastColumn)
{
    if (firstRow < 0 || firstColumn < 0 || lastRow < firstRow || lastColumn < firstColumn || firstRow >= kMaxRows
        || firstColumn >= kMaxColumns)
        return;
    FBudget.charge(kCellCostBytes);
    FMerges.push_back({int(firstRow), int(firstColumn), int(std::min<std::int64_t>(lastRow, kMaxRows - 1)),
                       int(std::min<std::int64_t>(lastColumn, kMaxColumns - 1))});
}

ScheduleSheet SheetBuilder::finish(bool hidden)
{
    for (const Range& m : FMerges) {
        if (std::size_t(m.firstRow) >= FRows.size())
            continue;
        const QString first = FRows[std::size_t(m.firstRow)].value(m.firstColumn);
        if (first.isEmpty())
            continue;
        for (int r = m.firstRow; r <= m.lastRow; ++r)
            set(r, m.firstColumn, first, m.lastColumn - m.firstColumn + 1);
    }
    ScheduleSheet sheet;
    sheet.name = FName;
    sheet.hidden = hidden;
    for (QStringList& row : FRows) {
        sheet.appendRow(row);
        row = QStringList();
    }
    FRows.clear();
    return sheet;
}

} // namespace schedule
