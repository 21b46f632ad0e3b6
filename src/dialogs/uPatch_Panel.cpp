/*
 * Edits one strip record for a patch panel in a dialog and turns it into report pages.
 * LoadControls copies Rec into the controls, controlsRecord reads them back without touching Rec,
 * and StoreControls makes that reading the new Rec. Checking, the length shown and the question on
 * closing work from controlsRecord, while BuildLabels reads Rec, so StoreControls has to run
 * before it. FLoaded keeps the reading taken after loading, for reject to compare with.
 */
#include "uPatch_Panel.h"
#include "uImport_Schedule.h"

#include "ui_uPatch_Panel.h"

#include "DialogSupport.h"
#include "ScreenFit.h"
#include "Messages.h"
#include "PatchPanelPages.h"
#include "TapeTextFit.h"
#include "uReport.h"

#include <QTextBlock>

TPatch_Panel::TPatch_Panel(TReport& host, QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::Patch_Panel>())
{
    FHost = &host;
    ui->setupUi(this);
    DialogSupport::fillMediaChoice(ui->cb_Tape, TMediaChoice::Tapes);
    ui->lbl_Length->setWordWrap(true);
    TImport_Schedule::addImportButton(this, ui->btn_Ok, host, labelimport::TImportType::Panel,
                                      TImport_Schedule::TPlace::Before);
    DialogSupport::connectButtons(this, ui->btn_Ok, ui->btn_Cancel, &TPatch_Panel::btn_OkClick);
    // The first text and the step are not connected: they change neither which controls are
    // enabled nor the number of ports.
    connect(ui->cb_Ports, &QComboBox::currentIndexChanged, this, &TPatch_Panel::updateControls);
    connect(ui->cb_Tape, &QComboBox::currentIndexChanged, this, &TPatch_Panel::updateControls);
    connect(ui->edt_Ports, &QPlainTextEdit::textChanged, this, &TPatch_Panel::updateControls);
    for (QSpinBox* s : {ui->spin_Count, ui->spin_Group})
        connect(s, &QSpinBox::valueChanged, this, &TPatch_Panel::updateControls);
    for (QDoubleSpinBox* s : {ui->spin_Pitch, ui->spin_GroupGap, ui->spin_Lead, ui->spin_Tail})
        connect(s, &QDoubleSpinBox::valueChanged, this, &TPatch_Panel::updateControls);
    updateControls();
    ScreenFit::keepButtonsOnScreen(this, ui->btn_Ok);
}

// Defaulted here because the header only declares Ui::Patch_Panel, and unique_ptr needs the full
// type to delete it.
TPatch_Panel::~TPatch_Panel() = default;

int TPatch_Panel::Execute(TReport& host, TRec_PatchPanel& rec)
{
    return DialogSupport::runRecordDialog<TPatch_Panel>(host, rec);
}

void TPatch_Panel::LoadControls()
{
    ui->cb_Ports->setCurrentIndex(Rec.Numbered ? 0 : 1);
    ui->edt_First->setText(Rec.First);
    ui->spin_Count->setValue(Rec.Count);
    ui->spin_Step->setValue(Rec.Step);
    ui->edt_Ports->setPlainText(Rec.PortTexts);
    ui->spin_Pitch->setValue(Rec.Pitch);
    ui->spin_Group->setValue(Rec.Group);
    ui->spin_GroupGap->setValue(Rec.GroupGap);
    ui->spin_Lead->setValue(Rec.Lead);
    ui->spin_Tail->setValue(Rec.Tail);
    DialogSupport::chooseMedium(ui->cb_Tape, Rec.Tape);
    // The setters signal only when a value changes, so a record equal to what is already shown
    // would otherwise leave the controls as they were.
    updateControls();
    // Read back from the controls, not copied from Rec: a spin box with two decimals turns 19.054
    // into 19.05, and that must not count as the user's change.
    FLoaded = controlsRecord();
}

void TPatch_Panel::reject()
{
    // Compares values, so a change that was typed and then undone closes without a question.
    if (controlsRecord() != FLoaded
        && !Messages::Confirm(QStringLiteral("Confirm"), QStringLiteral("Close and drop the changes made to the strip?"), this))
        return;
    QDialog::reject();
}

