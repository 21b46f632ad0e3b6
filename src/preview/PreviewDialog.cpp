/*
 * Builds and runs the modal preview window, joining its page view, page list, toolbars, find bar
 * and status bar. FReport, the run being shown, is replaced in setReport alone, once while the
 * window is built and again when prepared output is opened. Page commands go through goToPage to
 * the view, and currentPageChanged then brings the list, the number box and the buttons into line.
 * The list's selection becomes FChosen, from which outputRun picks what printing and export
 * receive. FSettings keeps the folders and the PNG resolution, and is saved as soon as one of them
 * changes.
 */
#include "PreviewDialog.h"

#include "DriverChoices.h"
#include "FileChooser.h"
#include "Messages.h"
#include "PageChoice.h"
#include "PageListModel.h"
#include "PageView.h"
#include "PdfExport.h"
#include "PngExport.h"
#include "PreparedFile.h"
#include "PreviewLogic.h"
#include "ReportPrinter.h"

#include <QAction>
#include <QApplication>
#include <QScreen>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kPreparedFilter = QStringLiteral("Tagwright prepared output (*.tgp)");
const QString kPdfFilter = QStringLiteral("PDF document (*.pdf)");
const QString kPngFilter = QStringLiteral("PNG images (*.png)");

// The folder without the file name: "/home/u/Labels.pdf" gives "/home/u". A relative path is made
// absolute first, so the folder remembered does not depend on the working directory.
QString folderOf(const QString& path) { return QFileInfo(path).absolutePath(); }

} // namespace

