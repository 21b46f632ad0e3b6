/*
 * Edits a list of label texts with a size, a margin and a code choice, and turns them into report
 * pages. Loaded, typed, pasted and series lines enter the list through appendLines, which also
 * refreshes the actions and buttons. While the dialog is open the list widget holds the lines;
 * Rec.Lines keeps the stored ones until StoreControls replaces them, and reject compares the two.
 * BuildLabels reads Rec, so the controls must be stored first. Enabled states are split:
 * pup_ListBoxPopup sets the Paste and Delete actions, updateButtons the buttons and both move
 * actions.
 */
#include "uSimple_Labels.h"
#include "uImport_Schedule.h"

#include "ui_uSimple_Labels.h"

#include "DialogSupport.h"
#include "ScreenFit.h"
#include "FramedEditDelegate.h"
#include "LabelLayout.h"
#include "Messages.h"
#include "OutputLimits.h"
#include "PastedLines.h"
#include "uReport.h"
#include "uSimple_Series.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QScopeGuard>

#include <algorithm>
#include <vector>

TSimple_Labels::TSimple_Labels(TReport& host, QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::Simple_Labels>())
{
    FHost = &host;
    ui->setupUi(this);
    TImport_Schedule::addImportButton(this, ui->btn_Paste, host, labelimport::TImportType::Simple);
    // The edit line takes its own row above the list; the list keeps the height it had.
    resize(width(), height() + ui->edt_Label->sizeHint().height() + ui->listColumn->spacing());
    // Fixes the size only after the resize above, since a fixed size would hold the dialog at its
    // old height.
    setFixedSize(size());

    // The actions also work from the keyboard while the list has the focus.
    ui->act_Paste->setShortcut(QKeySequence::Paste);
    ui->act_Delete->setShortcut(QKeySequence::Delete);
    ui->act_MoveUp->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Up));
    ui->act_MoveDown->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Down));
    for (QAction* a : {ui->act_Paste, ui->act_Delete, ui->act_MoveUp, ui->act_MoveDown}) {
        // A shortcut of this kind fires only while a widget holding the action has the focus, so
        // Delete in the edit line does not remove list lines.
        a->setShortcutContext(Qt::WidgetShortcut);
        ui->lb_Labels->addAction(a);
    }
    // Enter leaves the cursor in the edit line, so the line just added moves from there too;
    // Paste and Delete stay with the edit's own text.
    ui->edt_Label->addAction(ui->act_MoveUp);
    ui->edt_Label->addAction(ui->act_MoveDown);
    // These triggers work only on items flagged editable, which appendLines sees to.
    ui->lb_Labels->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    ui->lb_Labels->setItemDelegate(new FramedEditDelegate(ui->lb_Labels));
    DialogSupport::fillMediaChoice(ui->cb_PrintEnds, TMediaChoice::TapesAndTubes);
    ui->cb_Code->addItems(DialogSupport::codeChoiceTexts());

    connect(ui->act_Paste, &QAction::triggered, this, &TSimple_Labels::act_PasteExecute);
    connect(ui->act_Delete, &QAction::triggered, this, &TSimple_Labels::act_DeleteExecute);
    connect(ui->act_MoveUp, &QAction::triggered, this, &TSimple_Labels::act_MoveUpExecute);
    connect(ui->act_MoveDown, &QAction::triggered, this, &TSimple_Labels::act_MoveDownExecute);
    // The buttons go through the actions, and a disabled action ignores trigger(). Button and
    // action must therefore both be enabled for a click to do anything, which is why a clipboard
    // change refreshes both.
    connect(ui->btn_Paste, &QPushButton::clicked, ui->act_Paste, &QAction::trigger);
    connect(ui->btn_Delete, &QPushButton::clicked, ui->act_Delete, &QAction::trigger);
    connect(ui->btn_MoveUp, &QPushButton::clicked, ui->act_MoveUp, &QAction::trigger);
    connect(ui->btn_MoveDown, &QPushButton::clicked, ui->act_MoveDown, &QAction::trigger);
    connect(ui->btn_Add, &QPushButton::clicked, this, &TSimple_Labels::btn_AddClick);
    connect(ui->edt_Label, &QLineEdit::returnPressed, this, &TSimple_Labels::btn_AddClick);
    connect(ui->edt_Label, &QLineEdit::textChanged, this, &TSimple_Labels::updateButtons);
    connect(ui->btn_Series, &QPushButton::clicked, this, &TSimple_Labels::btn_SeriesClick);
    connect(ui->lb_Labels, &QListWidget::itemSelectionChanged, this, &TSimple_Labels::updateButtons);
    connect(ui->lb_Labels, &QWidget::customContextMenuRequested, this, &TSimple_Labels::showPopup);
    connect(ui->btn_Ok, &QPushButton::clicked, this, &TSimple_Labels::btn_OkClick);
    connect(ui->btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Keep the keyboard shortcuts in step with what the popup menu would offer.
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &TSimple_Labels::pup_ListBoxPopup);
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &TSimple_Labels::updateButtons);
    updateButtons();
    ScreenFit::keepButtonsOnScreen(this, ui->btn_Ok);
}

