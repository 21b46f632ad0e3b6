#include "uSystem_SASD.h"

#include "ui_uSystem_SASD.h"

#include "DialogSupport.h"
#include "ShelfPages.h"
#include "uReport.h"

TSystem_SASD::TSystem_SASD(TReport& host, QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::System_SASD>())
{
    FHost = &host;
    ui->setupUi(this);
    DialogSupport::connectButtons(this, ui->btn_Ok, ui->btn_Cancel, &TSystem_SASD::btn_OkClick);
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
    if (ui->edt_NodeID->text().isEmpty())
        return DialogSupport::refuse(this, ui->edt_NodeID, QStringLiteral("Node ID needs a value"));
    if (ui->edt_NodeIP->text().isEmpty())
        return DialogSupport::refuse(this, ui->edt_NodeIP, QStringLiteral("Node IP needs a value"));
    if (ui->spin_VLAN->value() < 1)
        return DialogSupport::refuse(this, ui->spin_VLAN, QStringLiteral("VLAN must be more than 0"));
    // What could not be saved and opened again is not made.
    if (const auto over = CheckShelfLimits(controlsRecord()))
        return DialogSupport::refuseText(this, *over, {{&TRec_SASD::NodeID, ui->edt_NodeID},
                                                       {&TRec_SASD::NodeIP, ui->edt_NodeIP},
                                                       {&TRec_SASD::Circuit, ui->edt_Circuit},
                                                       {&TRec_SASD::Serial, ui->edt_Serial},
                                                       {&TRec_SASD::Faults, ui->edt_Faults}});
    return true;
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
    FHost->showPages([this](report::Report& r) { AddShelfPages(r, Rec); });
}

void TSystem_SASD::btn_OkClick()
{
    DialogSupport::acceptRun(*this, [this] { BuildLabels(); });
}
