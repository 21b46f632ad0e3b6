#pragma once

#include "Labels.Types.h"
#include "ReportModel.h"

// The six labels of an IFC cable: the shelf label of each side, the route twice, and the
// IFC label with side A first, then with side B first. The caller clears the report first
// and shows the preview after.
void AddFiberIfcPages(report::Report& report, const TRec_IFC& rec);
