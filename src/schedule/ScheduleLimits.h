#pragma once

#include <cstdint>

// What a schedule file may hold. Every reader enforces these while it reads, so that a hostile
// file is refused before it costs more than its bound in memory or time.
namespace schedule {

inline constexpr int kMaxRows = 100000;
inline constexpr int kMaxColumns = 1000;
inline constexpr int kMaxCellChars = 4096;
inline constexpr int kMaxSheets = 1000;
inline constexpr std::int64_t kMaxFileBytes = 64LL * 1024 * 1024;

// Members of an XLSX or ODS archive: what one may inflate to, and how many times its packed
// size (above a small grace, since tiny repetitive parts legitimately pack very well). The
// whole archive may not inflate past the member bound either, which bounds the time.
inline constexpr std::int64_t kMaxInflatedBytes = 256LL * 1024 * 1024;
inline constexpr std::int64_t kMaxInflateRatio = 100;
inline constexpr std::int64_t kRatioGraceBytes = 1024 * 1024;

// One XML token (a text, a tag) of a member: the XML reader holds it whole until it ends.
inline constexpr std::int64_t kMaxXmlTokenBytes = 8LL * 1024 * 1024;

// Cells kept while a spreadsheet is read: 3 times the file's size plus this floor (the file
// itself, held while it is read, makes the fourth). A cell counts what the sheet keeps of it
// (its length and characters); one that must wait aside (a merged range's, a row the file
// comes back to) counts kCellCostBytes more. So repeated rows or columns cannot multiply a
// small file into gigabytes, and dense sheets within the bounds still fit.
inline constexpr std::int64_t kCellMemoryFloor = 64LL * 1024 * 1024;
inline constexpr std::int64_t kCellCostBytes = 48;

} // namespace schedule
