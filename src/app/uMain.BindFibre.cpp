/*
 * Hands the window's own record for each action to runDialog.
 */
#include "uMain.h"

#include "ui_uMain.h"

// Binds: act_Tails, act_IfcCable.
void TMain::bindFibreActions()
{
    bind(ui->act_Tails, [this] { runDialog(Rec_Tails); });
    bind(ui->act_IfcCable, [this] { runDialog(Rec_IFC); });
}
