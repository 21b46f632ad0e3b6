#pragma once

#include "ScheduleSheet.h"

#include <QByteArray>
#include <QString>

#include <optional>

// XLSX and ODS into sheets of text as the spreadsheet shows them: numbers under their number
// format (never with binary noise), dates as their format writes them, formulas by their
// cached results, every cell of a merged range as its first cell, hidden sheets marked.
//
// Read by our own streaming readers (QXmlStreamReader over zlib, in bounded pieces) rather than
// liborcus 0.17, which reads none of the cells of an openpyxl workbook (absolute part names,
// inline strings) and shifts every cell after a merged one in ODS; streaming also keeps the
// memory to the cells, never a whole inflated part.
namespace schedule {

enum class SpreadsheetKind { Xlsx, Ods };

// The kind of a zip archive's spreadsheet; nothing for other archives.
std::optional<SpreadsheetKind> spreadsheetKind(const QByteArray& bytes);

std::optional<Schedule> readSpreadsheet(const QByteArray& bytes, QString* error);

} // namespace schedule
