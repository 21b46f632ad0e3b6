#pragma once

#include "Media.h"
#include "PrinterInfo.h"

#include <QString>

// Which of a tape driver's page sizes a run on a medium goes to the queue with, and how wide
// its pages are. Brother's drivers tell the printer the page's width rounded to whole
// millimetres, and the printer refuses a page whose width is not the one it reports for its
// cassette: a 3.5 mm page (9.92 pt) is declared 3 mm where the printer reports 4, a 21 mm
// 3:1 tube 21 mm where it reports 24. And they centre a page on the head to the dot as wide
// as their own sizes are: an 11.7 mm page (33.17 pt) inked a pin beyond the tube's band where
// a page of their 33 pt did not. So the pages take the width of the driver's size for the
// cassette, and the job names that size.
namespace printing {

// The size of `printer` for `medium`: one whose width in whole millimetres is the width the
// printer reports for the medium (a 3:1 tube: its cassette's), the nearest to the medium's
// own width among those. Null when the driver offers none.
const TapePageSize* pageSizeFor(const PrinterInfo& printer, const report::Medium& medium);

// The width of the pages of a run on the medium for `printer`: that of the driver's size for
// it, the medium's own where there is none.
report::Mm pageWidthFor(const PrinterInfo& printer, const report::Medium& medium);

// For a tape printer that offers no size for the medium: "The printer "P9700" offers no page
// size for 5.8 mm heat-shrink 2:1 tube; it offers tz-4, tz-6, tz-9, tz-12, tz-18 and 2 more."
// Empty when it offers one, or offers no tape sizes at all.
[[nodiscard]] QString missingPageSize(const PrinterInfo& printer, const report::Medium& medium);

// Sizes the driver file lists that are kept; a file listing more is hostile or no tape driver.
inline constexpr int kMaxTapePageSizes = 200;

} // namespace printing
