/*
 * Connects five tape label actions, each passing its own record member to runDialog, so one type's
 * values stay apart from another's.
 */
#include "uMain.h"

#include "ui_uMain.h"

// Binds: act_3mDrawer, act_ATNShelf, act_NGShelf, act_SASD, act_SimpleLabels.
void TMain::bindTapeActions()
{
    bind(ui->act_3mDrawer, [this] { runDialog(Rec_3MDrawer); });
    bind(ui->act_ATNShelf, [this] { runDialog(Rec_ATN); });
    bind(ui->act_NGShelf, [this] { runDialog(Rec_NG); });
    bind(ui->act_SASD, [this] { runDialog(Rec_SASD); });
    bind(ui->act_SimpleLabels, [this] { runDialog(Rec_SimpleLabels); });
}
