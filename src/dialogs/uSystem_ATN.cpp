/*
 * Edits a TRec_ATN and sends its shelf labels to the preview. LoadControls and controlsRecord are
 * the two directions between Rec and the controls. ValidateInput judges the controls without
 * touching Rec, while BuildLabels draws from Rec alone, so StoreControls has to run between the
 * two.
 */
#include "uSystem_ATN.h"

#include "ui_uSystem_ATN.h"

#include "DialogSupport.h"
#include "ScreenFit.h"
#include "ShelfPages.h"
#include "uReport.h"

TSystem_ATN::TSystem_ATN(TReport& host, QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::System_ATN>())
{
    FHost = &host;
    ui->setupUi(this);
    DialogSupport::connectButtons(this, ui->btn_Ok, ui->btn_Cancel, &TSystem_ATN::btn_OkClick);
    ScreenFit::keepButtonsOnScreen(this, ui->btn_Ok);
}

TSystem_ATN::~TSystem_ATN() = default;

int TSystem_ATN::Execute(TReport& host, TRec_ATN& rec)
{
    return DialogSupport::runRecordDialog<TSystem_ATN>(host, rec);
}

void TSystem_ATN::LoadControls()
{
    ui->spin_Shelf->setValue(Rec.Shelf);
    ui->edt_NodeID->setText(Rec.NodeID);
    ui->edt_NodeIP->setText(Rec.NodeIP);
}

bool TSystem_ATN::ValidateInput()
{
    const auto refused = CheckShelf(controlsRecord());
    if (!refused)
        return true;
    // In the order of the record's fields (LabelFields.h).
    QWidget* const fields[] = {ui->spin_Shelf, ui->edt_NodeID, ui->edt_NodeIP};
    // The refused field's number is the index here, so a control out of order would send the focus
    // to the wrong place.
    return DialogSupport::refuse(this, fields[int(refused->field)], refused->message);
}

TRec_ATN TSystem_ATN::controlsRecord() const
{
    // Starts from Rec so that a member without a control keeps its value.
    TRec_ATN r = Rec;
    r.Shelf = ui->spin_Shelf->value();
    r.NodeID = ui->edt_NodeID->text();
    r.NodeIP = ui->edt_NodeIP->text();
    return r;
}

void TSystem_ATN::StoreControls()
{
    Rec = controlsRecord();
}

void TSystem_ATN::BuildLabels()
{
    FHost->showPages([this](report::Report& r) { AddShelfPages(r, Rec); });
}

void TSystem_ATN::btn_OkClick()
{
    DialogSupport::acceptRun(*this, [this] { BuildLabels(); });
}
