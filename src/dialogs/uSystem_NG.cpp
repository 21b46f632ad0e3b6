/*
 * Edits a TRec_NG and sends its shelf labels to the preview. Rec is the one record that the steps
 * share: LoadControls shows it, StoreControls replaces it with what controlsRecord reads, and
 * BuildLabels draws from it. Labels built before StoreControls would therefore show the old
 * values.
 */
#include "uSystem_NG.h"

#include "ui_uSystem_NG.h"

#include "DialogSupport.h"
#include "ScreenFit.h"
#include "ShelfPages.h"
#include "uReport.h"

TSystem_NG::TSystem_NG(TReport& host, QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::System_NG>())
{
    FHost = &host;
    ui->setupUi(this);
    DialogSupport::connectButtons(this, ui->btn_Ok, ui->btn_Cancel, &TSystem_NG::btn_OkClick);
    ScreenFit::keepButtonsOnScreen(this, ui->btn_Ok);
}

TSystem_NG::~TSystem_NG() = default;

int TSystem_NG::Execute(TReport& host, TRec_NG& rec)
{
    return DialogSupport::runRecordDialog<TSystem_NG>(host, rec);
}

void TSystem_NG::LoadControls()
{
    ui->spin_Shelf->setValue(Rec.Shelf);
    ui->edt_NodeID->setText(Rec.NodeID);
    ui->edt_NodeIP->setText(Rec.NodeIP);
    ui->edt_ManIP->setText(Rec.ManIP);
    ui->edt_Mask->setText(Rec.Mask);
}

bool TSystem_NG::ValidateInput()
{
    // Checks a temporary record, so a refusal leaves Rec as it was.
    const auto refused = CheckShelf(controlsRecord());
    if (!refused)
        return true;
    // In the order of the record's fields (LabelFields.h).
    QWidget* const fields[] = {ui->spin_Shelf, ui->edt_NodeID, ui->edt_NodeIP, ui->edt_ManIP, ui->edt_Mask};
    // The field's number picks the control: 3 is edt_ManIP. A field added to the record needs its
    // control at the same place in the array.
    return DialogSupport::refuse(this, fields[int(refused->field)], refused->message);
}

TRec_NG TSystem_NG::controlsRecord() const
{
    TRec_NG r = Rec;
    r.Shelf = ui->spin_Shelf->value();
    r.NodeID = ui->edt_NodeID->text();
    r.NodeIP = ui->edt_NodeIP->text();
    r.ManIP = ui->edt_ManIP->text();
    r.Mask = ui->edt_Mask->text();
    return r;
}

void TSystem_NG::StoreControls()
{
    Rec = controlsRecord();
}

void TSystem_NG::BuildLabels()
{
    FHost->showPages([this](report::Report& r) { AddShelfPages(r, Rec); });
}

void TSystem_NG::btn_OkClick()
{
    DialogSupport::acceptRun(*this, [this] { BuildLabels(); });
}
