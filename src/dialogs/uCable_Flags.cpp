/*
 * Collects cable entries in a list and, on OK, has the host show flag pages built from them. FList
 * owns the entries while FModel only points at them, so a changed list is shown again through
 * RefreshList, and an entry must leave the model before it is destroyed. The edit controls supply
 * the values for Add and Update and the defaults for pasted and imported rows; selecting a row
 * loads its entry back into them. The caller's record comes in through LoadControls, and
 * BuildFlags rewrites it once the codes have been checked.
 */
#include "uCable_Flags.h"
#include "uImport_Schedule.h"

#include "ui_uCable_Flags.h"

#include "DialogSupport.h"
#include "ScreenFit.h"
#include "GridLineDelegate.h"
#include "Messages.h"
#include "CableFlagPaste.h"
#include "uReport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>

#include <algorithm>

TCable_Flags::TCable_Flags(TReport& host, QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::Cable_Flags>())
{
    FHost = &host;
    ui->setupUi(this);
    // A schedule's cables join the list, as pasted rows do, the controls giving what a row leaves out.
    TImport_Schedule::addImportButton(this, ui->btn_Paste, host, labelimport::TImportType::Flags, TImport_Schedule::TPlace::After,
                                      [this](labelimport::TImportRequest request, QWidget* parent) {
                                          TCableLabel defaults;
                                          // Read when an import runs, not when the dialog is made,
                                          // so the defaults are what the controls show at that
                                          // moment. They do not pass through ValidateInput.
                                          StoreControls(defaults);
                                          request.cableDefaults = defaults;
                                          std::vector<TCableLabel> entries;
                                          const auto outcome = labelimport::importCableLabels(request, &entries);
                                          if (!outcome.ok()) {
                                              Messages::ShowMessage(outcome.error, parent);
                                              return false;
                                          }
                                          // Nothing has touched FList up to here, so a failed or
                                          // declined import leaves the list as it was.
                                          if (!TImport_Schedule::confirmOutcome(outcome, parent))
                                              return false;
                                          for (TCableLabel& e : entries)
                                              FList.push_back(std::make_unique<TCableLabel>(std::move(e)));
                                          RefreshList();
                                          return true;
                                      });
    FormCreate();
    ScreenFit::keepButtonsOnScreen(this, ui->btn_Ok);
}

TCable_Flags::~TCable_Flags()
{
    // This must happen in the destructor's body: FModel is a child of the dialog and outlives the
    // FList member, so it would otherwise be left holding pointers to destroyed entries.
    FormDestroy();
}

int TCable_Flags::Execute(TReport& host)
{
    // The run starts empty and is dropped afterwards; this caller gets only the modal result.
    TCableFlagsRun run;
    return Execute(host, run);
}

int TCable_Flags::Execute(TReport& host, TCableFlagsRun& run)
{
    return DialogSupport::runRecordDialog<TCable_Flags>(host, run);
}

void TCable_Flags::LoadControls()
{
    // The model lets go of the old entries before FList destroys them.
    FModel->Clear();
    FList.clear();
    // The list works on copies, so adding, updating or deleting leaves Rec alone, and a cancelled
    // dialog hands back the record it was given.
    for (const TCableLabel& e : Rec.entries)
        FList.push_back(std::make_unique<TCableLabel>(e));
    RefreshList();
    // A code outside the list takes the nearest choice: with four choices, 9 becomes 3. FormCreate
    // must have filled the combo box before this, since clamp needs an upper bound that is not
    // below 0.
    ui->cb_Code->setCurrentIndex(std::clamp(int(Rec.code), 0, ui->cb_Code->count() - 1));
}

