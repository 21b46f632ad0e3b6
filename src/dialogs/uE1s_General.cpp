/*
 * Edits the record of a 2 Mbps system and makes its block strip labels. LoadControls fills the
 * controls from Rec; controlsRecord builds a record from them, which ValidateInput checks without
 * touching Rec and StoreControls then keeps. The pages are drawn from Rec, so it has to be stored
 * before the callback in btn_OkClick runs.
 */
#include "uE1s_General.h"

#include "BlockPages.h"
#include "DialogSupport.h"
#include "ScreenFit.h"

#include "ui_uE1s_General.h"
#include "uReport.h"

#include <algorithm>

TE1s_General::TE1s_General(TReport& host, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::E1s_General>())
{
    FHost = &host;
    ui->setupUi(this);
    DialogSupport::connectButtons(this, ui->btn_Ok, ui->btn_Cancel, &TE1s_General::btn_OkClick);
    ScreenFit::keepButtonsOnScreen(this, ui->btn_Ok);
}

TE1s_General::~TE1s_General() = default;

int TE1s_General::Execute(TReport& host, TRec_E1sGeneral& rec)
{
    return DialogSupport::runRecordDialog<TE1s_General>(host, rec);
}

void TE1s_General::LoadControls()
{
    ui->edt_SysName->setText(Rec.SysName);
    ui->edt_SysPos->setText(Rec.SysPos);
    ui->spin_Card->setValue(Rec.Card);
    ui->spin_PortsPerCard->setValue(Rec.PortsPerCard);
    ui->spin_TotalPorts->setValue(Rec.TotalPorts);
    ui->cb_PortsCountFrom->setCurrentIndex(Rec.PortsCountFrom);
    ui->cb_BlockType->setCurrentIndex(Rec.BlockType);
    ui->spin_FirstRxiPos->setValue(Rec.FirstRxiPos);
    ui->spin_FirstTxoPos->setValue(Rec.FirstTxoPos);
}

bool TE1s_General::ValidateInput()
{
    const auto fault = CheckE1(controlsRecord());
    if (!fault)
        return true;
    // In TE1Field's order.
    QWidget* const fields[] = {ui->edt_SysName, ui->edt_SysPos,       ui->spin_TotalPorts,
                               ui->spin_Card,   ui->spin_FirstRxiPos, ui->spin_FirstTxoPos};
    // The fault's field is used as an index, so the array and the enum must change together: field
    // 2 focuses the total ports, field 3 the card.
    return DialogSupport::refuse(this, fields[int(fault->field)], fault->message);
}

TRec_E1sGeneral TE1s_General::controlsRecord() const
{
    // Fields without a control keep what Rec holds.
    TRec_E1sGeneral r = Rec;
    r.SysName = ui->edt_SysName->text();
    r.SysPos = ui->edt_SysPos->text();
    r.Card = ui->spin_Card->value();
    r.PortsPerCard = ui->spin_PortsPerCard->value();
    r.TotalPorts = ui->spin_TotalPorts->value();
    // A combo box with nothing selected reports index -1, which is stored as 0, the first choice.
    // In the block type below, -1 cast straight to eight bits would become 255.
    r.PortsCountFrom = std::max(0, ui->cb_PortsCountFrom->currentIndex());
    r.BlockType = std::uint8_t(std::max(0, ui->cb_BlockType->currentIndex()));
    r.FirstRxiPos = ui->spin_FirstRxiPos->value();
    r.FirstTxoPos = ui->spin_FirstTxoPos->value();
    return r;
}

void TE1s_General::StoreControls()
{
    Rec = controlsRecord();
}

void TE1s_General::btn_OkClick()
{
    DialogSupport::acceptRun(*this, [this] {
        FHost->showPages([this](report::Report& r) { AddE1Pages(r, Rec); });
    });
}
