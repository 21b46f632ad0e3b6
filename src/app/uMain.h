#pragma once

#include "Labels.Types.h"
#include "uReport.h"

#include <QAction>
#include <QMainWindow>

#include <memory>

class QAction;
class QToolBox;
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

protected:
    void showEvent(QShowEvent* event) override;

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
    // Connects an action to its handler.
    template <class F>
    void bind(QAction* action, F handler);

    std::unique_ptr<Ui::Main> ui;
};

template <class F>
void TMain::bind(QAction* action, F handler)
{
    connect(action, &QAction::triggered, this, handler);
}
