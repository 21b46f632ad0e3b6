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
    bind(ui->act_3mDrawer, [this] { keepRun(TFiber_3MDrawer::Execute(Report, Rec_3MDrawer), Rec_3MDrawer); });
    bind(ui->act_ATNShelf, [this] { keepRun(TSystem_ATN::Execute(Report, Rec_ATN), Rec_ATN); });
    bind(ui->act_NGShelf, [this] { keepRun(TSystem_NG::Execute(Report, Rec_NG), Rec_NG); });
    bind(ui->act_SASD, [this] { keepRun(TSystem_SASD::Execute(Report, Rec_SASD), Rec_SASD); });
    bind(ui->act_SimpleLabels, [this] { keepRun(TSimple_Labels::Execute(Report, Rec_SimpleLabels), Rec_SimpleLabels); });
}
