#include "uMain.h"

#include "ui_uMain.h"

#include "uImport_Schedule.h"

// Binds: act_ImportSchedule (a schedule's rows into labels of a type chosen after the file).
// The runs of every import over this window's report join the job, as every dialog's run does
// after its OK: the window's own action and each dialog's "Import..." alike.
void TMain::bindImportActions()
{
    const TImport_Schedule::Made addImported = [this](labelimport::TImportType type, const labelimport::TImportRequest& request) {
        std::vector<jobs::TJobRecord> runs;
        if (labelimport::importRuns(type, request, &runs).ok())
            addRuns(std::move(runs));
    };
    TImport_Schedule::setMadeFor(Report, addImported);
    bind(ui->act_ImportSchedule, [this, addImported] { TImport_Schedule::Execute(Report, this, addImported); });
}
