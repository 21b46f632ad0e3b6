#include "uMain.h"

#include "ui_uMain.h"

#include "uImport_Schedule.h"

// Binds: act_ImportSchedule (a schedule's rows into labels of a type chosen after the file).
void TMain::bindImportActions()
{
    bind(ui->act_ImportSchedule, [this] { TImport_Schedule::Execute(Report, this); });
}
