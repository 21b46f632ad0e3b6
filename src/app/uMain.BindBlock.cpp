#include "uMain.h"

#include "uBlocks_MartisSubs.h"
#include "uE1s_General.h"
#include "uE1s_TieCable.h"

#include "ui_uMain.h"

// Binds: act_General_2Mbps, act_TieCable, act_MartisSubs.
void TMain::bindBlockActions()
{
    bind(ui->act_General_2Mbps, [this] { keepRun(TE1s_General::Execute(Report, Rec_E1sGeneral), Rec_E1sGeneral); });
    bind(ui->act_TieCable, [this] { TE1s_TieCable::Execute(Report, Rec_TieCable); });
    bind(ui->act_MartisSubs, [this] { keepRun(TBlocks_MartisSubs::Execute(Report, Rec_MartisSubs), Rec_MartisSubs); });
}
