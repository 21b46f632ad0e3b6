#pragma once

#include "PreparedReport.h"

#include <QString>

#include <optional>
#include <vector>

// What the print path needs to know about tape: which pages are tape labels, on which tape,
// and how much of the tape's width the print head may ink.
namespace printing {

// A page whose short side is at most this is a label on tape; anything larger is a sheet.
inline constexpr report::Mm kMaxTapeWidth{36.5};

struct TapeSpec {
    report::Mm width;       // nominal tape width
    report::Mm printable;   // band of the tape the head may ink, centred on the tape
    friend bool operator==(const TapeSpec&, const TapeSpec&) = default;
};

// The medium a page of this width across is made for (the table of media); nullopt for others.
std::optional<TapeSpec> tapeSpecFor(report::Mm width);

// Tape width and label length of a page, or nullopt when the page is a sheet. A landscape
// page runs along the tape from left to right (its height is the tape), a portrait one from
// top to bottom; a page too wide for tape that way round is taken the other way.
struct TapeLabel {
    report::Mm width;
    report::Mm length;
    bool alongX = true;   // the label's length lies along the page's width
};
std::optional<TapeLabel> tapeLabelOf(const report::PreparedPage& page);

enum class RunKind { Empty, Tape, Sheet, Mixed };

// A run of pages as the printer sees it.
struct RunInfo {
    RunKind kind = RunKind::Empty;
    report::Mm tapeWidth;                // Tape: the one width of every page
    std::vector<report::Mm> widths;      // Mixed: every tape width met, ascending
    int shortestPage = -1;               // Tape: index of the shortest label
    report::Mm shortest;
    report::Mm tapeLength;               // the labels' lengths added up, once per page given
};
RunInfo describeRun(const report::PreparedReport& report, const std::vector<int>& pages);

// Every page index of a report, in order.
std::vector<int> allPages(const report::PreparedReport& report);

// "9 mm", "12 mm", "3.5 mm".
QString mmText(report::Mm length);
// A tape width as the user knows it: the nominal width of a Brother tape within reach
// (a 26 pt media is "9 mm"), else the measure itself.
QString tapeText(report::Mm width);

} // namespace printing
