#include "uMain.h"

#include "ui_uMain.h"

#include "uImport_Schedule.h"

// Binds: act_ImportSchedule (a schedule's rows into labels of a type chosen after the file).
void TMain::bindImportActions()
{
    bind(ui->act_ImportSchedule, [this] {
        // The imported runs join the job, as every dialog's run does after its OK.
        TImport_Schedule::Execute(Report, this, [this](labelimport::TImportType type, const labelimport::TImportRequest& request) {
            std::vector<jobs::TJobRecord> runs;
            if (labelimport::importRuns(type, request, &runs).ok())
                addRuns(std::move(runs));
        });
    });
}
