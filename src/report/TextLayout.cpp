#include "TextLayout.h"

#include "BoxStore.h"
#include "EmbeddedFont.h"
#include "Units.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace report::TextLayout {
namespace {

struct Span {
    int start;
    int length;
};

// Splits at CR, LF or CR LF; a break at the very end adds no empty line.
template <typename Out>
void hardLines(QStringView text, Out&& out)
{
    const int n = int(text.size());
    int start = 0;
    for (int i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            out({start, i - start});
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < n || start == 0)
        out({start, n - start});
}

double widthOf(const EmbeddedFont& font, double pts, QStringView text, int start, int length)
{
    return font.lineWidth(text.mid(start, length), pts);
}

bool startsPair(const QChar* s, int k, int n)
{
    return k + 1 < n && s[k].isHighSurrogate() && s[k + 1].isLowSurrogate();
}

// Greedy wrapping of one hard line into the available width. Widths come from running sums
// of the advances, so every character is measured once however long its word is; a word
// wider than the box is broken between whole characters.
void wrapLine(const EmbeddedFont& font, double pts, QStringView text, Span line, double room,
              std::vector<Span>& out)
{
    const double limit = room + kWrapTolerance;
    // Most lines fit: one pass over their advances, no table.
    if (widthOf(font, pts, text, line.start, line.length) <= limit) {
        out.push_back(line);
        return;
    }
    const QChar* s = text.data() + line.start;
    const int n = line.length;
    std::vector<long long> sum(std::size_t(n) + 1, 0);
    for (int i = 0; i < n; ++i) {
        if (startsPair(s, i, n)) {
            sum[std::size_t(i) + 1] = sum[std::size_t(i)]
                                      + font.advance(QChar::surrogateToUcs4(s[i], s[i + 1]));
            sum[std::size_t(i) + 2] = sum[std::size_t(i) + 1];
            ++i;
        } else {
            sum[std::size_t(i) + 1] = sum[std::size_t(i)] + font.advance(s[i].unicode());
        }
    }
    // The same arithmetic as EmbeddedFont::lineWidth, so a line wraps exactly where it did.
    auto width = [&](int a, int b) {
        return double(sum[std::size_t(b)] - sum[std::size_t(a)]) * units::pt(pts) / font.unitsPerEm();
    };
    auto next = [&](int k) { return startsPair(s, k, n) ? k + 2 : k + 1; };

    int pos = 0;
    int wordEnd = 0;   // end of the word scanned last; a line that breaks a word goes on inside it
    while (pos < n) {
        // Take words while they fit.
        int lineEnd = pos;
        int i = pos;
        while (i < n) {
            if (wordEnd <= i) {
                wordEnd = i;
                while (wordEnd < n && s[wordEnd] != u' ')
                    ++wordEnd;
            }
            if (width(pos, wordEnd) > limit)
                break;
            lineEnd = wordEnd;
            i = wordEnd;
            while (i < n && s[i] == u' ')
                ++i;
            if (i >= n)
                lineEnd = n;
        }
        if (lineEnd == pos) {
            // A single word wider than the box: break it between characters, at least one.
            int k = next(pos);
            while (k < n && width(pos, next(k)) <= limit)
                k = next(k);
            lineEnd = k;
        }
        int trimmed = lineEnd;
        while (trimmed > pos && s[trimmed - 1] == u' ')
            --trimmed;
        out.push_back({line.start + pos, trimmed - pos});
        pos = lineEnd;
        while (pos < n && s[pos] == u' ')
            ++pos;
    }
}

} // namespace

double calcWidth(const MemoView& box)
{
    const EmbeddedFont& font = EmbeddedFont::face(box.Font.bold());
    double widest = 0;
    hardLines(box.Text, [&](Span s) {
        widest = std::max(widest, widthOf(font, box.Font.Size, box.Text, s.start, s.length));
    });
    return std::round(widest + 2 * box.GapX);
}

void layoutInto(QStringView text, const BoxStyle& style, double width, double height, std::vector<LaidLine>& lines)
{
    lines.clear();
    // A turned box's lines run along its height.
    if (style.Rotation == 90)
        std::swap(width, height);
    const EmbeddedFont& font = EmbeddedFont::face(style.Font.bold());
    const double pts = style.Font.Size;

    thread_local std::vector<Span> spans;
    spans.clear();
    const double room = width - 2 * style.GapX;
    hardLines(text, [&](Span s) {
        if (style.WordWrap)
            wrapLine(font, pts, text, s, room, spans);
        else
            spans.push_back(s);
    });

    const double lineHeight = font.lineHeight(pts);
    const double ascent = font.ascent(pts);
    const double total = double(spans.size()) * lineHeight
                         + double(spans.size() > 0 ? spans.size() - 1 : 0) * style.LineSpacing;
    double top = style.GapY;
    if (style.VAlign == vaCenter)
        top = (height - total) / 2;
    else if (style.VAlign == vaBottom)
        top = height - style.GapY - total;

    lines.reserve(spans.size());
    for (const Span& s : spans) {
        LaidLine l;
        l.start = s.start;
        l.length = s.length;
        l.width = widthOf(font, pts, text, s.start, s.length);
        switch (style.HAlign) {
        case haLeft: l.x = style.GapX; break;
        case haRight: l.x = width - style.GapX - l.width; break;
        case haCenter: l.x = (width - l.width) / 2; break;
        }
        l.baseline = top + ascent;
        top += lineHeight + style.LineSpacing;
        lines.push_back(l);
    }
}

std::vector<LaidLine> layout(const MemoView& box)
{
    std::vector<LaidLine> lines;
    layoutInto(box.Text, box, box.Width, box.Height, lines);
    return lines;
}

} // namespace report::TextLayout

double report::MemoView::CalcWidth() const
{
    return TextLayout::calcWidth(*this);
}
