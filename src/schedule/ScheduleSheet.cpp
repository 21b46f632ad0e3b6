/*
 * Keeps a sheet's cells end to end in one text and finds them again by adding up lengths. Writing
 * only appends: beginRow() notes where the row's cells and characters start, and addCell() extends
 * both. Reading starts from those two offsets. Schedule then picks among its sheets by name or,
 * without a name, by visibility.
 */
#include "ScheduleSheet.h"

#include "QuotedText.h"

namespace schedule {

// A row ends where the next begins, the last one at the end of FLength: starts {0, 2} with five
// lengths give rows of 2 and 3 cells. `r` must be a valid row.
int ScheduleSheet::cellsInRow(int r) const
{
    const std::size_t end = std::size_t(r) + 1 < FRowStart.size() ? FRowStart[std::size_t(r) + 1] : FLength.size();
    return int(end - FRowStart[std::size_t(r)]);
}

QStringList ScheduleSheet::row(int r) const
{
    QStringList out;
    if (r < 0 || r >= rowCount())
        return out;
    const int n = cellsInRow(r);
    out.reserve(n);
    qsizetype at = FRowText[std::size_t(r)];
    for (int i = 0; i < n; ++i) {
        const int len = FLength[FRowStart[std::size_t(r)] + std::size_t(i)];
        out.append(FText.mid(at, len));
        at += len;
    }
    return out;
}

QString ScheduleSheet::cell(int r, int column) const
{
    // The row is tested first because cellsInRow() indexes without a check.
    if (r < 0 || r >= rowCount() || column < 0 || column >= cellsInRow(r))
        return QString();
    qsizetype at = FRowText[std::size_t(r)];
    const std::size_t first = FRowStart[std::size_t(r)];
    // Positions inside a row are not stored: after lengths 2 and 0, column 2 starts 2 units into
    // the row.
    for (int i = 0; i < column; ++i)
        at += FLength[first + std::size_t(i)];
    return FText.mid(at, FLength[first + std::size_t(column)]);
}

void ScheduleSheet::beginRow()
{
    FRowStart.push_back(std::uint32_t(FLength.size()));
    FRowText.push_back(std::uint32_t(FText.size()));
}

void ScheduleSheet::addCell(QStringView text)
{
    FText.append(text);
    // Holds at most 65 535; a longer text would wrap and shift the cells read after it in the row.
    FLength.push_back(std::uint16_t(text.size()));
    // Needs a beginRow() before it, as back() on an empty vector is undefined.
    FColumns = std::max(FColumns, int(FLength.size() - FRowStart.back()));
}

void ScheduleSheet::addCell(QLatin1StringView text)
{
    FText.append(text);
    FLength.push_back(std::uint16_t(text.size()));
    FColumns = std::max(FColumns, int(FLength.size() - FRowStart.back()));
}

void ScheduleSheet::appendRow(const QStringList& cells)
{
    beginRow();
    int last = int(cells.size());
    // Only trailing blanks go: {"a", "", "b", ""} stores three cells, and a wholly blank list
    // still makes a row.
    while (last > 0 && cells.at(last - 1).isEmpty())
        --last;
    for (int i = 0; i < last; ++i)
        addCell(cells.at(i));
}

const ScheduleSheet* Schedule::sheet(const QString& name) const
{
    // The pointer returned points into `sheets` and holds only while that vector is unchanged.
    for (const ScheduleSheet& s : sheets)
        if (name.isEmpty() ? !s.hidden : s.name == name)
            return &s;
    return nullptr;
}

const ScheduleSheet* Schedule::chooseSheet(const QString& name, QString* error) const
{
    if (const ScheduleSheet* found = sheet(name))
        return found;
    QStringList visible, hidden;
    for (const ScheduleSheet& s : sheets)
        (s.hidden ? hidden : visible) << report::quotedText(s.name);
    if (error) {
        QString list = visible.isEmpty() ? QStringLiteral("none is visible") : QStringLiteral("the sheets are ") + visible.join(QStringLiteral(", "));
        if (!hidden.isEmpty())
            list += QStringLiteral(" (hidden: %1)").arg(hidden.join(QStringLiteral(", ")));
        *error = name.isEmpty() ? QStringLiteral("The file has no visible sheet; name one (hidden: %1).").arg(hidden.join(QStringLiteral(", ")))
                                : QStringLiteral("There is no sheet %1; %2.").arg(report::quotedText(name), list);
    }
    return nullptr;
}

} // namespace schedule
