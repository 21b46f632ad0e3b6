#include "uMain.h"

#include "ui_uMain.h"

#include <QDialog>

// Binds: act_General_2Mbps, act_TieCable, act_MartisSubs.
void TMain::bindBlockActions()
{
    bind(ui->act_General_2Mbps, [this] { runDialog(Rec_E1sGeneral); });
    bind(ui->act_TieCable, [this] {
        // The window keeps the record; the first tie is the run's, from 1 at every opening.
        TTieCableRun run{Rec_TieCable, 1};
        const int result = rundialogs::execute(Report, run);
        Rec_TieCable = run.rec;
        if (result == QDialog::Accepted)
            addRun(jobs::TJobRecord(run));
    });
    bind(ui->act_MartisSubs, [this] { runDialog(Rec_MartisSubs); });
}
