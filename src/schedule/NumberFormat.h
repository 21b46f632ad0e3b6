#pragma once

#include <QDate>
#include <QString>

// The text a spreadsheet shows for a number under its number format: 12.5 rather than the
// binary 12.4999..., "007" under "000", a date as its format writes it.
namespace schedule {

// The day a spreadsheet's serial date 0 stands for (1899-12-30 in both XLSX and ODS).
inline const QDate kSerialDateZero{1899, 12, 30};

// The number as a spreadsheet's "General" format shows it: at most 15 significant digits,
// so binary noise never shows.
QString generalNumber(double value);

// The number under a format code ("0.00", "000", "0%", "yyyy-mm-dd", "General", ...).
// Dates are serial days from `dateZero`. Colours, conditions and fill characters are left
// out, as a label has no use for them; quoted literals are kept.
QString shownNumber(double value, const QString& formatCode, QDate dateZero = kSerialDateZero);

// Whether a format code shows a date or a time.
bool isDateFormat(const QString& formatCode);

// The code of a built-in number format of XLSX (ids 0 to 49); empty when it has none.
QString builtinFormatCode(int id);

} // namespace schedule
