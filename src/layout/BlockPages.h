#pragma once

#include "LabelFields.h"
#include "Labels.Types.h"
#include "ReportModel.h"

#include <QString>

#include <cstdint>
#include <optional>

// The three block dialogs' runs as records: the check that refuses a run before anything is
// laid out, and the sheets a run adds to the report.

// The first rule the record breaks, in the order the user is told; none when it can be made.
[[nodiscard]] std::optional<TRefusal<TE1Field>> CheckE1(const TRec_E1sGeneral& rec);
// The first tie is typed for each run and is no part of the record.
[[nodiscard]] std::optional<TRefusal<TTieCableField>> CheckTieCable(const TRec_TieCable& rec, std::int32_t firstTie);
[[nodiscard]] std::optional<TRefusal<TMartisSubsField>> CheckMartisSubs(const TRec_MartisSubs& rec);

// The run's A4 sheets; the strips are laid out and freed here, so only the sheets outlive
// the call. Adds nothing for a count the check refuses.
void AddE1Pages(report::Report& report, const TRec_E1sGeneral& rec);
void AddTieCablePages(report::Report& report, const TRec_TieCable& rec, std::int32_t firstTie);
void AddMartisSubsPages(report::Report& report, const TRec_MartisSubs& rec);
