#include "uSystem_NG.h"

#include "ui_uSystem_NG.h"

#include "DialogSupport.h"
#include "ShelfPages.h"
#include "uReport.h"

TSystem_NG::TSystem_NG(TReport& host, QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::System_NG>())
{
    FHost = &host;
    ui->setupUi(this);
    DialogSupport::connectButtons(this, ui->btn_Ok, ui->btn_Cancel, &TSystem_NG::btn_OkClick);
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
    if (ui->edt_NodeID->text().isEmpty())
        return DialogSupport::refuse(this, ui->edt_NodeID, QStringLiteral("Node ID needs a value"));
    if (ui->edt_NodeIP->text().isEmpty())
        return DialogSupport::refuse(this, ui->edt_NodeIP, QStringLiteral("Node IP needs a value"));
    if (ui->edt_ManIP->text().isEmpty())
        return DialogSupport::refuse(this, ui->edt_ManIP, QStringLiteral("Management IP needs a value"));
    if (ui->edt_Mask->text().isEmpty())
        return DialogSupport::refuse(this, ui->edt_Mask, QStringLiteral("Management IP Mask needs a value"));
    // What could not be saved and opened again is not made.
    if (const auto over = CheckShelfLimits(controlsRecord()))
        return DialogSupport::refuseText(this, *over, {{&TRec_NG::NodeID, ui->edt_NodeID},
                                                       {&TRec_NG::NodeIP, ui->edt_NodeIP},
                                                       {&TRec_NG::ManIP, ui->edt_ManIP},
                                                       {&TRec_NG::Mask, ui->edt_Mask}});
    return true;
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