// The order of the steps matters: the actions must exist before the status bar and the find bar
// borrow them, and setReport comes near the end because it writes to the list, the number box and
// the labels.
PreviewDialog::PreviewDialog(std::shared_ptr<const report::PreparedReport> report, QWidget* parent)
    : QDialog(parent)
    , FSettings(PreviewSettings::load())
{
    setObjectName(QStringLiteral("Preview"));
    setWindowTitle(tr("Preview"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setModal(true);
    // As large as it was made, on a screen that has the room (not at 200 % on a small one).
    const QSize room = (screen() ? screen() : QGuiApplication::primaryScreen())->availableGeometry().size() - QSize(24, 48);
    // boundedTo takes the smaller value for each side on its own: an available area of 960 × 540
    // leaves 936 × 492, while 1920 × 1040 keeps the full 1000 × 700.
    resize(QSize(1000, 700).boundedTo(room));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    FView = new PageView(this);
    FView->setObjectName(QStringLiteral("PageView"));
    FPageModel = new PageListModel(this);
    lb_Pages = new QListView(this);
    lb_Pages->setObjectName(QStringLiteral("lb_Pages"));
    lb_Pages->setAccessibleName(tr("Page list"));
    lb_Pages->setModel(FPageModel);
    lb_Pages->setUniformItemSizes(true);
    lb_Pages->setSpacing(2);
    // Click, Ctrl/Shift-click and Shift+arrows choose pages to print or export on their own;
    // paging through the run (PgDn, the page number, scrolling) leaves the choice as it is.
    lb_Pages->setSelectionMode(QAbstractItemView::ExtendedSelection);

    // Creates act_ChooseNone and act_FindNext too, which btn_ChooseNone and buildFindBar need
    // further down; called later, they would be given null actions.
    buildToolBar();
    // Close stands apart, so that it stays on screen when the commands do not fit the width.
    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    top->addWidget(FToolBar, 1);
    top->addWidget(FCloseBar);
    layout->addLayout(top);
    layout->addWidget(FNavigationBar);
    FFindBar = new QWidget(this);
    buildFindBar(FFindBar);
    layout->addWidget(FFindBar);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(lb_Pages);
    splitter->addWidget(FView);
    // Only the page view has a stretch factor, so a wider window gives its extra room to the pages
    // and the list keeps its width.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({180, 820});
    layout->addWidget(splitter, 1);

    auto* status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    lbl_Status = new QLabel(status);
    lbl_Status->setObjectName(QStringLiteral("lbl_Status"));
    lbl_PageSize = new QLabel(status);
    lbl_PageSize->setObjectName(QStringLiteral("lbl_PageSize"));
    lbl_PageSize->setAccessibleName(tr("Page size"));
    QFont bigger = lbl_PageSize->font();
    bigger.setBold(true);
    lbl_PageSize->setFont(bigger);
    lbl_PageSize->setContentsMargins(0, 0, 8, 0);
    // What the last export or print wrote or sent, until the next one.
    lbl_Done = new QLabel(status);
    lbl_Done->setObjectName(QStringLiteral("lbl_Done"));
    lbl_Done->setAccessibleName(tr("Last output"));
    lbl_Done->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // How many pages are chosen, so that a choice is never printed unnoticed.
    lbl_Chosen = new QLabel(status);
    lbl_Chosen->setObjectName(QStringLiteral("lbl_Chosen"));
    lbl_Chosen->setAccessibleName(tr("Chosen pages"));
    btn_ChooseNone = new QToolButton(status);
    btn_ChooseNone->setObjectName(QStringLiteral("btn_ChooseNone"));
    btn_ChooseNone->setDefaultAction(act_ChooseNone);
    btn_ChooseNone->setAccessibleName(act_ChooseNone->text());
    status->addWidget(lbl_Status);
    status->addWidget(lbl_Chosen);
    status->addWidget(btn_ChooseNone);
    // The stretch of 1 lets this label take the free width, as an export path can be long; the
    // page size is a permanent widget and stays at the right end.
    status->addWidget(lbl_Done, 1);
    status->addPermanentWidget(lbl_PageSize);
    layout->addWidget(status);

    connect(FView, &PageView::currentPageChanged, this, &PreviewDialog::currentPageChanged);
    connect(FView, &PageView::zoomChanged, this, &PreviewDialog::zoomChanged);
    // The sign of steps gives the direction and its size the number of steps. From 1.0, a value of
    // 2 passes 1.25 and ends at 1.5, and -1 ends at 0.75. The view's zoom is set once, after the
    // last step.
    connect(FView, &PageView::zoomStepRequested, this, [this](int steps) {
        double z = FView->zoom();
        for (int i = 0; i < std::abs(steps); ++i)
            z = steps > 0 ? preview::zoomIn(z) : preview::zoomOut(z);
        setZoom(z);
    });
    // A row made current by mouse or keyboard brings its page into view. The comparison leaves the
    // view alone when it already stands on that page, so a click there does not scroll it. The
    // index is invalid when the list has no current row.
    connect(lb_Pages->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& index) {
                if (index.isValid() && index.row() != FView->currentPage())
                    goToPage(index.row());
            });
    connect(lb_Pages->selectionModel(), &QItemSelectionModel::selectionChanged, this, &PreviewDialog::choiceChanged);
    lb_Pages->addAction(act_ChooseAll);
    lb_Pages->addAction(act_ChooseNone);
    // With this policy Qt builds the list's context menu from the actions added to the list, here
    // the two choice commands.
    lb_Pages->setContextMenuPolicy(Qt::ActionsContextMenu);

    // The preview always opens at 100 %: a label is first seen at its real size.
    FView->setZoom(1.0);
    // Called directly, so that the zoom box is filled in whether or not the view reported a
    // change.
    zoomChanged(FView->zoom());
    setReport(std::move(report));
    FView->setFocus();
}

// The widgets, the page model and the actions are children of the dialog or of its parts, so Qt
// deletes them with it. The report is shared and goes when its last holder lets go.
PreviewDialog::~PreviewDialog() = default;

// Makes one command: an action owned by the dialog, wired to its slot and placed on the bar. The
// object name is the member's name. With a null bar the action gets no button of its own.
QAction* PreviewDialog::addCommand(QToolBar* bar, const char* name, const QString& text, const QString& tip,
                                   void (PreviewDialog::*slot)())
{
    auto* action = new QAction(text, this);
    action->setObjectName(QLatin1String(name));
    action->setToolTip(tip);
    connect(action, &QAction::triggered, this, slot);
    if (!bar) {
        // A shortcut works only while its action belongs to a widget, so an action without a bar
        // is attached to the dialog itself.
        addAction(action);
        return action;
    }
    bar->addAction(action);
    // Screen readers name a button by its caption; "+" and "−" say too little.
    QString accessible = text;
    // Drops the ellipsis character, so "Print…" is read out as "Print".
    accessible.remove(QChar(0x2026));
    bar->widgetForAction(action)->setAccessibleName(accessible);
    return action;
}

void PreviewDialog::buildToolBar()
{
    FToolBar = new QToolBar(this);
    FToolBar->setObjectName(QStringLiteral("ToolBar"));
    FToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QToolBar* bar = FToolBar;

    act_Print = addCommand(bar, "act_Print", tr("Print…"), tr("Print the pages (Ctrl+P)"), &PreviewDialog::act_PrintExecute);
    act_Print->setShortcut(QKeySequence::Print);
    act_PageSetup = addCommand(bar, "act_PageSetup", tr("Page setup…"), tr("Printer page settings"),
                               &PreviewDialog::act_PageSetupExecute);
    bar->addSeparator();
    act_Open = addCommand(bar, "act_Open", tr("Open…"), tr("Open prepared output (Ctrl+O)"), &PreviewDialog::act_OpenExecute);
    act_Open->setShortcut(QKeySequence::Open);
    act_Save = addCommand(bar, "act_Save", tr("Save…"), tr("Save the prepared output (Ctrl+S)"), &PreviewDialog::act_SaveExecute);
    act_Save->setShortcut(QKeySequence::Save);
    bar->addSeparator();
    act_ExportPdf = addCommand(bar, "act_ExportPdf", tr("PDF…"), tr("Export to a PDF file"), &PreviewDialog::act_ExportPdfExecute);
    act_ExportPng = addCommand(bar, "act_ExportPng", tr("PNG…"), tr("Export one PNG file per page"), &PreviewDialog::act_ExportPngExecute);
    spin_PngDpi = new QSpinBox(this);
    spin_PngDpi->setObjectName(QStringLiteral("spin_PngDpi"));
    spin_PngDpi->setAccessibleName(tr("PNG resolution"));
    spin_PngDpi->setToolTip(tr("Resolution of exported PNG files"));
    spin_PngDpi->setRange(report::kMinPngDpi, report::kMaxPngDpi);
    spin_PngDpi->setSuffix(tr(" dpi"));
    // Set before the signal is connected, so that loading the stored resolution does not save the
    // settings again. A stored value outside the range is pulled to the nearest limit by the spin
    // box.
    spin_PngDpi->setValue(FSettings.pngDpi);
    connect(spin_PngDpi, &QSpinBox::valueChanged, this, [this](int dpi) {
        FSettings.pngDpi = dpi;
        FSettings.save();
    });
    bar->addWidget(spin_PngDpi);
    act_QuickExport = addCommand(bar, "act_QuickExport", tr("Quick PDF"),
                                 tr("Export to PDF in one step, into the last export folder"),
                                 &PreviewDialog::act_QuickExportExecute);
    bar->addSeparator();
    act_Find = addCommand(bar, "act_Find", tr("Find…"), tr("Find a text (Ctrl+F)"), &PreviewDialog::act_FindExecute);
    act_Find->setShortcut(QKeySequence::Find);
    // This command and the two choice commands have no toolbar button. They are reached by
    // shortcut, and through the find bar, the list's context menu or the status bar.
    act_FindNext = addCommand(nullptr, "act_FindNext", tr("Find next"), tr("Find the next occurrence (F3)"),
                              &PreviewDialog::act_FindNextExecute);
    act_FindNext->setShortcut(QKeySequence::FindNext);
    act_ChooseAll = addCommand(nullptr, "act_ChooseAll", tr("Choose all"), tr("Choose every page (Ctrl+A)"),
                               &PreviewDialog::act_ChooseAllExecute);
    act_ChooseAll->setShortcut(QKeySequence::SelectAll);
    act_ChooseNone = addCommand(nullptr, "act_ChooseNone", tr("Choose none"),
                                tr("Choose no page: print and export the whole run (Ctrl+Shift+A)"),
                                &PreviewDialog::act_ChooseNoneExecute);
    act_ChooseNone->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A));
    FCloseBar = new QToolBar(this);
    FCloseBar->setObjectName(QStringLiteral("CloseBar"));
    FCloseBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Has no shortcut of its own: QDialog already answers Esc with reject, the same slot this
    // button calls.
    addCommand(FCloseBar, "act_Close", tr("Close"), tr("Close the preview (Esc)"), &PreviewDialog::reject);

    FNavigationBar = new QToolBar(this);
    FNavigationBar->setObjectName(QStringLiteral("NavigationBar"));
    FNavigationBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar = FNavigationBar;
    act_First = addCommand(bar, "act_First", tr("First"), tr("First page (Home)"), &PreviewDialog::act_FirstExecute);
    act_First->setShortcut(Qt::Key_Home);
    act_Prior = addCommand(bar, "act_Prior", tr("Previous"), tr("Previous page (Page Up)"), &PreviewDialog::act_PriorExecute);
    act_Prior->setShortcut(Qt::Key_PageUp);
    spin_Page = new QSpinBox(this);
    spin_Page->setObjectName(QStringLiteral("spin_Page"));
    spin_Page->setAccessibleName(tr("Page"));
    // Without this, typing "12" would report 1 first and jump to page 1 on the way. Now the number
    // counts once Enter is pressed or the box loses focus.
    spin_Page->setKeyboardTracking(false);
    // The box counts pages from 1, the view from 0.
    connect(spin_Page, &QSpinBox::valueChanged, this, [this](int page) { goToPage(page - 1); });
    bar->addWidget(spin_Page);
    lbl_PageCount = new QLabel(this);
    lbl_PageCount->setObjectName(QStringLiteral("lbl_PageCount"));
    bar->addWidget(lbl_PageCount);
    act_Next = addCommand(bar, "act_Next", tr("Next"), tr("Next page (Page Down)"), &PreviewDialog::act_NextExecute);
    act_Next->setShortcut(Qt::Key_PageDown);
    act_Last = addCommand(bar, "act_Last", tr("Last"), tr("Last page (End)"), &PreviewDialog::act_LastExecute);
    act_Last->setShortcut(Qt::Key_End);
    bar->addSeparator();

    act_ZoomOut = addCommand(bar, "act_ZoomOut", tr("Zoom out"), tr("Zoom out (-)"), &PreviewDialog::act_ZoomOutExecute);
    // A text-only toolbar button shows the icon text, so the button is a bare sign, while the
    // accessible name set in addCommand stays "Zoom out".
    act_ZoomOut->setIconText(tr("−"));
    act_ZoomOut->setShortcuts({QKeySequence(Qt::Key_Minus), QKeySequence::ZoomOut});
    cb_Zoom = new QComboBox(this);
    cb_Zoom->setObjectName(QStringLiteral("cb_Zoom"));
    cb_Zoom->setAccessibleName(tr("Zoom"));
    cb_Zoom->setEditable(true);
    cb_Zoom->setInsertPolicy(QComboBox::NoInsert);
    // Each entry carries its factor as item data, 150 % as 1.5, so that picking it needs no
    // parsing of the text.
    for (int percent : {25, 50, 75, 100, 150, 200, 300, 400, 800})
        cb_Zoom->addItem(QStringLiteral("%1 %").arg(percent), percent / 100.0);
    // activated is sent for a pick by the user, even of the entry that is already current, and not
    // when code changes the text. So zoomChanged can write to the box without setting off another
    // zoom.
    connect(cb_Zoom, &QComboBox::activated, this, [this](int index) {
        setZoom(cb_Zoom->itemData(index).toDouble());
    });
    connect(cb_Zoom->lineEdit(), &QLineEdit::returnPressed, this, &PreviewDialog::zoomTyped);
    bar->addWidget(cb_Zoom);
    act_ZoomIn = addCommand(bar, "act_ZoomIn", tr("Zoom in"), tr("Zoom in (+)"), &PreviewDialog::act_ZoomInExecute);
    act_ZoomIn->setIconText(tr("+"));
    // The plain equals key is accepted as well, because on many keyboards "+" is the shifted "=".
    act_ZoomIn->setShortcuts({QKeySequence(Qt::Key_Plus), QKeySequence(Qt::Key_Equal), QKeySequence::ZoomIn});
    act_ZoomActual = addCommand(bar, "act_ZoomActual", tr("100 %"), tr("Real size"), &PreviewDialog::act_ZoomActualExecute);
    act_ZoomPageWidth = addCommand(bar, "act_ZoomPageWidth", tr("Page width"), tr("Fit the page's width"),
                                   &PreviewDialog::act_ZoomPageWidthExecute);
    act_ZoomWholePage = addCommand(bar, "act_ZoomWholePage", tr("Whole page"), tr("Fit the whole page"),
                                   &PreviewDialog::act_ZoomWholePageExecute);
}

