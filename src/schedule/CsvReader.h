#pragma once

#include "ScheduleSheet.h"

#include <QByteArray>
#include <QChar>
#include <QString>

#include <optional>

// Delimited text (CSV, TSV) as written by spreadsheets and Python's csv module: quoted fields
// may hold delimiters, doubled quotes and line breaks. The text is UTF-8 (with or without a
// byte order mark) or UTF-16 with its mark; anything else is refused with the row it is in,
// never guessed. Written here rather than taken from liborcus, whose CSV parser neither
// checks the encoding nor says where a field went wrong.
namespace schedule {

// The delimiters looked for when none is chosen.
inline constexpr char16_t kCsvDelimiters[] = {u',', u';', u'\t', u'|'};

// The delimiter of a text: the candidate found the same number of times in each of the first
// rows (outside quotes), else the most frequent, else a comma.
QChar findDelimiter(const QByteArray& bytes);

// The rows of the text; `delimiter` null finds it. Refuses, in one sentence naming the row,
// bytes that are not text of the encoding, a quote never closed, more than kMaxRows rows,
// kMaxColumns columns or kMaxCellChars characters in a cell.
std::optional<ScheduleSheet> readCsv(const QByteArray& bytes, QChar delimiter, QString* error);

} // namespace schedule
