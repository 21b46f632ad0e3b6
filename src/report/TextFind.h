#pragma once

#include "PreparedReport.h"

#include <QRectF>
#include <QString>

#include <vector>

namespace report {

// Where a searched text was found: a range of one box's text.
struct TextHit {
    int page = -1;
    int box = -1;
    int start = 0;
    int length = 0;
    bool valid() const { return page >= 0; }
    friend bool operator==(const TextHit&, const TextHit&) = default;
};

// Where a search starts: the first hit at or after this position counts.
struct TextPosition {
    int page = 0;
    int box = 0;
    int offset = 0;
};

// The first occurrence of `needle` (ignoring case) at or after `from`, going on from the
// first page after the last; an invalid hit when there is none.
TextHit findText(const PreparedReport& report, const QString& needle, TextPosition from);
// The position just after a hit's start, for finding the next one.
TextPosition positionAfter(const TextHit& hit);

// The rectangles the hit covers on its page, one per laid-out line it touches, in page
// units (origin at the paper's top-left corner).
std::vector<QRectF> hitRects(const PreparedPage& page, const TextHit& hit);

} // namespace report
