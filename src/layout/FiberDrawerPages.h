#pragma once

#include "LabelLimits.h"
#include "LabelFields.h"
#include "Labels.Types.h"
#include "ReportModel.h"

#include <QString>

#include <functional>
#include <optional>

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

// Why the labels cannot be made, with the field the user mends; an empty message when the
// user chose not to print a distance of 0 (the cursor goes there, nothing more is said).

// The first rule the record breaks, in the order the user meets them. The fibre count is
// judged as typed (`fibersText`), since a count that does not read keeps the record's old
// one. A distance of 0 is a question, not a fault: `zeroDistanceWanted` asks it, where it
// falls among the rules.
[[nodiscard]] std::optional<TRefusal<TFiberDrawerField>> CheckFiberDrawer(const TRec_3MDrawer& rec, const QString& fibersText,
                                                  const std::function<bool()>& zeroDistanceWanted);
