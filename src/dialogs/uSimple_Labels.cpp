#include "uSimple_Labels.h"

#include "ui_uSimple_Labels.h"

#include "DialogSupport.h"
#include "LabelLayout.h"
#include "Messages.h"
#include "PastedLines.h"
#include "uReport.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QScopeGuard>

TSimple_Labels::TSimple_Labels(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::Simple_Labels>())
{
    ui->setupUi(this);
    setFixedSize(size());
    DialogSupport::nameControls(this);

    // The actions also work from the keyboard while the list has the focus.
    ui->act_Paste->setShortcut(QKeySequence::Paste);
    ui->act_Delete->setShortcut(QKeySequence::Delete);
    for (QAction* a : {ui->act_Paste, ui->act_Delete}) {
        a->setShortcutContext(Qt::WidgetShortcut);
        ui->lb_Labels->addAction(a);
    }
    connect(ui->act_Paste, &QAction::triggered, this, &TSimple_Labels::act_PasteExecute);
    connect(ui->act_Delete, &QAction::triggered, this, &TSimple_Labels::act_DeleteExecute);
    connect(ui->lb_Labels, &QWidget::customContextMenuRequested, this, &TSimple_Labels::showPopup);
    connect(ui->btn_Ok, &QPushButton::clicked, this, &TSimple_Labels::btn_OkClick);
    connect(ui->btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Keep the keyboard shortcuts in step with what the popup menu would offer.
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &TSimple_Labels::pup_ListBoxPopup);
}

TSimple_Labels::~TSimple_Labels() = default;

int TSimple_Labels::Execute()
{
    auto dialog = std::make_unique<TSimple_Labels>(DialogSupport::dialogParent());
    return dialog->exec();
}

void TSimple_Labels::act_PasteExecute()
{
    const QStringList lines = PastedLines(QApplication::clipboard()->text());
    ui->lb_Labels->addItems(lines);
    pup_ListBoxPopup();
}

void TSimple_Labels::act_DeleteExecute()
{
    QListWidget* list = ui->lb_Labels;
    list->setUpdatesEnabled(false);
    const auto resume = qScopeGuard([list] { list->setUpdatesEnabled(true); });
    for (int i = list->count() - 1; i >= 0; --i)
        if (list->item(i)->isSelected())
            delete list->takeItem(i);
    pup_ListBoxPopup();
}

void TSimple_Labels::pup_ListBoxPopup()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ui->act_Paste->setEnabled(data && data->hasText());
    ui->act_Delete->setEnabled(ui->lb_Labels->count() > 0);
}

void TSimple_Labels::showPopup(const QPoint& pos)
{
    pup_ListBoxPopup();
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("pup_ListBox"));
    menu.addAction(ui->act_Paste);
    menu.addAction(ui->act_Delete);
    menu.exec(ui->lb_Labels->viewport()->mapToGlobal(pos));
}

bool TSimple_Labels::ValidateInput()
{
    const int margin = ui->spin_TextMargin->value();
    if (margin < 0 || margin > kMaxTextMargin)
        return DialogSupport::refuse(this, ui->spin_TextMargin, QStringLiteral("Text Margin must be from 0 to %1 mm").arg(kMaxTextMargin));
    return true;
}

void TSimple_Labels::btn_OkClick()
{
    // The margin matters only when there is something to lay out.
    if (ui->lb_Labels->count() > 0 && !ValidateInput())
        return;
    BuildLabels();
    accept();
}

void TSimple_Labels::BuildLabels()
{
    QListWidget* list = ui->lb_Labels;
    if (list->count() == 0)
        return;
    report::Report& rep = Report->frxReport;
    rep.Clear();
    const int margin = ui->spin_TextMargin->value();
    const int count = list->count();
    for (int i = 0; i < count; ++i) {
        const QString text = list->item(i)->text();
        switch (ui->cb_PrintEnds->currentIndex()) {
        case 0:
            LabelLayout::AddTape9mmPage(rep, text, 16, margin);
            break;
        case 1:
            LabelLayout::AddTape12mmPage(rep, text, 30, margin);
            break;
        default:
            Messages::ShowMessage(QStringLiteral("Invalid label size"), this);
            break;
        }
    }
    rep.ShowReport();
}
