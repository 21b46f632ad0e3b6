#include "uMain.h"

#include "ui_uMain.h"

#include "uCable_Wrap.h"
#include "uPatch_Panel.h"

// Binds: act_PatchPanel, act_CableWrap.
void TMain::bindRackActions()
{
    bind(ui->act_PatchPanel, [this] { keepRun(TPatch_Panel::Execute(Report, Rec_PatchPanel), Rec_PatchPanel); });
    bind(ui->act_CableWrap, [this] { keepRun(TCable_Wrap::Execute(Report, Rec_CableWrap), Rec_CableWrap); });
}
