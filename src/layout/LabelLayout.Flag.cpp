#include "LabelLayout.h"

#include "LabelLayout.Wings.h"

namespace LabelLayout {

double AddCableFlagPage(report::Report& report, const QString& upperText, const QString& lowerText,
                        int diameter, int margin, bool bothSides)
{
    // The segment round the cable: its circumference (3.15 x diameter) plus a margin
    // either side. Without both sides the right block stays, empty, so the tape is as long.
    const double wrapMm = 2.0 * margin + 3.15 * diameter;
    return detail::addWingedPage(report, 35 + wrapMm + 35, wrapMm, upperText, lowerText,
                                 bothSides ? upperText : QString(), bothSides ? lowerText : QString());
}

double CableFlagLengthMm(const QString& upperText, const QString& lowerText, int diameter, int margin,
                         bool bothSides)
{
    report::Report scratch;
    return AddCableFlagPage(scratch, upperText, lowerText, diameter, margin, bothSides);
}

} // namespace LabelLayout
