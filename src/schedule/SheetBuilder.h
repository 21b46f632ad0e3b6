#pragma once

#include "ScheduleSheet.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <exception>
#include <map>
#include <utility>
#include <vector>

// What the spreadsheet readers share: cells placed by row and column as the file names them,
// checked against the bounds as they come, merged ranges read as their first cell.
namespace schedule {

// A bound passed or a fault found while a spreadsheet is read; its sentence is what the user
// is told. Thrown inside the readers only, caught where they return.
struct SpreadsheetRefusal : std::exception {
    explicit SpreadsheetRefusal(QString s) : sentence(std::move(s)) {}
    QString sentence;
    const char* what() const noexcept override { return "spreadsheet refused"; }
};

// The memory the cells of one file may take while it is read: 3 times its size plus a floor.
class CellBudget {
public:
    explicit CellBudget(std::int64_t fileBytes);
    void charge(std::int64_t bytes);

private:
    std::int64_t FLeft;
};

// Cells usually come row by row: each row goes into the compact sheet once it is complete, so
// that a dense sheet costs about what it will hold. Cells for a row already done (a file that
// goes back, the cells of merged ranges) wait aside until the end.
class SheetBuilder {
public:
    SheetBuilder(QString name, CellBudget& budget) : FName(std::move(name)), FBudget(budget) {}

    // Places a cell (0-based); blank texts are not kept. Refuses a cell past the bounds.
    void set(std::int64_t row, std::int64_t column, const QString& text, std::int64_t copies = 1);
    // A merged range: every cell of it reads as its first (top left) cell.
    void merge(std::int64_t firstRow, std::int64_t firstColumn, std::int64_t lastRow, std::int64_t lastColumn);
    // A cell's text too long to keep, refused with its place.
    [[noreturn]] void refuseLong(std::int64_t row, std::int64_t column) const;

    ScheduleSheet finish(bool hidden);
    const QString& name() const { return FName; }

private:
    struct Range {
        int firstRow, firstColumn, lastRow, lastColumn;
    };
    QString FName;
    CellBudget& FBudget;
    ScheduleSheet FSheet;               // the rows before FRow
    std::int64_t FRow = -1;             // the row being gathered
    QStringList FCells;                 // its cells
    std::map<std::pair<int, int>, QString> FLate;   // cells of rows already in FSheet
    std::vector<Range> FMerges;

    QString label() const;
    void startRow(std::int64_t row);
    QString cellAt(int row, int column) const;
};

} // namespace schedule