void TCable_Flags::FormCreate()
{
    FModel = new TCableLabelModel(this);
    FModel->setGetText(&TCable_Flags::vstLabelsGetText);
    // Setting the model gives the view a new selection model, so the selection signals further
    // down can be connected only after this.
    ui->vstLabels->setModel(FModel);
    ui->cb_Code->addItems(DialogSupport::codeChoiceTexts());
    ui->vstLabels->setItemDelegate(new GridLineDelegate(ui->vstLabels));
    QHeaderView* header = ui->vstLabels->header();
    header->setSectionResizeMode(QHeaderView::Interactive);
    // The design's widths, widened where a header would be cut off in this font and style.
    for (int c = 0; c < TCableLabelModel::kColumns; ++c)
        header->resizeSection(c, std::max(TCableLabelModel::kColumnWidths[c], header->sectionSizeHint(c)));
    // Ctrl+V pastes rows while the list has the focus; in the edits it pastes text as usual.
    ui->vstLabels->addAction(ui->act_Paste);

    // The buttons only trigger the actions, so a click on Paste and the list's shortcut run the
    // same handler.
    connect(ui->btn_Add, &QPushButton::clicked, ui->act_Add, &QAction::trigger);
    connect(ui->btn_Update, &QPushButton::clicked, ui->act_Update, &QAction::trigger);
    connect(ui->btn_Delete, &QPushButton::clicked, ui->act_Delete, &QAction::trigger);
    connect(ui->btn_Paste, &QPushButton::clicked, ui->act_Paste, &QAction::trigger);
    connect(ui->act_Add, &QAction::triggered, this, &TCable_Flags::act_AddExecute);
    connect(ui->act_Update, &QAction::triggered, this, &TCable_Flags::act_UpdateExecute);
    connect(ui->act_Delete, &QAction::triggered, this, &TCable_Flags::act_DeleteExecute);
    connect(ui->act_Paste, &QAction::triggered, this, &TCable_Flags::act_PasteExecute);
    connect(ui->vstLabels->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TCable_Flags::vstLabelsChange);
    connect(ui->vstLabels->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TCable_Flags::vstLabelsChange);
    connect(ui->btn_Ok, &QPushButton::clicked, this, &TCable_Flags::btn_OkClick);
    connect(ui->btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TCable_Flags::FormDestroy()
{
    // The rows point into the list: empty the view before the entries go.
    if (FModel)
        FModel->Clear();
    FList.clear();
}

QWidget* TCable_Flags::controlOf(TCableField field) const
{
    switch (field) {
    case TCableField::PointA: return ui->edt_PointA;
    case TCableField::PointB: return ui->edt_PointB;
    case TCableField::Ends: return ui->cb_PrintEnds;
    case TCableField::Diameter: return ui->spin_CableDiameter;
    case TCableField::Margin: return ui->spin_TextMargin;
    case TCableField::Sides: return ui->chbx_PrintBothSides;
    }
    // Reached only for a value outside the enumeration; ValidateInput tests for null before it
    // sets the focus.
    return nullptr;
}

bool TCable_Flags::ValidateInput()
{
    // The controls are read into a temporary entry, so a failed check changes neither the list nor
    // the selected entry. Add and Update call this; OK does not.
    TCableLabel typed;
    StoreControls(typed);
    const auto failure = CheckCableLabel(typed);
    if (!failure)
        return true;
    Messages::ShowMessage(failure->message, this);
    if (QWidget* control = controlOf(failure->field))
        control->setFocus(Qt::OtherFocusReason);
    return false;
}

void TCable_Flags::StoreControls(TCableLabel& entry) const
{
    // Copies the controls as they stand, without checks. Callers that need a valid entry run
    // ValidateInput first.
    entry.PointA = ui->edt_PointA->text();
    entry.PointB = ui->edt_PointB->text();
    entry.Ends = ui->cb_PrintEnds->currentText();
    entry.Diameter = ui->spin_CableDiameter->value();
    entry.Margin = ui->spin_TextMargin->value();
    entry.Sides = ui->chbx_PrintBothSides->isChecked();
}

void TCable_Flags::LoadControls(const TCableLabel& entry)
{
    ui->edt_PointA->setText(entry.PointA);
    ui->edt_PointB->setText(entry.PointB);
    ui->cb_PrintEnds->setCurrentText(entry.Ends);
    ui->spin_CableDiameter->setValue(entry.Diameter);
    ui->spin_TextMargin->setValue(entry.Margin);
    ui->chbx_PrintBothSides->setChecked(entry.Sides);
}

TCableLabel* TCable_Flags::SelectedEntry(std::optional<int> row) const
{
    // A given row is looked up directly and the selection is ignored.
    if (row)
        return FModel->entry(*row);
    const QModelIndexList selected = ui->vstLabels->selectionModel()->selectedRows();
    if (selected.isEmpty())
        return nullptr;
    // The first selected row in list order, whatever order the rows were selected in.
    const auto first = std::min_element(selected.begin(), selected.end(),
                                        [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    return FModel->entry(first->row());
}

void TCable_Flags::RefreshList()
{
    // The destructor ends the update on every way out of the function, so the model cannot stay
    // stuck in an open reset if adding a row throws.
    struct Update {
        TCableLabelModel* model;
        explicit Update(TCableLabelModel* m) : model(m) { model->beginUpdate(); }
        ~Update() { model->endUpdate(); }
    } update(FModel);
    FModel->Clear();
    // The entries are allocated one by one, so the pointers handed over here stay valid even when
    // FList grows and moves its storage.
    for (const auto& entry : FList)
        FModel->addChild(entry.get());
}

void TCable_Flags::vstLabelsGetText(const TCableLabel* entry, int column, QString& cellText)
{
    // A row without an entry keeps the text it was given.
    if (!entry)
        return;
    switch (column) {
    case 0: cellText = entry->PointA; break;
    case 1: cellText = entry->PointB; break;
    case 2: cellText = entry->Ends; break;
    case 3: cellText = QString::number(entry->Diameter); break;
    case 4: cellText = QString::number(entry->Margin); break;
    case 5: cellText = entry->Sides ? QStringLiteral("Y") : QStringLiteral("N"); break;
    default: break;
    }
}

void TCable_Flags::act_AddExecute()
{
    // The check comes before the new entry is made, so a refused one never reaches FList.
    if (!ValidateInput())
        return;
    auto entry = std::make_unique<TCableLabel>();
    StoreControls(*entry);
    FList.push_back(std::move(entry));
    RefreshList();
}

void TCable_Flags::act_UpdateExecute()
{
    if (!ValidateInput())
        return;
    // The entry is overwritten in place and keeps its position. With several rows selected only
    // the topmost changes; with none, nothing happens beyond the check.
    if (TCableLabel* entry = SelectedEntry()) {
        StoreControls(*entry);
        RefreshList();
    }
}

void TCable_Flags::act_DeleteExecute()
{
    TCableLabel* entry = SelectedEntry();
    if (!entry)
        return;
    // SelectedEntry gives a bare pointer, so the owning element is found by address. Comparing
    // values could hit an equal entry in another row.
    const auto it = std::find_if(FList.begin(), FList.end(),
                                 [entry](const std::unique_ptr<TCableLabel>& e) { return e.get() == entry; });
    if (it == FList.end())
        return;
    // Out of the view first: its rows must never point at a destroyed entry.
    FModel->Clear();
    FList.erase(it);
    RefreshList();
}

void TCable_Flags::act_PasteExecute()
{
    PasteRows(QGuiApplication::clipboard()->text());
}

void TCable_Flags::PasteRows(const QString& text)
{
    TCableLabel defaults;
    // What the controls show fills in for values a pasted row leaves out; it is not checked here.
    StoreControls(defaults);
    TCablePaste pasted = parseCableRows(text, defaults);
    // An error ends the paste before the first push, which is what makes it all or nothing.
    if (!pasted.error.isEmpty()) {
        Messages::ShowMessage(pasted.error, this);
        return;
    }
    for (TCableLabel& e : pasted.entries)
        FList.push_back(std::make_unique<TCableLabel>(std::move(e)));
    RefreshList();
}

void TCable_Flags::vstLabelsChange()
{
    // With no row selected the controls keep their contents, so text being typed survives an
    // emptied selection.
    if (const TCableLabel* entry = SelectedEntry())
        LoadControls(*entry);
}

LabelLayout::TCodeKind TCable_Flags::code() const
{
    // No choice (-1) counts as the first code, 0.
    return LabelLayout::TCodeKind(std::max(0, ui->cb_Code->currentIndex()));
}

bool TCable_Flags::validateCodes()
{
    for (std::size_t i = 0; i < FList.size(); ++i) {
        // Rows are counted from 1 in the message, so index 0 is reported as "row 1". An empty list
        // has nothing to refuse and passes.
        const auto failure = CheckCableCodes(*FList[i], code(), QStringLiteral("row %1").arg(i + 1));
        if (!failure)
            continue;
        // Making the row current also runs vstLabelsChange, so the edits show the refused entry,
        // ready to be corrected and updated. This replaces whatever was typed there.
        ui->vstLabels->setCurrentIndex(FModel->index(int(i), 0));
        return DialogSupport::refuse(this, ui->vstLabels, failure->message);
    }
    return true;
}

void TCable_Flags::BuildFlags()
{
    // Rec gets its own copies of the entries, because FList and what it owns go away with the
    // dialog while runRecordDialog still has to copy Rec to the caller.
    Rec.entries.clear();
    Rec.entries.reserve(FList.size());
    for (const auto& e : FList)
        Rec.entries.push_back(*e);
    Rec.code = std::int32_t(code());
    FHost->showPages([this](report::Report& r) { AddCableFlagsPages(r, FList, code()); });
    // Sets the result without closing the dialog; on the OK path acceptRun closes it afterwards.
    setResult(QDialog::Accepted);
}

void TCable_Flags::btn_OkClick()
{
    // Only the listed entries count, checked as they were added; what is typed but not
    // added is not checked. A code that no entry's text fits keeps the dialog open.
    DialogSupport::acceptRun(*this, [this] { return validateCodes(); }, [this] { BuildFlags(); });
}
