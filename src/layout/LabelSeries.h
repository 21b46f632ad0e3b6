#pragma once

#include <QString>
#include <QStringList>

// Numbered series of label texts, counted the way IncTrailingNumber counts.
namespace LabelLayout {

inline constexpr int kMaxSeriesCount = 10000;

struct LabelSeries {
    // Which input a refused series should be mended in.
    enum class Fault { None, First, Count, Step };
    QStringList texts;   // empty when the series cannot be made
    QString error;       // one sentence for the user, empty on success
    Fault fault = Fault::None;
    bool ok() const { return error.isEmpty(); }
};

// `count` texts numbered from the number at the end of `first` (trimmed of blanks and
// control characters), advancing by `step` each time. The number keeps the digits it had
// (leading zeros included) and grows wider only when it needs more: P09, P10; 001 ... 024.
// Refused, with nothing made: no trailing number, a count outside 1 to kMaxSeriesCount, a
// step of 0, a number that would go below 0 (blamed on the step) or past 2147483647.
LabelSeries numberedSeries(const QString& first, int count, int step);

} // namespace LabelLayout
