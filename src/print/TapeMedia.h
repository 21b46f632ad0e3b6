#pragma once

#include "PreparedReport.h"

#include <QString>

#include <optional>
#include <vector>

// What the print path needs to know about tape: which pages are tape labels, on which tape,
// and how much of the tape's width the print head may ink.
namespace printing {

// A page whose short side is at most this is a label on tape; anything larger is a sheet.
inline constexpr double kMaxTapeWidthMm = 36.5;

struct TapeSpec {
    double widthMm = 0;       // nominal tape width
    double printableMm = 0;   // band of the tape the head may ink, centred on the tape
    friend bool operator==(const TapeSpec&, const TapeSpec&) = default;
};

// The Brother tape widths; unknown widths get nullopt.
std::optional<TapeSpec> tapeSpecFor(double widthMm);

// Tape width and label length of a page (the short and the long side), or nullopt when the
// page is a sheet.
struct TapeLabel {
    double widthMm = 0;
    double lengthMm = 0;
};
std::optional<TapeLabel> tapeLabelOf(const report::PreparedPage& page);

enum class RunKind { Empty, Tape, Sheet, Mixed };

// A run of pages as the printer sees it.
struct RunInfo {
    RunKind kind = RunKind::Empty;
    double tapeWidthMm = 0;              // Tape: the one width of every page
    std::vector<double> widthsMm;        // Mixed: every tape width met, ascending
    int shortestPage = -1;               // Tape: index of the shortest label
    double shortestMm = 0;
};
RunInfo describeRun(const report::PreparedReport& report, const std::vector<int>& pages);

// Every page index of a report, in order.
std::vector<int> allPages(const report::PreparedReport& report);

// "9 mm", "12 mm", "3.5 mm".
QString mmText(double mm);

} // namespace printing
