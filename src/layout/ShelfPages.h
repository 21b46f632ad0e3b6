#pragma once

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
