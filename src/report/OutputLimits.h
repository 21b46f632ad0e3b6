#pragma once

#include <QtGlobal>

// What prepared output may hold. One set of numbers for every side: the label runs make
// nothing beyond them, saving refuses what exceeds them, and opening refuses the same, so
// whatever the program saves it opens again. Each is far beyond any real label run; they
// keep a mistyped count or a hostile file from asking for unbounded memory or for pages
// nothing can draw.
namespace report::limits {

// A prepared-output file: its size, and the counts and values it may hold.
inline constexpr qint64 kMaxFileBytes = 512LL * 1024 * 1024;
inline constexpr qsizetype kMaxPages = 1000000;
inline constexpr qsizetype kMaxBoxesPerPage = 100000;
inline constexpr qsizetype kMaxLinesPerBox = 100000;
inline constexpr qsizetype kMaxTextLength = 1000000;   // UTF-16 code units of one box's text
inline constexpr double kMinPaperMm = 1;
inline constexpr double kMaxPaperMm = 10000;           // 10 m of tape
inline constexpr double kMaxCoordinate = 1e6;          // report units
inline constexpr int kMaxFontSize = 1000;              // points
inline constexpr double kMaxFrameWidth = 1000;         // report units
inline constexpr int kMaxCodeModules = 1000000;        // columns x rows of one box's code

// One label run: the pages it may make and the text one label may carry. A run within
// these saves to a file well inside kMaxFileBytes.
inline constexpr qsizetype kMaxRunPages = 10000;
inline constexpr qsizetype kMaxLabelTextLength = 10000;

} // namespace report::limits