TSimple_Labels::~TSimple_Labels() = default;

int TSimple_Labels::Execute(TReport& host, TRec_SimpleLabels& rec)
{
    return DialogSupport::runRecordDialog<TSimple_Labels>(host, rec);
}

void TSimple_Labels::LoadControls()
{
    // appendLines adds to what is there, so a second load without this would double the list.
    ui->lb_Labels->clear();
    appendLines(Rec.Lines);
    // A size the list does not hold chooses nothing, and OK then says the size is invalid.
    ui->cb_PrintEnds->setCurrentIndex(ui->cb_PrintEnds->findData(Rec.PrintEnds));
    ui->spin_TextMargin->setValue(Rec.TextMargin);
    ui->cb_Code->setCurrentIndex(Rec.Code);
    updateButtons();
}

void TSimple_Labels::StoreControls()
{
    // OK on an empty list checks no margin; one that would be refused is not kept.
    const int margin = Rec.TextMargin;
    // This overwrites the margin too, hence the copy above. With 2 stored and -1 in the box, Rec
    // holds -1 for a moment and gets its 2 back below.
    Rec = controlsRecord();
    if (Rec.TextMargin < 0 || Rec.TextMargin > kMaxTextMargin)
        Rec.TextMargin = margin;
}

void TSimple_Labels::reject()
{
    const QStringList now = lines();
    // The comparison minds the order, so moving a line counts as a change. Only the lines are
    // compared, not the size, margin or code.
    if (!now.isEmpty() && now != Rec.Lines
        && !Messages::Confirm(QStringLiteral("Confirm"), QStringLiteral("Close and drop the changes made to the list?"), this))
        return;
    QDialog::reject();
}

QStringList TSimple_Labels::lines() const
{
    QStringList out;
    const QListWidget* list = ui->lb_Labels;
    out.reserve(list->count());
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

void TSimple_Labels::appendLines(const QStringList& lines)
{
    QListWidget* list = ui->lb_Labels;
    for (const QString& line : lines) {
        auto* item = new QListWidgetItem(line);
        // List items are not editable by default; without the flag neither a double click nor the
        // edit key would open one.
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        list->addItem(item);
    }
    // The Delete action depends on the number of lines, which has just changed.
    pup_ListBoxPopup();
    updateButtons();
}

void TSimple_Labels::act_PasteExecute()
{
    appendLines(PastedLines(QApplication::clipboard()->text()));
}

void TSimple_Labels::act_DeleteExecute()
{
    QListWidget* list = ui->lb_Labels;
    list->setUpdatesEnabled(false);
    const auto resume = qScopeGuard([list] { list->setUpdatesEnabled(true); });
    // Goes from the bottom so that a removal does not shift rows still to be visited. With rows 1
    // and 2 selected, going down the list would remove row 1, move the old row 2 into its place
    // and step past it.
    for (int i = list->count() - 1; i >= 0; --i)
        if (list->item(i)->isSelected())
            delete list->takeItem(i);
    pup_ListBoxPopup();
    updateButtons();
}

void TSimple_Labels::act_MoveUpExecute()
{
    moveSelected(-1);
}

void TSimple_Labels::act_MoveDownExecute()
{
    moveSelected(+1);
}

// Moves the selected lines one row up (-1) or down (+1). For A B C D with B and C selected, moving
// up first swaps B with A, then C with A, giving B C A D. A block already at the edge stays: its
// first line has no neighbour and the next one finds a selected neighbour.
void TSimple_Labels::moveSelected(int direction)
{
    QListWidget* list = ui->lb_Labels;
    const int n = list->count();
    // Taking an item out of the list loses its selection, so the selection is tracked here,
    // swapped along with the rows and put back at the end.
    std::vector<char> selected(std::size_t(n), 0);
    for (int i = 0; i < n; ++i)
        selected[std::size_t(i)] = list->item(i)->isSelected();
    QListWidgetItem* current = list->currentItem();

    // Each selected line trades places with the unselected neighbour on its side; walking
    // from that side lets a block of selected lines move as one.
    bool moved = false;
    // Keeps itemSelectionChanged from running updateButtons on half-moved states. As many lines
    // are selected afterwards as before, so the buttons need no refresh.
    const QSignalBlocker quiet(list);
    for (int k = 0; k < n; ++k) {
        const int i = direction < 0 ? k : n - 1 - k;
        const int j = i + direction;
        if (!selected[std::size_t(i)] || j < 0 || j >= n || selected[std::size_t(j)])
            continue;
        const int top = std::min(i, j);
        // Lifting the lower row of the pair over the upper one is the same swap in both
        // directions.
        QListWidgetItem* item = list->takeItem(top + 1);
        list->insertItem(top, item);
        std::swap(selected[std::size_t(i)], selected[std::size_t(j)]);
        moved = true;
    }
    if (!moved)
        return;
    for (int i = 0; i < n; ++i)
        list->item(i)->setSelected(selected[std::size_t(i)]);
    // NoUpdate makes the line current without disturbing the selection just restored.
    if (current)
        list->setCurrentItem(current, QItemSelectionModel::NoUpdate);
    list->scrollToItem(current ? current : list->selectedItems().value(0));
}

// Runs before the menu opens, but also whenever the clipboard or the number of lines changes,
// because the shortcuts use the same actions and would otherwise obey an old state.
void TSimple_Labels::pup_ListBoxPopup()
{
    // The clipboard may offer no data object at all, hence the null test before hasText().
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ui->act_Paste->setEnabled(data && data->hasText());
    ui->act_Delete->setEnabled(ui->lb_Labels->count() > 0);
}

void TSimple_Labels::updateButtons()
{
    ui->btn_Add->setEnabled(!ui->edt_Label->text().trimmed().isEmpty());
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ui->btn_Paste->setEnabled(data && data->hasText());
    const bool anySelected = !ui->lb_Labels->selectedItems().isEmpty();
    ui->btn_Delete->setEnabled(anySelected);
    // Disabling the actions also stops Ctrl+Up and Ctrl+Down, in the list and in the edit line.
    ui->act_MoveUp->setEnabled(anySelected);
    ui->act_MoveDown->setEnabled(anySelected);
    ui->btn_MoveUp->setEnabled(anySelected);
    ui->btn_MoveDown->setEnabled(anySelected);
}

void TSimple_Labels::showPopup(const QPoint& pos)
{
    pup_ListBoxPopup();
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("pup_ListBox"));
    menu.addAction(ui->act_Paste);
    menu.addAction(ui->act_Delete);
    // The position comes in viewport coordinates, so the viewport maps it. exec() returns once the
    // menu closes; the menu does not own the actions, so they outlive it.
    menu.exec(ui->lb_Labels->viewport()->mapToGlobal(pos));
}

