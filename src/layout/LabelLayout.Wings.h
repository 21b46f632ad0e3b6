#pragma once

#include "ReportModel.h"

#include <QString>

namespace LabelLayout::detail {

// The layout shared by cable flags and patch tails: two lines right-aligned against a
// middle segment marked "|", two lines left-aligned after it, both blocks as wide as the
// widest of the four texts. 9 mm tape, 3 mm ends. Returns the final page width in mm.
double addWingedPage(report::Report& report, double provisionalWidthMm, double middleMm,
                     const QString& leftUpper, const QString& leftLower, const QString& rightUpper,
                     const QString& rightLower);

} // namespace LabelLayout::detail
