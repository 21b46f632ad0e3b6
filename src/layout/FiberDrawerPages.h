#pragma once

#include "Labels.Types.h"
#include "ReportModel.h"

// The labels of a fibre cable ending in a 3M drawer, on 9 mm tape: the cable label twice
// (the two stacs in ascending order), the end point label and the drawer label, each kind
// only where the record asks for it. The caller clears the report first and shows the
// preview after.
void AddFiberDrawerPages(report::Report& report, const TRec_3MDrawer& rec);