TRec_PatchPanel TPatch_Panel::controlsRecord() const
{
    // Starts from Rec so that a field without a control keeps its value.
    TRec_PatchPanel r = Rec;
    // No choice (index -1) counts as numbered, as it does in updateControls.
    r.Numbered = ui->cb_Ports->currentIndex() != 1;
    r.First = ui->edt_First->text();
    r.Count = ui->spin_Count->value();
    r.Step = ui->spin_Step->value();
    r.PortTexts = ui->edt_Ports->toPlainText();
    r.Pitch = ui->spin_Pitch->value();
    r.Group = ui->spin_Group->value();
    r.GroupGap = ui->spin_GroupGap->value();
    r.Lead = ui->spin_Lead->value();
    r.Tail = ui->spin_Tail->value();
    r.Tape = std::uint8_t(DialogSupport::chosenMedium(ui->cb_Tape));
    return r;
}

void TPatch_Panel::updateControls()
{
    const bool numbered = ui->cb_Ports->currentIndex() != 1;
    for (QWidget* w : {static_cast<QWidget*>(ui->edt_First), static_cast<QWidget*>(ui->spin_Count),
                       static_cast<QWidget*>(ui->spin_Step)})
        w->setEnabled(numbered);
    ui->edt_Ports->setEnabled(!numbered);
    const TRec_PatchPanel r = controlsRecord();
    // Numbered ports are counted by the spin box, typed ones by their lines: a Count of 24 is
    // ignored once the list is chosen.
    const int ports = numbered ? r.Count : int(LabelLayout::listLines(r.PortTexts).size());
    const double mm = patchPanelLengthMm(r, std::max(ports, 0));
    const QString text = QStringLiteral("Strip length %1 mm\n%2").arg(LabelLayout::mmText(mm), DialogSupport::tapeLengthLine(mm));
    ui->lbl_Length->setText(text);
    ui->lbl_Length->setAccessibleDescription(text);
}

bool TPatch_Panel::ValidateInput()
{
    // Checks the controls' reading, so a refusal leaves Rec as it was.
    const auto failed = CheckPatchPanel(controlsRecord());
    if (!failed)
        return true;
    QWidget* focus = ui->edt_Ports;
    switch (failed->field) {
    case TPanelField::First: focus = ui->edt_First; break;
    case TPanelField::Count: focus = ui->spin_Count; break;
    case TPanelField::Step: focus = ui->spin_Step; break;
    case TPanelField::Ports: focus = ui->edt_Ports; break;
    case TPanelField::Pitch: focus = ui->spin_Pitch; break;
    case TPanelField::Group: focus = ui->spin_Group; break;
    case TPanelField::GroupGap: focus = ui->spin_GroupGap; break;
    case TPanelField::Lead: focus = ui->spin_Lead; break;
    case TPanelField::Tail: focus = ui->spin_Tail; break;
    case TPanelField::Tape: focus = ui->cb_Tape; break;
    case TPanelField::Numbered: focus = ui->cb_Ports; break;
    }
    // A typed port is mended where it stands: the cursor goes to its line.
    if (focus == ui->edt_Ports && failed->item) {
        // The item is used as a block number, which counts from 0: item 2 puts the cursor on the
        // third typed line. A number past the end gives an invalid block, and the cursor then
        // stays put.
        const QTextBlock block = ui->edt_Ports->document()->findBlockByNumber(int(*failed->item));
        if (block.isValid()) {
            QTextCursor cursor(block);
            ui->edt_Ports->setTextCursor(cursor);
        }
    }
    return DialogSupport::refuse(this, focus, failed->message);
}

void TPatch_Panel::StoreControls()
{
    Rec = controlsRecord();
}

void TPatch_Panel::BuildLabels()
{
    // Draws from Rec, not from the controls.
    FHost->showPages([this](report::Report& r) { AddPatchPanelPages(r, Rec); });
}

void TPatch_Panel::btn_OkClick()
{
    DialogSupport::acceptRun(*this, [this] { BuildLabels(); });
}