// Fills the bar and leaves it hidden until act_FindExecute shows it. Enter in the field, the
// button and F3 all end in act_FindNextExecute.
void PreviewDialog::buildFindBar(QWidget* host)
{
    host->setObjectName(QStringLiteral("FindBar"));
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(6, 3, 6, 3);
    auto* label = new QLabel(tr("&Find:"), host);
    edt_Find = new QLineEdit(host);
    edt_Find->setObjectName(QStringLiteral("edt_Find"));
    edt_Find->setAccessibleName(tr("Find:"));
    edt_Find->setClearButtonEnabled(true);
    label->setBuddy(edt_Find);
    btn_FindNext = new QToolButton(host);
    btn_FindNext->setObjectName(QStringLiteral("btn_FindNext"));
    // The button takes its caption, tooltip and enabled state from the action, so updateCommands
    // disables it together with F3 when there are no pages.
    btn_FindNext->setDefaultAction(act_FindNext);
    btn_FindNext->setAccessibleName(act_FindNext->text());
    lbl_FindResult = new QLabel(host);
    lbl_FindResult->setObjectName(QStringLiteral("lbl_FindResult"));
    row->addWidget(label);
    row->addWidget(edt_Find, 1);
    row->addWidget(btn_FindNext);
    row->addWidget(lbl_FindResult, 1);
    connect(edt_Find, &QLineEdit::returnPressed, this, &PreviewDialog::act_FindNextExecute);
    connect(edt_Find, &QLineEdit::textEdited, this, &PreviewDialog::findTextEdited);
    host->hide();
}

