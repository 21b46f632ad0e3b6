#include "uMain.h"

#include "uFiber_IFC.h"
#include "uFiber_Tails.h"

#include "ui_uMain.h"

// Binds: act_Tails, act_IfcCable.
void TMain::bindFibreActions()
{
    bind(ui->act_Tails, [this] { keepRun(TFiber_Tails::Execute(Report, Rec_Tails), Rec_Tails); });
    bind(ui->act_IfcCable, [this] { keepRun(TFiber_IFC::Execute(Report, Rec_IFC), Rec_IFC); });
}
