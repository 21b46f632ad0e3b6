#pragma once

#include "PreparedReport.h"
#include "PreviewSettings.h"
#include "TextFind.h"

#include <QDialog>

#include <memory>
#include <vector>

class PageListModel;
class PageView;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QSpinBox;
class QToolBar;
class QToolButton;
class QWidget;

// The modal preview of a prepared report: pages with a page list beside them, navigation,
// zoom, find, print, export, and saving and opening of prepared output. Pages chosen in the
// list are what printing and export take (a damaged label reprinted); saving keeps the run whole.
class PreviewDialog : public QDialog {
    Q_OBJECT
public:
    explicit PreviewDialog(std::shared_ptr<const report::PreparedReport> report,
                           QWidget* parent = nullptr);
    ~PreviewDialog() override;

    // Opens the preview modally and maximised; the handler the program installs.
    static void showModal(const std::shared_ptr<const report::PreparedReport>& report);

    const std::shared_ptr<const report::PreparedReport>& shownReport() const { return FReport; }
    PageView* pageView() const { return FView; }
    const PreviewSettings& settings() const { return FSettings; }

    // The commands behind the toolbar and the shortcuts.
    void act_PrintExecute();
    void act_PageSetupExecute();
    void act_OpenExecute();
    void act_SaveExecute();
    void act_ExportPdfExecute();
    void act_ExportPngExecute();
    void act_QuickExportExecute();
    void act_FirstExecute();
    void act_PriorExecute();
    void act_NextExecute();
    void act_LastExecute();
    void act_ZoomInExecute();
    void act_ZoomOutExecute();
    void act_ZoomActualExecute();
    void act_ZoomPageWidthExecute();
    void act_ZoomWholePageExecute();
    void act_FindExecute();
    void act_FindNextExecute();
    void act_ChooseAllExecute();
    void act_ChooseNoneExecute();

    // The pages chosen in the page list, ascending; empty when the whole run is meant.
    const std::vector<int>& chosenPages() const { return FChosen; }

private:
    // "Written: /home/u/Labels.pdf (3 pages)"
    static QString pagesWritten(int pages, const QString& path);
    // The status bar's line of what the last export or print did.
    void showDone(const QString& text);
    QAction* addCommand(QToolBar* bar, const char* name, const QString& text, const QString& tip,
                        void (PreviewDialog::*slot)());
    void buildToolBar();
    void buildFindBar(QWidget* host);
    void setReport(std::shared_ptr<const report::PreparedReport> report);
    void goToPage(int index);
    void setZoom(double zoom);
    void currentPageChanged(int index);
    void zoomChanged(double zoom);
    void zoomTyped();
    void findTextEdited();
    void updateCommands();
    void choiceChanged();
    // What printing and export take: the chosen pages, or the whole run.
    std::shared_ptr<const report::PreparedReport> outputRun() const;
    QString exportFolder() const;
    QString fileFolder() const;

    std::shared_ptr<const report::PreparedReport> FReport;
    PreviewSettings FSettings;
    report::TextHit FLastHit;
    std::vector<int> FChosen;
    PageView* FView = nullptr;
    PageListModel* FPageModel = nullptr;
    QListView* lb_Pages = nullptr;
    QToolBar* FCloseBar = nullptr;
    QToolBar* FToolBar = nullptr;      // print, files, export, find
    QToolBar* FNavigationBar = nullptr;   // pages and zoom
    QSpinBox* spin_Page = nullptr;
    QLabel* lbl_PageCount = nullptr;
    QComboBox* cb_Zoom = nullptr;
    QSpinBox* spin_PngDpi = nullptr;
    QLabel* lbl_PageSize = nullptr;
    QLabel* lbl_Status = nullptr;
    QWidget* FFindBar = nullptr;
    QLineEdit* edt_Find = nullptr;
    QToolButton* btn_FindNext = nullptr;
    QLabel* lbl_FindResult = nullptr;
    QLabel* lbl_Done = nullptr;
    QLabel* lbl_Chosen = nullptr;
    QToolButton* btn_ChooseNone = nullptr;
    QAction* act_Print = nullptr;
    QAction* act_PageSetup = nullptr;
    QAction* act_Open = nullptr;
    QAction* act_Save = nullptr;
    QAction* act_ExportPdf = nullptr;
    QAction* act_ExportPng = nullptr;
    QAction* act_QuickExport = nullptr;
    QAction* act_First = nullptr;
    QAction* act_Prior = nullptr;
    QAction* act_Next = nullptr;
    QAction* act_Last = nullptr;
    QAction* act_ZoomIn = nullptr;
    QAction* act_ZoomOut = nullptr;
    QAction* act_ZoomActual = nullptr;
    QAction* act_ZoomPageWidth = nullptr;
    QAction* act_ZoomWholePage = nullptr;
    QAction* act_Find = nullptr;
    QAction* act_FindNext = nullptr;
    QAction* act_ChooseAll = nullptr;
    QAction* act_ChooseNone = nullptr;
};
