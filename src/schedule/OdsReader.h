#pragma once

#include "ScheduleSheet.h"
#include "ZipReader.h"

#include <cstdint>

// ODS (OpenDocument) read as its content streams out of the archive: every table in order,
// hidden ones (by their table style) marked, repeated rows and cells expanded within the
// bounds, covered cells counted in their place, each cell as the spreadsheet shows it.
namespace schedule {

// Throws SpreadsheetRefusal with the sentence for the user.
Schedule readOds(ZipReader& zip, std::int64_t fileBytes);

} // namespace schedule
