#pragma once

#include <QString>
#include <QStringList>
#include <QLatin1StringView>
#include <QStringView>

#include <cstdint>
#include <vector>

// One sheet of a schedule: rows of text cells as the file shows them. Cells are held in one
// text with a length for each, so that a file of many tiny cells costs little more than its
// own size.
namespace schedule {

class ScheduleSheet {
public:
    QString name;          // the sheet's name; empty for CSV and TSV
    bool hidden = false;   // a sheet the spreadsheet hides

    int rowCount() const { return int(FRowStart.size()); }
    int columnCount() const { return FColumns; }
    // The cells of a row (0-based); trailing blanks may be missing.
    QStringList row(int r) const;
    // One cell; empty outside the sheet.
    QString cell(int r, int column) const;

    // Appends a row; its cells must already be within the bounds (the readers check them
    // and name the row when they are not).
    void appendRow(const QStringList& cells);
    // The same, cell by cell: begin a row, add its cells in order.
    void beginRow();
    void addCell(QStringView text);
    void addCell(QLatin1StringView text);   // ASCII, without a string of its own

private:
    QString FText;
    std::vector<std::uint16_t> FLength;   // a cell's length in UTF-16 units (at most 4 096 characters)
    std::vector<std::uint32_t> FRowStart; // a row's first cell in FLength
    std::vector<std::uint32_t> FRowText;  // a row's first character in FText
    int FColumns = 0;

    int cellsInRow(int r) const;
};

// A schedule: its sheets in the file's order (one for CSV and TSV).
struct Schedule {
    std::vector<ScheduleSheet> sheets;
    // The sheet of that name; the first visible one for an empty name; nullptr if none.
    const ScheduleSheet* sheet(const QString& name = QString()) const;
    // The same, or the sentence saying which sheets there are.
    const ScheduleSheet* chooseSheet(const QString& name, QString* error) const;
};

} // namespace schedule