// Returns only when the dialog is closed. The dialog lives on the stack and holds its own share of
// the report, so the run stays alive for as long as it is shown.
void PreviewDialog::showModal(const std::shared_ptr<const report::PreparedReport>& report)
{
    PreviewDialog dialog(report, QApplication::activeWindow());
    dialog.setWindowState(dialog.windowState() | Qt::WindowMaximized);
    dialog.exec();
}

// Takes a new run, which may be null, and resets what belonged to the old one. FReport is replaced
// before the view and the model, so that a signal raised while they change finds the new pages.
void PreviewDialog::setReport(std::shared_ptr<const report::PreparedReport> report)
{
    FReport = std::move(report);
    FLastHit = {};
    FView->setReport(FReport);
    FPageModel->setReport(FReport);
    const int pages = FView->pageCount();
    {
        // A new range can force the value to change, and that signal would scroll the view. With
        // page 9 shown, a run of 3 pages would push the box to 3 and send the view there.
        const QSignalBlocker block(spin_Page);
        spin_Page->setRange(pages > 0 ? 1 : 0, std::max(pages, 0));
    }
    lbl_PageCount->setText(tr(" of %1 ").arg(pages));
    // Runs before currentPageChanged: it enables the navigation as a whole, and currentPageChanged
    // then disables the buttons that lead nowhere from the current page.
    updateCommands();
    currentPageChanged(FView->currentPage());
    choiceChanged();   // a new report starts with nothing chosen
}

