#pragma once

#include "LabelLimits.h"
#include "Labels.Blocks.h"
#include "Labels.Types.h"

#include <QString>

#include <cstdint>
#include <optional>

// Whether the sheets of a block run can be saved and opened again, judged before the run is
// laid out: a long name repeats in every strip's title, and tens of thousands of strips
// would make gigabytes of pages only for saving to refuse them.
namespace LabelLimits {

// What saving the sheets of these strips would meet.
struct TBlockRunEstimate {
    double bytes = 0;    // the saved file's size, about
    QString problem;     // why a sheet could not be saved, one sentence; empty when it can
};

// Weighs the run on about one sheet of each stretch of strips printed alike (kind, header,
// titles): that sheet is laid out and checked as saving checks it, and its saved size counts
// once for every sheet of the stretch. Costs a sheet or two whatever the run's length.
TBlockRunEstimate estimateBlockRun(const TBlockList& blocks);

// The run's estimate when its sheets could not be saved and opened again; none when they can.
std::optional<TBlockRunEstimate> CheckBlockRunLimits(const TBlockList& blocks);

// The sentence for a run past the limits, about the text that made it: "System Name would
// make sheets of about 2.3 GiB, more than the 512 MiB a file can hold".
QString blockRunMessage(const QString& what, const TBlockRunEstimate& over);

// Which text of the record makes a block run that could not be saved (see firstTextOver).
// `fill(blocks, rec)` appends the dialog's strips and returns false for a count it refuses.
template <class Rec, class Fill>
std::optional<TTextOverLimits<Rec>> firstTextOverBlockLimits(const Rec& rec,
                                                             std::initializer_list<TNamedText<Rec>> texts, Fill fill)
{
    const auto over = [&fill](const Rec& r) -> std::optional<TBlockRunEstimate> {
        TBlockList blocks;
        if (!fill(blocks, r))
            return std::nullopt;
        return CheckBlockRunLimits(blocks);
    };
    return firstTextOver(rec, texts, over, blockRunMessage);
}

} // namespace LabelLimits

// The text of each block dialog's record that makes sheets too large to save, and the
// sentence that says so; none when the run can be saved and opened again.
std::optional<LabelLimits::TTextOverLimits<TRec_E1sGeneral>> CheckE1Limits(const TRec_E1sGeneral& rec);
std::optional<LabelLimits::TTextOverLimits<TRec_TieCable>> CheckTieCableLimits(const TRec_TieCable& rec,
                                                                               std::int32_t firstTie);
std::optional<LabelLimits::TTextOverLimits<TRec_MartisSubs>> CheckMartisSubsLimits(const TRec_MartisSubs& rec);
