#include "uMain.h"

#include "ui_uMain.h"

#include <QDialog>

// Binds: act_CableFlags.
void TMain::bindFlagActions()
{
    bind(ui->act_CableFlags, [this] {
        // Every opening starts from an empty list; one left empty makes no run.
        TCableFlagsRun run;
        if (rundialogs::execute(Report, run) == QDialog::Accepted && !run.entries.empty())
            addRun(jobs::TJobRecord(std::move(run)));
    });
}
