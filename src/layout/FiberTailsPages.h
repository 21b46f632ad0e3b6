#pragma once

#include "LabelFields.h"
#include "LabelLimits.h"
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

// The text that would make one of these labels longer or fuller than a label may be, and
// the sentence that says so; none when every label fits. The traffic and circuit names are
// taken as the run lays them out (trimmed).
std::optional<LabelLimits::TTextOverLimits<TRec_Tails>> CheckFiberTailsLimits(const TRec_Tails& rec);

// Why the record cannot be made, as the dialog says it to whoever filled it (the dialog, a
// schedule's row, a job file): each group's texts where the record asks for the group, then
// what could not be saved and opened again. The field is the one to mend.
std::optional<TRefusal<TTailsField>> CheckFiberTails(const TRec_Tails& rec);
