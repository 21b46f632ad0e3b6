#pragma once

#include "LabelCodes.h"
#include "ReportModel.h"

#include <QString>

namespace LabelLayout::detail {

// The layout shared by cable flags and patch tails: two lines right-aligned against a
// middle segment marked "|", two lines left-aligned after it, both blocks as wide as the
// widest of the four texts. 9 mm tape, 3 mm ends. Returns the final page width in mm.
// Codes, where given, take `slotMm` at each outer end: the left one before the left block,
// the right one after the right block (the slot stays, empty, without a right code).
struct WingCodes {
    const TCodeFit* left = nullptr;
    const TCodeFit* right = nullptr;
    double slotMm = 0;
};
double addWingedPage(report::Report& report, double provisionalWidthMm, double middleMm,
                     const QString& leftUpper, const QString& leftLower, const QString& rightUpper,
                     const QString& rightLower, const WingCodes& codes = {});

} // namespace LabelLayout::detail
