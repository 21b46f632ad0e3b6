/*
 * Ties the job document to the main window: its File menu entries, the job pane, recent files and
 * recovery after a stop without an orderly close. Runs come in from the dialogs through addRun and
 * addRuns, and the pane's signals lead to editing, previewing and printing them. Changes made here
 * go to the document first, then to the pane by refresh(), then to jobChanged(). Whatever would
 * replace or close the job asks mayDropJob() first.
 */
#include "uMain.h"

#include "ui_uMain.h"

#include "JobPane.h"
#include "JobRuns.h"
#include "Messages.h"
#include "RunDialogs.h"

#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>

namespace {

constexpr int kMaxRecentJobs = 8;
const QString kRecentKey = QStringLiteral("jobs/recent");

QString jobFilter()
{
    return QObject::tr("Tagwright jobs (*.%1)").arg(QLatin1String(jobs::kJobFileSuffix));
}

} // namespace

// Used for the document's own recovery file and by offerRecovery(), which must look in the same
// place.
QString TMain::recoveryPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
        .filePath(QStringLiteral("recovery.%1").arg(QLatin1String(jobs::kJobFileSuffix)));
}

// Must run before the other job methods, which use the pane and the recent jobs menu created here.
void TMain::bindJobActions()
{
    // Comes before the pane is built, because the pane keeps a reference to Job and reads its runs
    // at once.
    Job = jobs::TJobDocument(recoveryPath());
    QDir().mkpath(QFileInfo(recoveryPath()).path());
    FJobPane = new TJobPane(Job, ui->centralwidget);
    // The pane takes the room beside the label types.
    auto* central = static_cast<QHBoxLayout*>(ui->centralwidget->layout());
    // takeAt() gives the layout item up to the caller, so it is deleted here; indexOf() gives -1
    // when the layout does not hold it.
    if (const int rest = central->indexOf(ui->rest); rest >= 0)
        delete central->takeAt(rest);
    central->addWidget(FJobPane, 1);
    connect(FJobPane, &TJobPane::editRequested, this, &TMain::editRun);
    connect(FJobPane, &TJobPane::previewRequested, this, &TMain::previewRuns);
    connect(FJobPane, &TJobPane::printRequested, this, &TMain::printRuns);
    connect(FJobPane, &TJobPane::changed, this, &TMain::jobChanged);

    // Each entry goes in just before Exit, so the order of the calls below is the order in the
    // menu.
    const auto make = [this](const char* name, const QString& text, QKeySequence keys = {}) {
        auto* a = new QAction(text, this);
        a->setObjectName(QLatin1String(name));
        a->setShortcut(keys);
        ui->mnu_File->insertAction(ui->act_Exit, a);
        return a;
    };
    QAction* fresh = make("act_NewJob", tr("&New job"), QKeySequence::New);
    QAction* open = make("act_OpenJob", tr("&Open job..."), QKeySequence::Open);
    FRecentJobs = new QMenu(tr("Recent &jobs"), this);
    FRecentJobs->setObjectName(QStringLiteral("mnu_RecentJobs"));
    ui->mnu_File->insertMenu(ui->act_Exit, FRecentJobs);
    QAction* save = make("act_SaveJob", tr("&Save job"), QKeySequence::Save);
    QAction* saveAs = make("act_SaveJobAs", tr("Save job &as..."), QKeySequence::SaveAs);
    ui->mnu_File->insertSeparator(ui->act_Exit);

    connect(fresh, &QAction::triggered, this, [this] {
        if (!mayDropJob())
            return;
        Job.clear();
        FJobPane->refresh();
        jobChanged();
    });
    connect(open, &QAction::triggered, this, [this] {
        if (!mayDropJob())
            return;
        const QString path = QFileDialog::getOpenFileName(this, tr("Open job"), QFileInfo(Job.path()).path(), jobFilter());
        if (path.isEmpty())
            return;
        if (const QString why = openJobFile(path); !why.isEmpty())
            Messages::ShowError(why + u'.', this);
    });
    connect(save, &QAction::triggered, this, [this] { saveJob(false); });
    connect(saveAs, &QAction::triggered, this, [this] { saveJob(true); });
    updateRecentJobs();
    jobChanged();
}

