#pragma once

#include "Labels.Types.h"
#include "ReportModel.h"

// The shelf labels of a network node, one 9 mm tape page each, in the order they are
// stuck on the shelf. The caller clears the report first and shows the preview after.
void AddShelfPages(report::Report& report, const TRec_ATN& rec);
void AddShelfPages(report::Report& report, const TRec_NG& rec);
// Circuit, serial number and faults line only where given.
void AddShelfPages(report::Report& report, const TRec_SASD& rec);
