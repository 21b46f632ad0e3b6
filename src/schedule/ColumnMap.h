#pragma once

#include "ScheduleSheet.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// Which columns of a schedule fill which fields of a label type: a column named by its header,
// its letters ("C") or its number ("3"); a field made of several columns and texts joined
// (`Rack+"-"+U`), blanks skipped; the `FIELD=COLUMN[,FIELD=COLUMN...]` form of the command
// line; and a proposal made from the header names.
namespace schedule {

// The columns of a sheet: their header names when the first row is a header.
struct Columns {
    QStringList headers;   // empty without a header row
    int count = 0;
    int firstDataRow() const { return headers.isEmpty() ? 0 : 1; }
    // How a sentence names a column: its header, else its letters.
    QString shown(int column) const;
};
Columns columnsOf(const ScheduleSheet& sheet, bool hasHeader);

// A column by its header (case and outer blanks aside), else its letters, else its number
// (from 1). A header always wins, so a column headed "U" is found by "U".
std::optional<int> findColumn(const Columns& columns, const QString& name, QString* error);

// One field's source: columns and fixed texts, joined in order.
struct FieldSource {
    struct Part {
        int column = -1;   // -1: the fixed text
        QString text;
    };
    std::vector<Part> parts;
    // The field's value in a row: the columns' texts (trimmed) and the fixed texts between
    // them; a blank column is skipped with the text that joins it to the rest, so
    // Rack+"-"+U gives "R1" where U is blank, never "R1-".
    QString valueIn(const QStringList& row) const;
};

// `Rack+"-"+U`, `C`, `'End A'+" / "+'End B'`: columns (bare, or in single quotes where the
// header holds + , or quotes) and texts in double quotes ("" for a quote), joined by +.
std::optional<FieldSource> parseFieldSource(const QString& text, const Columns& columns, QString* error);

struct FieldMapping {
    QString field;
    FieldSource source;
};

// FIELD=COLUMN[,FIELD=COLUMN...] for the given field names (matched regardless of case),
// each field at most once; one sentence for the first mistake.
std::optional<std::vector<FieldMapping>> parseMapping(const QString& text, const QStringList& fields,
                                                      const Columns& columns, QString* error);

// A mapping proposed from the header names: for each field (its name first, then other names
// a header may give it, as "End A", "From" for a cable's first end), the column whose header
// is that name, punctuation, blanks and case aside; else one whose header begins with it.
// A column goes to one field at most; fields without a match are left out.
std::vector<FieldMapping> proposeMapping(const std::vector<QStringList>& fieldNames, const Columns& columns);

// The sentence refusing a cell: `Row 17, column "Diameter": "12,5 mm" is not a number of
// millimetres.` `row` is the sheet's row (0-based); `complaint` follows the quoted text.
QString cellRefusal(int row, const Columns& columns, int column, const QString& text, const QString& complaint);

} // namespace schedule
