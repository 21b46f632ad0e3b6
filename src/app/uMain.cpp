/*
 * Builds the launcher window: a table of page titles and action names becomes a tool box of
 * buttons, and each button fronts a QAction that carries its text, enabled state and handler. The
 * constructor's order matters, because setupUi creates the form's widgets and actions,
 * buildNavigator finds those actions by object name, and bindActions connects them. The records
 * then get their defaults, and runDialog later hands them by reference to the dialogs. Showing the
 * window sets its title and, the first time, queues the offer to restore a job.
 */
#include "uMain.h"

#include "uImport_Schedule.h"

#include "ui_uMain.h"

#include "PreviewDialog.h"
#include "VersionInfo.h"

#include <QAbstractButton>
#include <QScrollArea>
#include <QToolBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <initializer_list>

namespace {

struct NavigatorPage {
    const char* title;
    bool whiteHeader;
    std::initializer_list<const char*> actions;
};

// The action strings are object names looked up at run time, so renaming an action in the form
// means changing it here too; the compiler will not notice a mismatch.
const NavigatorPage kPages[] = {
    {"Fiber Labels (Brother)", true, {"act_3mDrawer", "act_Tails", "act_IfcCable"}},
    {"System Labels (Brother)", false, {"act_ATNShelf", "act_NGShelf", "act_SASD"}},
    {"Block Labels (Krone, Quante)", false, {"act_General_2Mbps", "act_TieCable", "act_MartisSubs"}},
    {"Misc", true, {"act_CableFlags", "act_SimpleLabels", "act_PatchPanel", "act_CableWrap"}},
};

} // namespace

TMain::TMain(QWidget* parent)
    : QMainWindow(parent)
    , Report(&PreviewDialog::showModal)
    , ui(std::make_unique<Ui::Main>())
{
    ui->setupUi(this);
    buildNavigator();
    bindActions();
    FormCreate();
}

// A window that ends in order leaves no recovery file: only a crash or a kill does.
TMain::~TMain()
{
    // Members are destroyed after this body, so Report and Job are both still alive for these
    // calls.
    TImport_Schedule::setMadeFor(Report, {});
    Job.dropRecovery();
}

QToolBox* TMain::OutlookBar() const
{
    return ui->OutlookBar;
}

// Searches all of the window's descendants by object name; null when no action has that name.
QAction* TMain::action(const char* name) const
{
    return findChild<QAction*>(QString::fromLatin1(name));
}

void TMain::buildNavigator()
{
    // Index 0 is removed each time because the remaining pages move down. removeItem takes a page
    // out of the bar without deleting its widget.
    while (ui->OutlookBar->count() > 0)
        ui->OutlookBar->removeItem(0);
    for (const NavigatorPage& page : kPages) {
        auto* container = new QWidget(ui->OutlookBar);
        auto* layout = new QVBoxLayout(container);
        layout->setContentsMargins(6, 6, 6, 6);
        layout->setSpacing(6);
        for (const char* name : page.actions) {
            auto* button = new QToolButton(container);
            // Swaps the four-character "act_" prefix for "btn_": act_TieCable gives btn_TieCable.
            button->setObjectName(QLatin1String("btn_") + QLatin1String(name).mid(4));
            // Must come before the settings below: it copies the action's checkable state, among
            // others, onto the button, and setCheckable(false) then overrides it.
            button->setDefaultAction(action(name));
            button->setToolButtonStyle(Qt::ToolButtonTextOnly);
            button->setCheckable(false);
            button->setAutoRaise(true);
            button->setMinimumHeight(40);
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            QFont font = button->font();
            // Scales the current font instead of fixing a size: 10 points become 11.5.
            font.setPointSizeF(font.pointSizeF() * 1.15);
            button->setFont(font);
            layout->addWidget(button);
        }
        // The stretch takes the spare height, so the buttons stay together at the top of the page.
        layout->addStretch(1);
        // addItem creates the page's header button and scroll area, so the searches further down
        // must run after this loop.
        ui->OutlookBar->addItem(container, QString::fromUtf8(page.title));
    }
    // The headers of the first and the last page are drawn in white (on a dark header, so
    // that they read in the light style too); the other two keep the bar's font.
    ui->OutlookBar->setStyleSheet(QStringLiteral(
        "QToolBox::tab { padding-left: 6px; background: palette(button);"
        " color: palette(button-text); border: 1px solid palette(mid); }"
        "QToolBox::tab:first, QToolBox::tab:last { background: #2f4f75; color: white; font-weight: bold; }"));
    // The page headers are 36 pixels high.
    for (QAbstractButton* header : ui->OutlookBar->findChildren<QAbstractButton*>(
             QStringLiteral("qt_toolbox_toolboxbutton"), Qt::FindDirectChildrenOnly))
        header->setMinimumHeight(36);
    // Pages scroll vertically only: the buttons take the bar's width.
    for (QScrollArea* area : ui->OutlookBar->findChildren<QScrollArea*>()) {
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        area->setWidgetResizable(true);
        area->setFrameShape(QFrame::NoFrame);
    }
    ui->OutlookBar->setCurrentIndex(0);
}

void TMain::bindActions()
{
    // Goes through close(), so closeEvent can still refuse, just as with the title bar's button.
    connect(ui->act_Exit, &QAction::triggered, this, &QWidget::close);
    bindTapeActions();
    bindFibreActions();
    bindBlockActions();
    bindFlagActions();
    bindRackActions();
    bindUpdateActions();
    bindAboutActions();
    bindJobActions();
    bindImportActions();
}

// Meant for construction only: a later call would overwrite what the dialogs have left in the
// records.
void TMain::FormCreate()
{
    setDefaults(Rec_3MDrawer);
    setDefaults(Rec_Tails);
    setDefaults(Rec_IFC);
    setDefaults(Rec_ATN);
    setDefaults(Rec_NG);
    setDefaults(Rec_SASD);
    setDefaults(Rec_E1sGeneral);
    setDefaults(Rec_TieCable);
    setDefaults(Rec_MartisSubs);
    setDefaults(Rec_SimpleLabels);
    setDefaults(Rec_PatchPanel);
    setDefaults(Rec_CableWrap);
}

void TMain::FormShow()
{
    // Major 2, minor 1 and revision 0 give "Tagwright v2.1.0".
    const TVersRec v = version::GetVersionRec();
    setWindowTitle(QStringLiteral("Tagwright v%1.%2.%3").arg(v.Major).arg(v.Minor).arg(v.Revision));
}

void TMain::showEvent(QShowEvent* event)
{
    FormShow();
    // A window can be shown more than once, so the flag limits the offer to the first time.
    if (!FRecoveryOffered) {
        FRecoveryOffered = true;
        // Queued so that the offer runs from the event loop, after this show event has been
        // handled, and not from inside it.
        QMetaObject::invokeMethod(this, &TMain::offerRecovery, Qt::QueuedConnection);
    }
    QMainWindow::showEvent(event);
}
