/*
 * Shrinks the fonts of a group of boxes until each text is laid out as one line inside the room,
 * then turns wrapping off where that was not enough.
 */
#include "FitOnOneLine.h"

#include "TextLayout.h"

#include <algorithm>
#include <vector>

namespace LabelLayout::detail {

void fitOnOneLine(std::initializer_list<report::MemoView*> boxes, double room)
{
    // Measured as it will be drawn: one line, from its x to its end within the room.
    auto fits = [room](const report::MemoView* b) {
        const std::vector<report::LaidLine> lines = report::TextLayout::layout(*b);
        // A centred or right-set text that is too wide can start left of its box, so both ends are
        // checked.
        return lines.size() <= 1 && (lines.empty() || (lines[0].x >= 0 && lines[0].x + lines[0].width <= room));
    };
    auto allFit = [&] { return std::all_of(boxes.begin(), boxes.end(), fits); };
    // Starts from the largest font: with boxes at 9 and 7 points, sizes 8 and 7 change only the
    // first, and 6 lowers both.
    int size = 0;
    for (const report::MemoView* b : boxes)
        size = std::max(size, b->Font.Size);
    while (!allFit() && size > kSmallestFitPoints) {
        --size;
        for (report::MemoView* b : boxes)
            b->Font.Size = std::min(b->Font.Size, size);
    }
    for (report::MemoView* b : boxes) {
        if (!fits(b)) {
            b->WordWrap = false;
            b->HAlign = report::haLeft;
        }
    }
}

} // namespace LabelLayout::detail
