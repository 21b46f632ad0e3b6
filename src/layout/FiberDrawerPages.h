#pragma once

#include "LabelLimits.h"
#include "Labels.Types.h"
#include "ReportModel.h"

// The labels of a fibre cable ending in a 3M drawer, on 9 mm tape: the cable label twice
// (the two stacs in ascending order), the end point label and the drawer label, each kind
// only where the record asks for it. The caller clears the report first and shows the
// preview after.
void AddFiberDrawerPages(report::Report& report, const TRec_3MDrawer& rec);

// The text that would make one of these labels longer or fuller than a label may be, and
// the sentence that says so; none when every label fits.
std::optional<LabelLimits::TTextOverLimits<TRec_3MDrawer>> CheckFiberDrawerLimits(const TRec_3MDrawer& rec);

// The sentence that refuses an end point range whose last fibre would pass the highest
// fibre number (2147483647); empty when the range fits or no end point label is made.
QString CheckFiberDrawerRange(const TRec_3MDrawer& rec);
