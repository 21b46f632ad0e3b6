#pragma once

#include "JobFile.h"

class TReport;

// Each label type's dialog, by the record its run is made of: one overload a type, each
// running that dialog's Execute on the record (in with its values, back as accepted). The
// navigator's actions and the job's reopened runs both come here, so a new label type is
// added to the window in this one place (and the visit below will not build without it).
namespace rundialogs {

int execute(TReport& host, TRec_SimpleLabels& rec);
int execute(TReport& host, TRec_CableWrap& rec);
int execute(TReport& host, TRec_PatchPanel& rec);
int execute(TReport& host, TCableFlagsRun& rec);
int execute(TReport& host, TRec_E1sGeneral& rec);
int execute(TReport& host, TTieCableRun& rec);
int execute(TReport& host, TRec_MartisSubs& rec);
int execute(TReport& host, TRec_3MDrawer& rec);
int execute(TReport& host, TRec_IFC& rec);
int execute(TReport& host, TRec_Tails& rec);
int execute(TReport& host, TRec_ATN& rec);
int execute(TReport& host, TRec_NG& rec);
int execute(TReport& host, TRec_SASD& rec);

// The dialog of the record's label type, run on it.
int execute(TReport& host, jobs::TJobRecord& record);

} // namespace rundialogs