// A non-empty answer from the document is a refusal, and the pane is left as it was. Otherwise the
// new run, the last one, becomes current.
void TMain::addRun(jobs::TJobRecord record)
{
    if (const QString why = Job.add(std::move(record)); !why.isEmpty()) {
        Messages::ShowMessage(why + u'.', this);
        return;
    }
    FJobPane->refresh();
    FJobPane->setCurrentRun(int(Job.job().runs.size()) - 1);
    jobChanged();
}

void TMain::addRuns(std::vector<jobs::TJobRecord> records)
{
    // The count tells whether runs were added, whatever the message says: some may have gone in
    // although a reason came back, so the pane is updated and the reason still shown.
    const std::size_t before = Job.job().runs.size();
    const QString why = Job.add(std::move(records));
    if (Job.job().runs.size() != before) {
        FJobPane->refresh();
        FJobPane->setCurrentRun(int(Job.job().runs.size()) - 1);
        jobChanged();
    }
    if (!why.isEmpty())
        Messages::ShowMessage(why + u'.', this);
}

void TMain::editRun(int index)
{
    if (index < 0 || std::size_t(index) >= Job.job().runs.size())
        return;
    // The dialog works on a copy, so leaving it without OK keeps the job's run as it was.
    jobs::TJobRecord record = Job.job().runs[std::size_t(index)].record;
    if (rundialogs::execute(Report, record) != QDialog::Accepted)
        return;
    Job.replace(index, std::move(record));
    FJobPane->refresh();
    FJobPane->setCurrentRun(index);
    jobChanged();
}

// Does nothing when the chosen runs make no pages or no viewer is set.
void TMain::previewRuns(const std::vector<int>& runs)
{
    const auto prepared = jobs::prepareRuns(Job.job(), runs);
    if (prepared->pages.empty())
        return;
    // The window's viewer, whichever it is (a test puts its own in place).
    TReport::Viewer viewer = Report.setViewer({});
    // setViewer() hands back the viewer it replaces, so reading it means putting an empty one in;
    // the real one has to go back before it is called.
    Report.setViewer(viewer);
    if (viewer)
        viewer(prepared);
}

// Splits the runs by medium and passes each group to previewRuns() as a run of its own, so that
// one group needs one medium. The first group goes without a question; with three groups there are
// two questions, and a No leaves out that group and those after it.
void TMain::printRuns(const std::vector<int>& runs)
{
    const std::vector<jobs::TMediumGroup> groups = jobs::groupByMedium(Job.job(), runs);
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const jobs::TMediumGroup& group = groups[g];
        QStringList numbers;
        // Indexes count from 0 but the user reads from 1: runs 0 and 2 are named "1, 3".
        for (int i : group.runs)
            numbers << QString::number(i + 1);
        if (g > 0) {
            const QString load = group.medium.sheet ? tr("Put A4 sheets in the printer")
                                                    : tr("Load the %1 cassette").arg(group.medium.text());
            const QString text = tr("%1 for run(s) %2, then choose Yes to print them; No stops here.")
                                     .arg(load, numbers.join(QStringLiteral(", ")));
            if (!Messages::Confirm(tr("Change the medium"), text, this))
                return;
        }
        previewRuns(group.runs);
    }
}

// Returns an empty string on success, else the reason, to which the callers add the full stop. On
// failure the pane and the recent list stay untouched.
QString TMain::openJobFile(const QString& path)
{
    if (const QString why = Job.open(path); !why.isEmpty())
        return why;
    FJobPane->refresh();
    QSettings settings;
    QStringList recent = settings.value(kRecentKey).toStringList();
    // Taking the path out before putting it in front keeps it from being listed twice. With eight
    // other paths stored, the new one makes nine and the oldest is cut off.
    recent.removeAll(path);
    recent.prepend(path);
    settings.setValue(kRecentKey, recent.mid(0, kMaxRecentJobs));
    updateRecentJobs();
    jobChanged();
    return {};
}

