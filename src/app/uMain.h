#pragma once

#include "JobDocument.h"
#include "Labels.Types.h"
#include "RunDialogs.h"
#include "uReport.h"

#include <QAction>
#include <QMainWindow>

#include <memory>

class QAction;
class QMenu;
class QToolBox;
class TJobPane;
namespace Ui { class Main; }

// The main window: a launcher. The navigator lists the label types; each button runs its
// action, which opens the label type's dialog with the record kept here for the whole run.
class TMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TMain(QWidget* parent = nullptr);
    ~TMain() override;

    QToolBox* OutlookBar() const;
    QAction* action(const char* name) const;

    // One record per record dialog, in this order; set to the defaults on creation.
    TRec_3MDrawer Rec_3MDrawer;
    TRec_Tails Rec_Tails;
    TRec_IFC Rec_IFC;
    TRec_ATN Rec_ATN;
    TRec_NG Rec_NG;
    TRec_SASD Rec_SASD;
    TRec_E1sGeneral Rec_E1sGeneral;
    TRec_TieCable Rec_TieCable;
    TRec_MartisSubs Rec_MartisSubs;
    TRec_SimpleLabels Rec_SimpleLabels;
    TRec_PatchPanel Rec_PatchPanel;
    TRec_CableWrap Rec_CableWrap;

    // Where the dialogs make their pages; shows them in the preview window.
    TReport Report;

    // The job the runs are kept in (uMain.Job.cpp), and its pane beside the label types.
    jobs::TJobDocument Job;
    TJobPane* jobPane() const { return FJobPane; }
    // Where the job's recovery file is kept.
    static QString recoveryPath();
    // Offers to restore the job of a run that did not end properly; the window calls it at start.
    void offerRecovery();
    // Opens the run in its dialog with its values; OK replaces it.
    void editRun(int index);
    void previewRuns(const std::vector<int>& runs);
    // One medium at a time: each width of tape, the narrowest first, then the sheets, each
    // in the preview to print, the cassette change asked before each after the first.
    void printRuns(const std::vector<int>& runs);
    [[nodiscard]] QString openJobFile(const QString& path);
    // Asks about unsaved changes (Save / Discard / Cancel); false when the job stays open:
    // Cancel, or a save that failed or was cancelled.
    bool mayDropJob();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void buildNavigator();
    void bindActions();
    // Each label family binds (and enables) its own actions; uMain.Bind<Family>.cpp.
    void bindTapeActions();
    void bindFibreActions();
    void bindBlockActions();
    void bindFlagActions();
    void bindRackActions();
    void bindUpdateActions();
    void bindAboutActions();
    void bindImportActions();
    void bindJobActions();
    // Runs the label type's dialog on `rec`; after its OK, its run joins the job.
    template <class Rec>
    void runDialog(Rec& rec);
    void addRun(jobs::TJobRecord record);
    void addRuns(std::vector<jobs::TJobRecord> records);   // an import's runs, as one change
    bool saveJob(bool choosePath);
    void jobChanged();
    void updateRecentJobs();
    // Connects an action to its handler.
    template <class F>
    void bind(QAction* action, F handler);

    std::unique_ptr<Ui::Main> ui;
    TJobPane* FJobPane = nullptr;
    QMenu* FRecentJobs = nullptr;
    bool FRecoveryOffered = false;
};

template <class Rec>
void TMain::runDialog(Rec& rec)
{
    if (rundialogs::execute(Report, rec) == 1)   // QDialog::Accepted
        addRun(jobs::TJobRecord(rec));
}

template <class F>
void TMain::bind(QAction* action, F handler)
{
    connect(action, &QAction::triggered, this, handler);
}