void TSimple_Labels::btn_AddClick()
{
    // A stray Enter, or blanks alone, should not cost a blank label; an empty label comes
    // from a pasted empty line.
    const QString text = ui->edt_Label->text();
    if (text.trimmed().isEmpty()) {
        ui->edt_Label->clear();
        return;
    }
    // Only the test above trims: blanks around a text stay part of the label.
    appendLines({text});
    // The new line becomes the current one, for Ctrl+Up and Ctrl+Down from the edit line.
    QListWidget* list = ui->lb_Labels;
    // ClearAndSelect drops any earlier selection, so a following move takes the new line alone.
    list->setCurrentRow(list->count() - 1, QItemSelectionModel::ClearAndSelect);
    list->scrollToBottom();
    ui->edt_Label->clear();
    ui->edt_Label->setFocus(Qt::OtherFocusReason);
}

void TSimple_Labels::btn_SeriesClick()
{
    const QStringList texts = TSimple_Series::Ask(this, Rec.Series);
    // An empty answer leaves the list untouched.
    if (texts.isEmpty())
        return;
    appendLines(texts);
    ui->lb_Labels->scrollToBottom();
}

TRec_SimpleLabels TSimple_Labels::controlsRecord() const
{
    // Starting from Rec carries along what has no control here, such as Series.
    TRec_SimpleLabels r = Rec;
    r.Lines = lines();
    // No size chosen is kept as one none of the list holds.
    r.PrintEnds = ui->cb_PrintEnds->currentIndex() < 0 ? -1 : DialogSupport::chosenMedium(ui->cb_PrintEnds);
    r.TextMargin = ui->spin_TextMargin->value();
    // A combo box with nothing chosen gives -1, which becomes the first code, 0.
    r.Code = std::max(0, ui->cb_Code->currentIndex());
    return r;
}

bool TSimple_Labels::ValidateInput()
{
    const auto fault = LabelLayout::CheckSimpleLabels(controlsRecord());
    if (!fault)
        return true;
    // Only a margin fault leads to the margin box; other faults focus the list, on the faulty line
    // when one is named. Items count from 0 like rows, so item 2 is the third line.
    if (fault->field == TSimpleLabelsField::Margin)
        return DialogSupport::refuse(this, ui->spin_TextMargin, fault->message);
    if (fault->item)
        ui->lb_Labels->setCurrentRow(int(*fault->item));
    return DialogSupport::refuse(this, ui->lb_Labels, fault->message);
}

void TSimple_Labels::btn_OkClick()
{
    // A line typed and not yet added is meant to be printed too.
    if (!ui->edt_Label->text().trimmed().isEmpty())
        btn_AddClick();
    // Comes after the pending text is added, so that line is in the list when the run reads it.
    DialogSupport::acceptRun(*this, [this] { BuildLabels(); });
}

void TSimple_Labels::BuildLabels()
{
    // An empty list makes no pages and leaves the host's report alone.
    if (Rec.Lines.isEmpty())
        return;
    FHost->showPages([this](report::Report& rep) {
        if (!LabelLayout::simpleLabelsMedium(Rec))
            for (qsizetype i = 0; i < Rec.Lines.size(); ++i)
                Messages::ShowMessage(QStringLiteral("Invalid label size"), this);
        LabelLayout::AddSimpleLabelsPages(rep, Rec);
    });
}