// Switches the commands that need at least one page. Opening a file and page setup stay available
// without any, and act_ChooseNone is left out because choiceChanged sets it by the selection.
void PreviewDialog::updateCommands()
{
    const bool any = FView->pageCount() > 0;
    for (QAction* a : {act_Print, act_Save, act_ExportPdf, act_ExportPng, act_QuickExport, act_First, act_Prior,
                       act_Next, act_Last, act_Find, act_FindNext, act_ChooseAll})
        a->setEnabled(any);
    spin_Page->setEnabled(any);
}

// Brings the number box, the list, the labels and the navigation buttons into line with the view's
// page. The index counts from 0; one outside the run, such as -1 when it is empty, leaves only "No
// pages".
void PreviewDialog::currentPageChanged(int index)
{
    const int pages = FView->pageCount();
    if (index < 0 || index >= pages) {
        lbl_PageSize->setText(tr("No pages"));
        lbl_Status->clear();
        return;
    }
    {
        // The page comes from the view, so the box must not answer by sending the view to it: that
        // would pull the page into place while the user is still scrolling.
        const QSignalBlocker block(spin_Page);
        spin_Page->setValue(index + 1);
    }
    const QModelIndex row = FPageModel->index(index);
    if (lb_Pages->currentIndex() != row) {
        // The list follows without choosing: what is chosen changes only by the user's hand.
        const QSignalBlocker block(lb_Pages->selectionModel());
        lb_Pages->selectionModel()->setCurrentIndex(row, QItemSelectionModel::NoUpdate);
        lb_Pages->scrollTo(row);
        // The blocked selection model does not tell the list that its current row moved, so the
        // scrolling above and this repaint are asked for by hand.
        lb_Pages->viewport()->update();
    }
    lbl_PageSize->setText(tr("Page size: %1").arg(preview::pageSizeText(FReport->pages[std::size_t(index)])));
    lbl_Status->setText(tr("Page %1 of %2").arg(index + 1).arg(pages));
    // On the first of 3 pages, First and Previous are off and Next and Last are on; a run of one
    // page has all four off.
    act_First->setEnabled(index > 0);
    act_Prior->setEnabled(index > 0);
    act_Next->setEnabled(index + 1 < pages);
    act_Last->setEnabled(index + 1 < pages);
}

// Only asks the view to scroll. The number box, the list and the buttons follow in
// currentPageChanged, when the view reports its new page.
void PreviewDialog::goToPage(int index)
{
    if (FView->pageCount() == 0)
        return;
    FView->scrollToPage(index);
}

void PreviewDialog::setZoom(double zoom)
{
    FView->setZoom(zoom);
    // Reads the zoom back from the view and rewrites the box even if nothing changed, so that
    // "100" typed at 100 % still turns into "100 %".
    zoomChanged(FView->zoom());
}

