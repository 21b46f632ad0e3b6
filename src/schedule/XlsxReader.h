#pragma once

#include "ScheduleSheet.h"
#include "ZipReader.h"

#include <cstdint>

// XLSX (Office Open XML) read as its parts stream out of the archive: the workbook's sheets in
// order (hidden ones marked), shared strings, the number formats of the cell styles, and each
// sheet's cells as the spreadsheet shows them. Absolute and relative part names both resolve.
namespace schedule {

// Throws SpreadsheetRefusal with the sentence for the user.
Schedule readXlsx(ZipReader& zip, std::int64_t fileBytes);

} // namespace schedule