// Returns true only once the job is written. A cancelled file dialog and a failed write both give
// false, which mayDropJob() relies on to keep the job.
bool TMain::saveJob(bool choosePath)
{
    QString path = Job.path();
    if (choosePath || path.isEmpty()) {
        path = QFileDialog::getSaveFileName(this, tr("Save job"), path, jobFilter());
        if (path.isEmpty())
            return false;
        // A bare name such as "rack" gets a dot and the job suffix; a name that has any suffix is
        // left as typed.
        if (QFileInfo(path).suffix().isEmpty())
            path += u'.' + QLatin1String(jobs::kJobFileSuffix);
    }
    if (const QString why = Job.saveAs(path); !why.isEmpty()) {
        Messages::ShowError(why + u'.', this);
        return false;
    }
    QSettings settings;
    QStringList recent = settings.value(kRecentKey).toStringList();
    recent.removeAll(path);
    recent.prepend(path);
    settings.setValue(kRecentKey, recent.mid(0, kMaxRecentJobs));
    updateRecentJobs();
    jobChanged();
    return true;
}

// True when the caller may go on to replace the job or close the window. An unmodified job passes
// without a question.
bool TMain::mayDropJob()
{
    if (!Job.modified())
        return true;
    switch (Messages::askSave(tr("Unsaved job"), tr("The job has changes that are not saved. Save them first?"), this)) {
    case Messages::SaveAnswer::Save:
        // A job without a path opens the file dialog here, and cancelling that stops the caller
        // too.
        return saveJob(false);
    case Messages::SaveAnswer::Discard:
        // The recovery file goes with the job, when something takes its place (or the
        // window closes); until then a cancelled Open leaves both as they were.
        return true;
    case Messages::SaveAnswer::Cancel:
        break;
    }
    return false;
}

void TMain::jobChanged()
{
    if (!Job.recoveryProblem().isEmpty())
        statusBar()->showMessage(Job.recoveryProblem());
}

// Builds the menu anew from the settings, so it has to be called after each change of the stored
// list.
void TMain::updateRecentJobs()
{
    FRecentJobs->clear();
    const QStringList recent = QSettings().value(kRecentKey).toStringList();
    for (const QString& path : recent.mid(0, kMaxRecentJobs)) {
        QAction* a = FRecentJobs->addAction(QDir::toNativeSeparators(path));
        // The path is captured by value, because the list it comes from is gone when the entry is
        // chosen.
        connect(a, &QAction::triggered, this, [this, path] {
            if (!mayDropJob())
                return;
            if (const QString why = openJobFile(path); !why.isEmpty())
                Messages::ShowError(why + u'.', this);
        });
    }
    FRecentJobs->setEnabled(!recent.isEmpty());
}

void TMain::offerRecovery()
{
    QString why;
    std::optional<jobs::TJob> kept = jobs::TJobDocument::readRecovery(recoveryPath(), &why);
    // Without a job, an empty reason means there is nothing to restore, and a filled one that the
    // file could not be read.
    if (!kept) {
        if (why.isEmpty())
            return;
        // Kept aside for whoever can mend it, and not asked about again.
        const QString aside = recoveryPath() + QStringLiteral(".unreadable");
        // QFile::rename() does not overwrite, so a file set aside earlier has to go first.
        QFile::remove(aside);
        QFile::rename(recoveryPath(), aside);
        Messages::ShowError(tr("The job being edited when Tagwright last stopped cannot be restored (%1); it was kept as %2.")
                                .arg(why, QDir::toNativeSeparators(aside)),
                            this);
        return;
    }
    if (Messages::Confirm(tr("Restore job"),
                          tr("Tagwright stopped while a job of %n run(s) was being edited, without saving it. Restore it?", nullptr,
                             int(kept->runs.size())),
                          this)) {
        Job.restore(std::move(*kept));
        FJobPane->refresh();
    } else {
        // Declining drops the recovery data, so the same job is not offered at the next start.
        Job.dropRecovery();
    }
    jobChanged();
}

void TMain::closeEvent(QCloseEvent* event)
{
    // Cancelling the question, or a save that does not succeed, keeps the window open and the
    // recovery file in place.
    if (!mayDropJob()) {
        event->ignore();
        return;
    }
    // Only after the answer, since a recovery file left behind is what offerRecovery() takes as
    // the sign of an unfinished session.
    Job.dropRecovery();
    QMainWindow::closeEvent(event);
}