void PreviewDialog::zoomChanged(double zoom)
{
    cb_Zoom->setEditText(preview::zoomText(zoom));
}

// parseZoom gives 0 for text that is no number or lies out of range. The view then keeps its zoom,
// and the box goes back to showing it.
void PreviewDialog::zoomTyped()
{
    const double zoom = preview::parseZoom(cb_Zoom->currentText());
    if (zoom > 0)
        setZoom(zoom);
    else
        cb_Zoom->setEditText(preview::zoomText(FView->zoom()));
}

// Exports and prepared files each remember a folder of their own, so saving a PDF does not move
// the place where the open and save dialogs start.
QString PreviewDialog::exportFolder() const
{
    return FSettings.exportFolder.isEmpty() ? PreviewSettings::defaultFolder() : FSettings.exportFolder;
}

QString PreviewDialog::fileFolder() const
{
    return FSettings.fileFolder.isEmpty() ? PreviewSettings::defaultFolder() : FSettings.fileFolder;
}

std::shared_ptr<const report::PreparedReport> PreviewDialog::outputRun() const
{
    return preview::chosenRun(FReport, FChosen);
}

// Works out FChosen from the list's selection, then rewrites whatever tells the user what print
// and export will take. Runs on each selection change and at the end of setReport.
void PreviewDialog::choiceChanged()
{
    std::vector<std::pair<int, int>> rows;
    // The selection comes as ranges with both ends included, in no promised order: rows 2 to 4 and
    // row 7 give (2, 4) and (7, 7).
    for (const QItemSelectionRange& range : lb_Pages->selectionModel()->selection())
        rows.emplace_back(range.top(), range.bottom());
    FChosen = FReport ? preview::chosenPages(rows, int(FReport->pages.size())) : std::vector<int>{};
    const bool chosen = !FChosen.empty();
    const QString caption = FReport ? preview::printCaption(*FReport, FChosen) : tr("Print…");
    act_Print->setText(caption);
    act_Print->setToolTip(chosen ? tr("Print only the chosen pages (Ctrl+P)") : tr("Print the pages (Ctrl+P)"));
    // The accessible name was set explicitly in addCommand and does not follow the action's text,
    // so it has to be renewed with the caption.
    if (QWidget* button = FToolBar->widgetForAction(act_Print)) {
        QString accessible = caption;
        button->setAccessibleName(accessible.remove(QChar(0x2026)));
    }
    act_ExportPdf->setToolTip(chosen ? tr("Export the chosen pages to a PDF file") : tr("Export to a PDF file"));
    act_ExportPng->setToolTip(chosen ? tr("Export one PNG file per chosen page") : tr("Export one PNG file per page"));
    act_QuickExport->setToolTip(chosen ? tr("Export the chosen pages to PDF in one step, into the last export folder")
                                       : tr("Export to PDF in one step, into the last export folder"));
    const QString text = FReport ? preview::choiceText(*FReport, FChosen) : QString();
    lbl_Chosen->setText(text);
    lbl_Chosen->setAccessibleDescription(text);
    lbl_Chosen->setVisible(chosen);
    act_ChooseNone->setEnabled(chosen);
    btn_ChooseNone->setVisible(chosen);
}

void PreviewDialog::act_ChooseAllExecute()
{
    if (FView->pageCount() > 0)
        lb_Pages->selectAll();
}

void PreviewDialog::act_ChooseNoneExecute()
{
    // Clears the choice but not the current row, so the page shown stays where it is; the
    // selection signal then leads to choiceChanged.
    lb_Pages->clearSelection();
}

// The run is fetched once, so the pages printed and the message afterwards speak of the same
// choice. When printWithDialog returns false, the last message in the status bar stays.
void PreviewDialog::act_PrintExecute()
{
    const std::shared_ptr<const report::PreparedReport> run = outputRun();
    if (!run || run->pages.empty())
        return;
    if (!printing::printWithDialog(this, *run))
        return;
    const QString printer = printing::rememberedPrinter();
    // Compares the pointers, not the pages: the same object as FReport means that the whole run
    // was sent.
    if (run == FReport)
        showDone(tr("Sent to the printer \"%1\".").arg(printer));
    else
        showDone(tr("Sent to the printer \"%1\" (chosen pages only).").arg(printer));
}

void PreviewDialog::act_PageSetupExecute()
{
    printing::pageSetup(this);
}

