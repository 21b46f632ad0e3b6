#pragma once

#include "LabelFields.h"
#include "LabelLimits.h"
#include "Labels.Types.h"
#include "ReportModel.h"

// The six labels of an IFC cable: the shelf label of each side, the route twice, and the
// IFC label with side A first, then with side B first. The caller clears the report first
// and shows the preview after.
void AddFiberIfcPages(report::Report& report, const TRec_IFC& rec);

// The rack that would make one of these labels fuller than a label may be, and the sentence
// that says so; none when every label fits.
std::optional<LabelLimits::TTextOverLimits<TRec_IFC>> CheckFiberIfcLimits(const TRec_IFC& rec);

// The first rule the record breaks, in the order the user meets them. The fibre count is
// judged as typed (`fibersText`), since a count that does not read keeps the record's old one.
[[nodiscard]] std::optional<TRefusal<TIfcField>> CheckFiberIfc(const TRec_IFC& rec, const QString& fibersText);
