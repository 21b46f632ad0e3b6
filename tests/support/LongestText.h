#pragma once

// Texts at the edge of what one label may be, for rows just under and just over the limits.
#include "OutputLimits.h"

#include <QString>

#include <functional>

// The greatest n for which lengthMm(n) still fits on a label (at most 10 m); lengthMm grows
// with n.
inline int longestFitting(const std::function<double(int)>& lengthMm)
{
    int fits = 0, over = 1;
    while (lengthMm(over) <= report::limits::kMaxPaperMm) {
        fits = over;
        over *= 2;
    }
    while (over - fits > 1) {
        const int mid = fits + (over - fits) / 2;
        (lengthMm(mid) <= report::limits::kMaxPaperMm ? fits : over) = mid;
    }
    return fits;
}

inline QString repeated(QChar c, int n)
{
    return QString(n, c);
}