void PreviewDialog::act_OpenExecute()
{
    const QString path = FileChooser::GetOpenFileName(this, tr("Open prepared output"), fileFolder(), kPreparedFilter);
    if (path.isEmpty())
        return;
    // Remembered before the file is read, so after a file that cannot be opened the next dialog
    // still starts in its folder.
    FSettings.fileFolder = folderOf(path);
    FSettings.save();
    const report::PreparedFileResult result = report::openPreparedFile(path);
    if (!result.ok()) {
        // The run shown so far, its title and its choice stay as they are, because setReport is
        // not reached.
        Messages::ShowError(result.message, this);
        return;
    }
    setReport(result.report);
    setWindowTitle(tr("Preview - %1").arg(QFileInfo(path).fileName()));
}

void PreviewDialog::act_SaveExecute()
{
    if (!FReport || FReport->pages.empty())
        return;
    QString path = FileChooser::GetSaveFileName(this, tr("Save prepared output"),
                                                QDir(fileFolder()).filePath(QStringLiteral("Labels.tgp")),
                                                kPreparedFilter);
    if (path.isEmpty())
        return;
    path = preview::withSuffix(path, QLatin1String(report::kPreparedFileSuffix));
    FSettings.fileFolder = folderOf(path);
    FSettings.save();
    // Writes FReport itself and not outputRun, so a choice in the list has no effect on the saved
    // file.
    if (const QString error = report::savePreparedFile(*FReport, path); !error.isEmpty()) {
        Messages::ShowError(error, this);
        return;
    }
    showDone(pagesWritten(int(FReport->pages.size()), path));
}

void PreviewDialog::act_ExportPdfExecute()
{
    if (!FReport || FReport->pages.empty())
        return;
    QString path = FileChooser::GetSaveFileName(this, tr("Export to PDF"),
                                                QDir(exportFolder()).filePath(QStringLiteral("Labels.pdf")), kPdfFilter);
    if (path.isEmpty())
        return;
    // Done before the path is used any further, so that the file written and the path in the
    // message agree: "Labels" becomes "Labels.pdf".
    path = preview::withSuffix(path, QStringLiteral("pdf"));
    FSettings.exportFolder = folderOf(path);
    FSettings.save();
    const std::shared_ptr<const report::PreparedReport> run = outputRun();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString error = report::exportPdf(*run, path);
    // Override cursors are stacked, so each one set needs one restore. It comes before the error
    // check, so that the message box does not open under the wait cursor.
    QApplication::restoreOverrideCursor();
    if (!error.isEmpty()) {
        Messages::ShowError(error, this);
        return;
    }
    showDone(pagesWritten(int(run->pages.size()), path));
}

void PreviewDialog::act_ExportPngExecute()
{
    if (!FReport || FReport->pages.empty())
        return;
    QString path = FileChooser::GetSaveFileName(this, tr("Export to PNG"),
                                                QDir(exportFolder()).filePath(QStringLiteral("Labels.png")), kPngFilter);
    if (path.isEmpty())
        return;
    path = preview::withSuffix(path, QStringLiteral("png"));
    FSettings.exportFolder = folderOf(path);
    FSettings.save();
    const std::shared_ptr<const report::PreparedReport> run = outputRun();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString error = report::exportPng(*run, path, spin_PngDpi->value());
    QApplication::restoreOverrideCursor();
    if (!error.isEmpty()) {
        Messages::ShowError(error, this);
        return;
    }
    // The names are worked out from the same path and page count that the export was given. The
    // message shows the first with its folder and the last by file name only.
    const QStringList names = report::pngFileNames(path, int(run->pages.size()));
    showDone(names.size() == 1 ? tr("Written: %1").arg(QDir::toNativeSeparators(names.front()))
                               : tr("Written: %1 PNG files, %2 to %3")
                                     .arg(names.size())
                                     .arg(QDir::toNativeSeparators(names.front()), QFileInfo(names.back()).fileName()));
}

void PreviewDialog::act_QuickExportExecute()
{
    if (!FReport || FReport->pages.empty())
        return;
    // Asks for no file name: the path is built from the export folder and the current time, and
    // the message box at the end tells where the file went.
    const QString path = preview::quickExportPath(exportFolder(), QDateTime::currentDateTime());
    const std::shared_ptr<const report::PreparedReport> run = outputRun();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString error = report::exportPdf(*run, path);
    QApplication::restoreOverrideCursor();
    if (!error.isEmpty()) {
        Messages::ShowError(error, this);
        return;
    }
    showDone(pagesWritten(int(run->pages.size()), path));
    Messages::ShowMessage(tr("The labels were exported to \"%1\".").arg(QDir::toNativeSeparators(path)), this);
}

