#include "LabelLayout.h"

#include "LabelLayout.Wings.h"

#include <algorithm>
#include <optional>

namespace LabelLayout {

namespace {
constexpr double kFlagTapeMm = 9;
constexpr double kFlagEndMm = 3;
} // namespace

double AddCableFlagPage(report::Report& report, const QString& upperText, const QString& lowerText,
                        int diameter, int margin, bool bothSides, TCodeKind code)
{
    // The segment round the cable: its circumference (3.15 x diameter) plus a margin
    // either side. Without both sides the right block stays, empty, so the tape is as long.
    const double wrapMm = 2.0 * margin + 3.15 * diameter;
    detail::WingCodes codes;
    std::optional<TCodeFit> fit;
    if (code != TCodeKind::None) {
        fit = fitCode(code, upperText, kFlagTapeMm);
        // The other end's flag carries the lower text's code: the slot holds either.
        const std::optional<TCodeFit> other = fitCode(code, lowerText, kFlagTapeMm);
        for (const std::optional<TCodeFit>& f : {fit, other})
            if (f)
                codes.slotMm = std::max(codes.slotMm, codeSlotMm(*f, kFlagEndMm));
        if (fit) {
            codes.left = &*fit;
            codes.right = bothSides ? &*fit : nullptr;
        }
    }
    return detail::addWingedPage(report, 35 + wrapMm + 35, wrapMm, upperText, lowerText,
                                 bothSides ? upperText : QString(), bothSides ? lowerText : QString(), codes);
}

double cableFlagLengthMm(const QString& upperText, const QString& lowerText, int diameter, int margin,
                         bool bothSides, TCodeKind code)
{
    report::Report scratch;
    return AddCableFlagPage(scratch, upperText, lowerText, diameter, margin, bothSides, code);
}

} // namespace LabelLayout
