/*
 * Runs each rack label dialog on the record the window holds.
 */
#include "uMain.h"

#include "ui_uMain.h"

// Binds: act_PatchPanel, act_CableWrap.
void TMain::bindRackActions()
{
    bind(ui->act_PatchPanel, [this] { runDialog(Rec_PatchPanel); });
    bind(ui->act_CableWrap, [this] { runDialog(Rec_CableWrap); });
}
