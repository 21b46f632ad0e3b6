#include "uSystem_SASD.h"

#include "ui_uSystem_SASD.h"

#include "DialogSupport.h"
#include "ShelfPages.h"
#include "uReport.h"

TSystem_SASD::TSystem_SASD(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::System_SASD>())
{
    ui->setupUi(this);
    DialogSupport::connectButtons(this, ui->btn_Ok, ui->btn_Cancel, &TSystem_SASD::btn_OkClick);
}

TSystem_SASD::~TSystem_SASD() = default;

int TSystem_SASD::Execute(TRec_SASD& rec)
{
    return DialogSupport::runRecordDialog<TSystem_SASD>(rec);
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
    if (ui->edt_NodeID->text().isEmpty())
        return DialogSupport::refuse(this, ui->edt_NodeID, QStringLiteral("Node ID needs a value"));
    if (ui->edt_NodeIP->text().isEmpty())
        return DialogSupport::refuse(this, ui->edt_NodeIP, QStringLiteral("Node IP needs a value"));
    if (ui->spin_VLAN->value() < 1)
        return DialogSupport::refuse(this, ui->spin_VLAN, QStringLiteral("VLAN must be more than 0"));
    return true;
}

void TSystem_SASD::StoreControls()
{
    Rec.Shelf = ui->spin_Shelf->value();
    Rec.NodeID = ui->edt_NodeID->text();
    Rec.NodeIP = ui->edt_NodeIP->text();
    Rec.VLAN = ui->spin_VLAN->value();
    Rec.Circuit = ui->edt_Circuit->text();
    Rec.Serial = ui->edt_Serial->text();
    Rec.Faults = ui->edt_Faults->text();
}

void TSystem_SASD::BuildLabels()
{
    report::Report& rep = Report->frxReport;
    rep.Clear();
    AddShelfPages(rep, Rec);
    rep.ShowReport();
}

void TSystem_SASD::btn_OkClick()
{
    DialogSupport::acceptRun(*this, [this] { BuildLabels(); });
}
