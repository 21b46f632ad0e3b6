/*
 * Edits one cable wrap record in a dialog and turns it into label pages. LoadControls puts Rec
 * into the controls, and controlsRecord reads them back for the check in ValidateInput, the
 * changed-or-not test in reject and the copy that StoreControls makes. BuildLabels draws from Rec
 * and not from the controls, so Rec has to be stored before it runs. updateLength keeps the length
 * line in step with the diameter, the overlap and the tape.
 */
#include "uCable_Wrap.h"
#include "uImport_Schedule.h"

#include "ui_uCable_Wrap.h"

#include "CableWrapPages.h"
#include "DialogSupport.h"
#include "Media.h"
#include "ScreenFit.h"
#include "Messages.h"
#include "TapeTextFit.h"
#include "uReport.h"

#include <QTextBlock>

TCable_Wrap::TCable_Wrap(TReport& host, QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::Cable_Wrap>())
{
    FHost = &host;
    ui->setupUi(this);
    DialogSupport::fillMediaChoice(ui->cb_Tape, TMediaChoice::TapesAndTubes);
    ui->lbl_Length->setWordWrap(true);
    TImport_Schedule::addImportButton(this, ui->btn_Ok, host, labelimport::TImportType::Wrap,
                                      TImport_Schedule::TPlace::Before);
    DialogSupport::connectButtons(this, ui->btn_Ok, ui->btn_Cancel, &TCable_Wrap::btn_OkClick);
    for (QDoubleSpinBox* s : {ui->spin_Diameter, ui->spin_Overlap})
        connect(s, &QDoubleSpinBox::valueChanged, this, &TCable_Wrap::updateLength);
    connect(ui->cb_Tape, &QComboBox::currentIndexChanged, this, &TCable_Wrap::updateLength);
    // The signals above fire on a change only, so the first length text is set by a direct call.
    updateLength();
    ScreenFit::keepButtonsOnScreen(this, ui->btn_Ok);
}

TCable_Wrap::~TCable_Wrap() = default;

int TCable_Wrap::Execute(TReport& host, TRec_CableWrap& rec)
{
    return DialogSupport::runRecordDialog<TCable_Wrap>(host, rec);
}

void TCable_Wrap::LoadControls()
{
    ui->edt_Texts->setPlainText(Rec.Texts);
    ui->spin_Diameter->setValue(Rec.Diameter);
    ui->spin_Overlap->setValue(Rec.Overlap);
    DialogSupport::chooseMedium(ui->cb_Tape, Rec.Tape);
    // A control given the value it already shows sends no signal, so the length is worked out
    // again here.
    updateLength();
    // Read back from the controls instead of copied from Rec: a spin box rounds and clamps what it
    // is given, and an untouched dialog must still compare equal in reject.
    FLoaded = controlsRecord();
}

void TCable_Wrap::reject()
{
    if (controlsRecord() != FLoaded
        && !Messages::Confirm(QStringLiteral("Confirm"), QStringLiteral("Close and drop the changes made to the wraps?"), this))
        return;
    QDialog::reject();
}

TRec_CableWrap TCable_Wrap::controlsRecord() const
{
    // Starting from Rec keeps the value of a field that has no control here.
    TRec_CableWrap r = Rec;
    r.Texts = ui->edt_Texts->toPlainText();
    r.Diameter = ui->spin_Diameter->value();
    r.Overlap = ui->spin_Overlap->value();
    r.Tape = std::uint8_t(DialogSupport::chosenMedium(ui->cb_Tape));
    return r;
}

void TCable_Wrap::updateLength()
{
    const report::Medium& medium = LabelLayout::choiceTape(std::uint8_t(DialogSupport::chosenMedium(ui->cb_Tape)));
    // A sleeve does not go round the cable: nothing overlaps.
    ui->spin_Overlap->setEnabled(!medium.tube());
    if (medium.tube()) {
        const QString text = QStringLiteral("Each sleeve as long as its text, at least %1 mm")
                                 .arg(LabelLayout::mmText(report::minLabelLength(medium).value()));
        ui->lbl_Length->setText(text);
        ui->lbl_Length->setAccessibleDescription(text);
        return;
    }
    const double mm = LabelLayout::cableWrapLengthMm(ui->spin_Diameter->value(), ui->spin_Overlap->value());
    const QString text = QStringLiteral("Wrap length %1 mm\n%2").arg(LabelLayout::mmText(mm), DialogSupport::tapeLengthLine(mm));
    ui->lbl_Length->setText(text);
    ui->lbl_Length->setAccessibleDescription(text);
}

bool TCable_Wrap::ValidateInput()
{
    const auto failed = CheckCableWrap(controlsRecord());
    if (!failed)
        return true;
    // The texts take the focus unless the fault names one of the other three fields.
    QWidget* focus = ui->edt_Texts;
    if (failed->field == TWrapField::Diameter)
        focus = ui->spin_Diameter;
    else if (failed->field == TWrapField::Overlap)
        focus = ui->spin_Overlap;
    else if (failed->field == TWrapField::Tape)
        focus = ui->cb_Tape;
    if (failed->item) {
        // The item counts from zero, as text blocks do: item 2 puts the cursor at the start of the
        // third line. A number past the last line gives an invalid block and leaves the cursor
        // where it was.
        const QTextBlock block = ui->edt_Texts->document()->findBlockByNumber(int(*failed->item));
        if (block.isValid())
            ui->edt_Texts->setTextCursor(QTextCursor(block));
    }
    return DialogSupport::refuse(this, focus, failed->message);
}

void TCable_Wrap::StoreControls()
{
    Rec = controlsRecord();
}

void TCable_Wrap::BuildLabels()
{
    FHost->showPages([this](report::Report& r) { AddCableWrapPages(r, Rec); });
}

void TCable_Wrap::btn_OkClick()
{
    DialogSupport::acceptRun(*this, [this] { BuildLabels(); });
}
