/*
 * Leads from a run's record to the dialog that edits it. Overload resolution on the record's type
 * picks the dialog when the caller knows the type, and std::visit does so when the record comes as
 * a job's variant. The dialog's result is passed back unchanged, for callers to compare with
 * QDialog::Accepted.
 */
#include "RunDialogs.h"

#include "uBlocks_MartisSubs.h"
#include "uCable_Flags.h"
#include "uCable_Wrap.h"
#include "uE1s_General.h"
#include "uE1s_TieCable.h"
#include "uFiber_3MDrawer.h"
#include "uFiber_IFC.h"
#include "uFiber_Tails.h"
#include "uPatch_Panel.h"
#include "uSimple_Labels.h"
#include "uSystem_ATN.h"
#include "uSystem_NG.h"
#include "uSystem_SASD.h"

#include <variant>

namespace rundialogs {

int execute(TReport& host, TRec_SimpleLabels& rec) { return TSimple_Labels::Execute(host, rec); }
int execute(TReport& host, TRec_CableWrap& rec) { return TCable_Wrap::Execute(host, rec); }
int execute(TReport& host, TRec_PatchPanel& rec) { return TPatch_Panel::Execute(host, rec); }
int execute(TReport& host, TCableFlagsRun& rec) { return TCable_Flags::Execute(host, rec); }
int execute(TReport& host, TRec_E1sGeneral& rec) { return TE1s_General::Execute(host, rec); }
int execute(TReport& host, TTieCableRun& rec) { return TE1s_TieCable::Execute(host, rec); }
int execute(TReport& host, TRec_MartisSubs& rec) { return TBlocks_MartisSubs::Execute(host, rec); }
int execute(TReport& host, TRec_3MDrawer& rec) { return TFiber_3MDrawer::Execute(host, rec); }
int execute(TReport& host, TRec_IFC& rec) { return TFiber_IFC::Execute(host, rec); }
int execute(TReport& host, TRec_Tails& rec) { return TFiber_Tails::Execute(host, rec); }
int execute(TReport& host, TRec_ATN& rec) { return TSystem_ATN::Execute(host, rec); }
int execute(TReport& host, TRec_NG& rec) { return TSystem_NG::Execute(host, rec); }
int execute(TReport& host, TRec_SASD& rec) { return TSystem_SASD::Execute(host, rec); }

int execute(TReport& host, jobs::TJobRecord& record)
{
    // The lambda takes the held record by reference, so the dialog's values land in the caller's
    // variant. An alternative without an overload cannot fall back to this function, as a
    // non-const reference does not bind to a converted temporary.
    return std::visit([&host](auto& rec) { return execute(host, rec); }, record);
}

} // namespace rundialogs