QString PreviewDialog::pagesWritten(int pages, const QString& path)
{
    // The path goes in last, so a "%" sequence in a folder name is not taken for a placeholder.
    // For 3 pages, "Written: %1 (%2 pages)" first becomes "Written: %1 (3 pages)", with %1 put
    // back as itself, and then receives the path.
    return (pages == 1 ? tr("Written: %1 (1 page)") : tr("Written: %1 (%2 pages)").arg(QStringLiteral("%1"), QString::number(pages)))
        .arg(QDir::toNativeSeparators(path));
}

void PreviewDialog::showDone(const QString& text)
{
    lbl_Done->setText(text);
    // The label has a fixed accessible name, so the text itself is passed on as the description.
    lbl_Done->setAccessibleDescription(text);
}

void PreviewDialog::act_FirstExecute() { goToPage(0); }
void PreviewDialog::act_PriorExecute() { goToPage(FView->currentPage() - 1); }
void PreviewDialog::act_NextExecute() { goToPage(FView->currentPage() + 1); }
void PreviewDialog::act_LastExecute() { goToPage(FView->pageCount() - 1); }

void PreviewDialog::act_ZoomInExecute() { setZoom(preview::zoomIn(FView->zoom())); }
void PreviewDialog::act_ZoomOutExecute() { setZoom(preview::zoomOut(FView->zoom())); }
void PreviewDialog::act_ZoomActualExecute() { setZoom(1.0); }

void PreviewDialog::act_ZoomPageWidthExecute()
{
    // The widest label fits, wherever it stands in the run, not only the current one.
    if (FView->currentPage() < 0)
        return;
    double widest = 0;
    for (std::size_t i = 0; i < FReport->pages.size(); ++i)
        widest = std::max(widest, FReport->pages.widthUnits(i));
    // Width alone decides: with a widest page of 400 units and room for 800 pixels the zoom is
    // 2.0, even if the pages are then taller than the view.
    setZoom(preview::zoomToFit(widest, FView->pageRoom().width()));
}

void PreviewDialog::act_ZoomWholePageExecute()
{
    const int page = FView->currentPage();
    if (page < 0)
        return;
    const report::PreparedPage p = FReport->pages[std::size_t(page)];
    const QSize room = FView->pageRoom();
    // The side that runs out of room first decides. A page of 400 × 200 units in 800 × 600 pixels
    // allows 2.0 across and 3.0 down, so 2.0 is used.
    setZoom(std::min(preview::zoomToFit(p.widthUnits(), room.width()),
                     preview::zoomToFit(p.heightUnits(), room.height())));
}

void PreviewDialog::act_FindExecute()
{
    FFindBar->show();
    edt_Find->setFocus(Qt::ShortcutFocusReason);
    // The old text is selected, so that typing replaces it and Enter searches for it again.
    edt_Find->selectAll();
}

// A hit belongs to the text it was found with. Once that is edited, the next search starts at the
// current page again and not behind the old hit.
void PreviewDialog::findTextEdited()
{
    FLastHit = {};
    lbl_FindResult->clear();
    FView->setHighlight(-1, {});
}

void PreviewDialog::act_FindNextExecute()
{
    const QString needle = edt_Find->text();
    if (needle.isEmpty()) {
        act_FindExecute();
        return;
    }
    if (!FReport)
        return;
    // Goes on behind the last hit, or starts at the top of the current page if there is none; max
    // turns the -1 of an empty view into 0.
    const report::TextPosition from = FLastHit.valid()
                                          ? report::positionAfter(FLastHit)
                                          : report::TextPosition{std::max(0, FView->currentPage()), 0, 0};
    const report::TextHit hit = report::findText(*FReport, needle, from);
    if (!hit.valid()) {
        FLastHit = {};
        FView->setHighlight(-1, {});
        lbl_FindResult->setText(tr("\"%1\" was not found.").arg(needle));
        return;
    }
    // The search has come round when the new hit does not lie behind the last one, compared by
    // page, then box, then start. Equal counts too: a text that occurs once is found in the same
    // place again.
    const bool wrapped = FLastHit.valid() && (hit.page < FLastHit.page
                                              || (hit.page == FLastHit.page && hit.box < FLastHit.box)
                                              || (hit.page == FLastHit.page && hit.box == FLastHit.box
                                                  && hit.start <= FLastHit.start));
    FLastHit = hit;
    FView->setHighlight(hit.page, report::hitRects(FReport->pages[std::size_t(hit.page)], hit));
    lbl_FindResult->setText(wrapped ? tr("Found on page %1 (from the start again).").arg(hit.page + 1)
                                    : tr("Found on page %1.").arg(hit.page + 1));
}
