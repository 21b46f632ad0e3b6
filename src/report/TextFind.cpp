/*
 * Finds text in the boxes of a prepared report and turns a hit into rectangles on its page.
 * findText walks boxes and pages from a given position, positionAfter turns its hit into the next
 * start, and hitRects lays the box out again to measure the part of each line that was hit.
 */
#include "TextFind.h"

#include "EmbeddedFont.h"
#include "Renderer.h"

#include <algorithm>

namespace report {
namespace {

TextHit searchBox(const PreparedReport& report, int page, int box, const QString& needle, int offset)
{
    const QString text = report.pages[std::size_t(page)].boxes.ref(std::size_t(box)).text;
    if (offset > text.size())
        return {};
    const qsizetype at = text.indexOf(needle, offset, Qt::CaseInsensitive);
    if (at < 0)
        return {};
    return {page, box, int(at), int(needle.size())};
}

} // namespace

TextHit findText(const PreparedReport& report, const QString& needle, TextPosition from)
{
    const int pages = int(report.pages.size());
    if (needle.isEmpty() || pages == 0)
        return {};
    int page = std::clamp(from.page, 0, pages - 1);
    int box = std::max(0, from.box);
    int offset = std::max(0, from.offset);
    // One round over every page, and the start page once more for hits before `from`.
    for (int step = 0; step <= pages; ++step) {
        const PreparedBoxes boxes = report.pages[std::size_t(page)].boxes;
        for (; box < int(boxes.size()); ++box) {
            if (const TextHit hit = searchBox(report, page, box, needle, offset); hit.valid())
                return hit;
            // The offset belongs to the starting box alone; later boxes are searched from their
            // first character.
            offset = 0;
        }
        page = (page + 1) % pages;
        box = 0;
        offset = 0;
    }
    return {};
}

TextPosition positionAfter(const TextHit& hit)
{
    // One past the start, not the end, so overlapping hits count: "aa" in "aaa" is found at 0,
    // then at 1.
    return {hit.page, hit.box, hit.start + 1};
}

std::vector<QRectF> hitRects(const PreparedPage& page, const TextHit& hit)
{
    std::vector<QRectF> out;
    // Also catches a default hit, whose box is -1. hit.page is not looked at, so `page` must be
    // the page it names.
    if (hit.box < 0 || hit.box >= int(page.boxes.size()))
        return out;
    const BoxRef pb = page.boxes.ref(std::size_t(hit.box));
    const EmbeddedFont& font = EmbeddedFont::face(pb.style->Font.bold());
    const double pts = pb.style->Font.Size;
    const QRectF boxRect = boxRectOnPage(page, pb);
    const double ascent = font.ascent(pts);
    const double height = font.lineHeight(pts);
    const int hitEnd = hit.start + hit.length;
    const QStringView text = pb.text;
    std::vector<LaidLine> buffer;
    for (const LaidLine& line : pb.lines(buffer)) {
        const int lineEnd = line.start + line.length;
        // The part of the hit on this line: a hit over 8 to 14 gives 8 to 10 on a line ending at
        // 10, and 11 to 14 on one starting at 11.
        const int s = std::max(hit.start, line.start);
        const int e = std::min(hitEnd, lineEnd);
        if (s >= e)
            continue;
        const double x0 = font.lineWidth(text.mid(line.start, s - line.start), pts);
        const double x1 = font.lineWidth(text.mid(line.start, e - line.start), pts);
        const QRectF r(line.x + x0, line.baseline - ascent, x1 - x0, height);
        // In a box 100 high, left 10, top 5, width 30, height 12 becomes left 5, top 60, width 12,
        // height 30.
        if (pb.style->Rotation == 90)   // (u, v) in the turned box is (v, height - u) on the page
            out.emplace_back(boxRect.left() + r.top(), boxRect.bottom() - r.right(), r.height(), r.width());
        else
            out.emplace_back(boxRect.left() + r.left(), boxRect.top() + r.top(), r.width(), r.height());
    }
    return out;
}

} // namespace report
