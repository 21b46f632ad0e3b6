#include "TextLayout.h"

#include "EmbeddedFont.h"
#include "Units.h"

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

bool startsPair(const QChar* s, int k, int n)
{
    return k + 1 < n && s[k].isHighSurrogate() && s[k + 1].isLowSurrogate();
}

// Greedy wrapping of one hard line into the available width. Widths come from running sums
// of the advances, so every character is measured once however long its word is; a word
// wider than the box is broken between whole characters.
void wrapLine(const EmbeddedFont& font, double pts, const QString& text, Span line, double room,
              std::vector<Span>& out)
{
    const double limit = room + kWrapTolerance;
    const QChar* s = text.constData() + line.start;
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

    if (width(0, n) <= limit) {
        out.push_back(line);
        return;
    }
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

double report::MemoView::CalcWidth() const
{
    return TextLayout::calcWidth(*this);
}
