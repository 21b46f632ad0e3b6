#pragma once

#include "CableLabel.h"
#include "Labels.Types.h"

#include <cstdint>
#include <vector>

// What the two dialogs that keep more than a TRec_ accept: the record their run is made of,
// taken in and given back by their Execute, and kept as one run of a job.

// The flags list of Cable Flags and the code its flags carry (LabelCodes' TCodeKind order).
struct TCableFlagsRun {
    std::vector<TCableLabel> entries;
    std::int32_t code = 0;
    friend bool operator==(const TCableFlagsRun&, const TCableFlagsRun&) = default;
};

// A tie cable's sheets start at the tie typed for that run, kept with the record.
struct TTieCableRun {
    TRec_TieCable rec;
    std::int32_t firstTie = 1;
    friend bool operator==(const TTieCableRun&, const TTieCableRun&) = default;
};
