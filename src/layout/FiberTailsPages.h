#pragma once

#include "Labels.Types.h"
#include "ReportModel.h"

// What a patch tails run made beside its pages.
enum class TTailsOutcome : std::uint8_t {
    Complete,
    // System tails were asked for with "To System" as first port: nothing says which fibre
    // of a pair such a tail carries, so none were made.
    NoSystemTails,
};

// The patch tail labels of one traffic path: the system tails (by `FirstPort`), the 3M
// tails (straight or swapped) and the two drawer labels, each group where the record asks
// for it, in that order. Every tail carries the traffic lines on its left. The caller clears
// the report first and shows the preview after.
TTailsOutcome AddFiberTailsPages(report::Report& report, const TRec_Tails& rec);
