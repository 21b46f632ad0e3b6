/*
 * Edits a TRec_SASD and sends its labels to the preview. Execute leaves the run of the dialog to
 * DialogSupport, and the methods here only move data: from Rec to the controls, from the controls
 * to a record that is checked, and from there into Rec, which BuildLabels draws. A new field needs
 * a line in LoadControls and controlsRecord and a place in ValidateInput's array.
 */
#include "uSystem_SASD.h"

#include "ui_uSystem_SASD.h"

#include "DialogSupport.h"
#include "ScreenFit.h"
#include "ShelfPages.h"
#include "uReport.h"

TSystem_SASD::TSystem_SASD(TReport& host, QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::System_SASD>())
{
    FHost = &host;
    ui->setupUi(this);
    DialogSupport::connectButtons(this, ui->btn_Ok, ui->btn_Cancel, &TSystem_SASD::btn_OkClick);
    ScreenFit::keepButtonsOnScreen(this, ui->btn_Ok);
}

TSystem_SASD::~TSystem_SASD() = default;

int TSystem_SASD::Execute(TReport& host, TRec_SASD& rec)
{
    return DialogSupport::runRecordDialog<TSystem_SASD>(host, rec);
}

void TSystem_SASD::LoadControls()
{
    ui->spin_Shelf->setValue(Rec.Shelf);
    ui->edt_NodeID->setText(Rec.NodeID);
    ui->edt_NodeIP->setText(Rec.NodeIP);
    ui->spin_VLAN->setValue(Rec.VLAN);
    ui->edt_Circuit->setText(Rec.Circuit);
    ui->edt_Serial->setText(Rec.Serial);
    ui->edt_Faults->setText(Rec.Faults);
}

bool TSystem_SASD::ValidateInput()
{
    const auto refused = CheckShelf(controlsRecord());
    if (!refused)
        return true;
    // In the order of the record's fields (LabelFields.h).
    QWidget* const fields[] = {ui->spin_Shelf, ui->edt_NodeID, ui->edt_NodeIP, ui->spin_VLAN, ui->edt_Circuit, ui->edt_Serial, ui->edt_Faults};
    // The field's number picks the control that is at fault: 3 is spin_VLAN and 6 is edt_Faults.
    return DialogSupport::refuse(this, fields[int(refused->field)], refused->message);
}

TRec_SASD TSystem_SASD::controlsRecord() const
{
    TRec_SASD r = Rec;
    r.Shelf = ui->spin_Shelf->value();
    r.NodeID = ui->edt_NodeID->text();
    r.NodeIP = ui->edt_NodeIP->text();
    r.VLAN = ui->spin_VLAN->value();
    r.Circuit = ui->edt_Circuit->text();
    r.Serial = ui->edt_Serial->text();
    r.Faults = ui->edt_Faults->text();
    return r;
}

void TSystem_SASD::StoreControls()
{
    Rec = controlsRecord();
}

void TSystem_SASD::BuildLabels()
{
    // Reads Rec and not the controls, so the values must have been stored first.
    FHost->showPages([this](report::Report& r) { AddShelfPages(r, Rec); });
}

void TSystem_SASD::btn_OkClick()
{
    DialogSupport::acceptRun(*this, [this] { BuildLabels(); });
}
