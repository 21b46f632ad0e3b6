#include "ScheduleSheet.h"

namespace schedule {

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
    if (r < 0 || r >= rowCount() || column < 0 || column >= cellsInRow(r))
        return QString();
    qsizetype at = FRowText[std::size_t(r)];
    const std::size_t first = FRowStart[std::size_t(r)];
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
    FLength.push_back(std::uint16_t(text.size()));
    FColumns = std::max(FColumns, int(FLength.size() - FRowStart.back()));
}

void ScheduleSheet::appendRow(const QStringList& cells)
{
    beginRow();
    int last = int(cells.size());
    while (last > 0 && cells.at(last - 1).isEmpty())
        --last;
    for (int i = 0; i < last; ++i)
        addCell(cells.at(i));
}

std::int64_t ScheduleSheet::heldBytes() const
{
    return std::int64_t(FText.capacity()) * 2 + std::int64_t(FLength.capacity()) * 2
           + std::int64_t(FRowStart.capacity() + FRowText.capacity()) * 4;
}

const ScheduleSheet* Schedule::sheet(const QString& name) const
{
    for (const ScheduleSheet& s : sheets)
        if (name.isEmpty() ? !s.hidden : s.name == name)
            return &s;
    return nullptr;
}

} // namespace schedule
