#pragma once

#include "LabelFields.h"
#include "LabelLimits.h"
#include "Labels.Types.h"
#include "ReportModel.h"

// The shelf labels of a network node, one 9 mm tape page each, in the order they are
// stuck on the shelf. The caller clears the report first and shows the preview after.
void AddShelfPages(report::Report& report, const TRec_ATN& rec);
void AddShelfPages(report::Report& report, const TRec_NG& rec);
// Circuit, serial number and faults line only where given.
void AddShelfPages(report::Report& report, const TRec_SASD& rec);

// The text that would make one of these labels longer or fuller than a label may be, and
// the sentence that says so; none when every label fits.
std::optional<LabelLimits::TTextOverLimits<TRec_ATN>> CheckShelfLimits(const TRec_ATN& rec);
std::optional<LabelLimits::TTextOverLimits<TRec_NG>> CheckShelfLimits(const TRec_NG& rec);
std::optional<LabelLimits::TTextOverLimits<TRec_SASD>> CheckShelfLimits(const TRec_SASD& rec);

// The first rule the record breaks, in the order the dialog's fields stand; none when its
// labels can be made.
[[nodiscard]] std::optional<TRefusal<TAtnField>> CheckShelf(const TRec_ATN& rec);
[[nodiscard]] std::optional<TRefusal<TNgField>> CheckShelf(const TRec_NG& rec);
[[nodiscard]] std::optional<TRefusal<TSasdField>> CheckShelf(const TRec_SASD& rec);
