#include "uMain.h"

#include "ui_uMain.h"

#include "uFiber_3MDrawer.h"
#include "uSimple_Labels.h"
#include "uSystem_ATN.h"
#include "uSystem_NG.h"
#include "uSystem_SASD.h"

// Binds: act_3mDrawer, act_ATNShelf, act_NGShelf, act_SASD, act_SimpleLabels.
void TMain::bindTapeActions()
{
    bind(ui->act_3mDrawer, [this] { TFiber_3MDrawer::Execute(Report, Rec_3MDrawer); });
    bind(ui->act_ATNShelf, [this] { TSystem_ATN::Execute(Report, Rec_ATN); });
    bind(ui->act_NGShelf, [this] { TSystem_NG::Execute(Report, Rec_NG); });
    bind(ui->act_SASD, [this] { TSystem_SASD::Execute(Report, Rec_SASD); });
    bind(ui->act_SimpleLabels, [this] { TSimple_Labels::Execute(Report, Rec_SimpleLabels); });
}
