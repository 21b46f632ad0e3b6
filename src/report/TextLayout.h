#pragma once

#include "ReportModel.h"

#include <QString>

#include <vector>

namespace report {

struct BoxStyle;

// One laid-out line of a box: where its text starts and where its baseline lies, in units
// relative to the box's own top-left corner.
struct LaidLine {
    int start = 0;       // index into the box's text
    int length = 0;
    double x = 0;
    double baseline = 0;
    double width = 0;
    friend bool operator==(const LaidLine&, const LaidLine&) = default;
};

// The engine's own text layout. Computed once per box; every device draws from it.
namespace TextLayout {

// Lines of a text: breaks at CR, LF and CR LF; with word wrap also at blanks (and inside a
// word too long for the box).
std::vector<LaidLine> layout(const MemoView& box);
// The same for a box given by its parts, into `out` (cleared first): the renderer lays out
// every box as it draws it, reusing one buffer.
void layoutInto(QStringView text, const BoxStyle& style, double width, double height, std::vector<LaidLine>& out);

double calcWidth(const MemoView& box);

// A box sized by calcWidth must keep its text on one line although calcWidth rounds: a
// line may exceed the room between the gaps by up to this much before it wraps.
inline constexpr double kWrapTolerance = 0.5 + 1e-6;

} // namespace TextLayout
} // namespace report
