#include "TextLayout.h"

#include "EmbeddedFont.h"

#include <algorithm>
#include <cmath>

namespace report::TextLayout {
namespace {

struct Span {
    int start;
    int length;
};

// Splits at CR, LF or CR LF; a break at the very end adds no empty line.
std::vector<Span> hardLines(const QString& text)
{
    std::vector<Span> out;
    const int n = int(text.size());
    int start = 0;
    for (int i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            out.push_back({start, i - start});
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < n || out.empty())
        out.push_back({start, n - start});
    return out;
}

double widthOf(const EmbeddedFont& font, double pts, const QString& text, int start, int length)
{
    return font.lineWidth(QStringView(text).mid(start, length), pts);
}

// Greedy wrapping of one hard line into the available width.
void wrapLine(const EmbeddedFont& font, double pts, const QString& text, Span line, double room,
              std::vector<Span>& out)
{
    const double limit = room + kWrapTolerance;
    int pos = line.start;
    const int end = line.start + line.length;
    if (widthOf(font, pts, text, pos, line.length) <= limit) {
        out.push_back(line);
        return;
    }
    while (pos < end) {
        // Take words while they fit.
        int lineEnd = pos;
        int i = pos;
        while (i < end) {
            int wordEnd = i;
            while (wordEnd < end && text[wordEnd] != u' ')
                ++wordEnd;
            if (widthOf(font, pts, text, pos, wordEnd - pos) > limit)
                break;
            lineEnd = wordEnd;
            i = wordEnd;
            while (i < end && text[i] == u' ')
                ++i;
            if (i >= end)
                lineEnd = end;
        }
        if (lineEnd == pos) {
            // A single word wider than the box: break it between characters, at least one.
            int k = pos + 1;
            while (k < end && widthOf(font, pts, text, pos, k + 1 - pos) <= limit)
                ++k;
            lineEnd = k;
        }
        int trimmed = lineEnd;
        while (trimmed > pos && text[trimmed - 1] == u' ')
            --trimmed;
        out.push_back({pos, trimmed - pos});
        pos = lineEnd;
        while (pos < end && text[pos] == u' ')
            ++pos;
    }
}

} // namespace

double calcWidth(const MemoView& box)
{
    const EmbeddedFont& font = EmbeddedFont::face(box.Font.bold());
    double widest = 0;
    for (const Span& s : hardLines(box.Text))
        widest = std::max(widest, widthOf(font, box.Font.Size, box.Text, s.start, s.length));
    return std::round(widest + 2 * box.GapX);
}

std::vector<LaidLine> layout(const MemoView& box)
{
    const EmbeddedFont& font = EmbeddedFont::face(box.Font.bold());
    const double pts = box.Font.Size;

    std::vector<Span> spans;
    const double room = box.Width - 2 * box.GapX;
    for (const Span& s : hardLines(box.Text)) {
        if (box.WordWrap)
            wrapLine(font, pts, box.Text, s, room, spans);
        else
            spans.push_back(s);
    }

    const double lineHeight = font.lineHeight(pts);
    const double ascent = font.ascent(pts);
    const double total = double(spans.size()) * lineHeight
                         + double(spans.size() > 0 ? spans.size() - 1 : 0) * box.LineSpacing;
    double top = box.GapY;
    if (box.VAlign == vaCenter)
        top = (box.Height - total) / 2;
    else if (box.VAlign == vaBottom)
        top = box.Height - box.GapY - total;

    std::vector<LaidLine> lines;
    lines.reserve(spans.size());
    for (const Span& s : spans) {
        LaidLine l;
        l.start = s.start;
        l.length = s.length;
        l.width = widthOf(font, pts, box.Text, s.start, s.length);
        switch (box.HAlign) {
        case haLeft: l.x = box.GapX; break;
        case haRight: l.x = box.Width - box.GapX - l.width; break;
        case haCenter: l.x = (box.Width - l.width) / 2; break;
        }
        l.baseline = top + ascent;
        top += lineHeight + box.LineSpacing;
        lines.push_back(l);
    }
    return lines;
}

} // namespace report::TextLayout
