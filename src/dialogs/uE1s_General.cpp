#include "uE1s_General.h"

#include "BlockFill.h"
#include "BlockLimits.h"
#include "DialogSupport.h"

#include "ui_uE1s_General.h"
#include "uReport.h"

#include <algorithm>
#include <utility>

TE1s_General::TE1s_General(TReport& host, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::E1s_General>())
{
    FHost = &host;
    ui->setupUi(this);
    DialogSupport::connectButtons(this, ui->btn_Ok, ui->btn_Cancel, &TE1s_General::btn_OkClick);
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
    if (ui->edt_SysName->text().isEmpty())
        return DialogSupport::refuse(this, ui->edt_SysName, QStringLiteral("System Name needs a value"));
    if (ui->edt_SysPos->text().isEmpty())
        return DialogSupport::refuse(this, ui->edt_SysPos, QStringLiteral("System Position needs a value"));
    const QString tooMany = BlockCountMessage(QStringLiteral("Number of Ports"), ui->spin_TotalPorts->value());
    if (!tooMany.isEmpty())
        return DialogSupport::refuse(this, ui->spin_TotalPorts, tooMany);
    const TRec_E1sGeneral rec = controlsRecord();
    const bool shared = rec.BlockType == 1 || rec.BlockType == 3;   // RXI and TXO on one strip
    const std::int64_t positions = BlockPositionsPrinted(rec.TotalPorts, shared ? 4 : 10);
    const std::int64_t perCard = std::max(rec.PortsPerCard, 1);     // fewer: a card per port
    const std::int64_t cards = rec.TotalPorts <= 0 ? 0 : (rec.TotalPorts + perCard - 1) / perCard;
    const std::pair<QString, QWidget*> tops[] = {
        {BlockTopMessage(QStringLiteral("First Card No"), rec.Card, cards), ui->spin_Card},
        {BlockTopMessage(QStringLiteral("First RXI Position"), rec.FirstRxiPos, positions), ui->spin_FirstRxiPos},
        {shared ? QString() : BlockTopMessage(QStringLiteral("First TXO Position"), rec.FirstTxoPos, positions),
         ui->spin_FirstTxoPos}};
    for (const auto& [message, spin] : tops)
        if (!message.isEmpty())
            return DialogSupport::refuse(this, spin, message);
    // What could not be saved and opened again is not made.
    if (const auto over = CheckE1Limits(controlsRecord()))
        return DialogSupport::refuseText(this, *over, {{&TRec_E1sGeneral::SysName, ui->edt_SysName},
                                                       {&TRec_E1sGeneral::SysPos, ui->edt_SysPos}});
    return true;
}

TRec_E1sGeneral TE1s_General::controlsRecord() const
{
    TRec_E1sGeneral r = Rec;
    r.SysName = ui->edt_SysName->text();
    r.SysPos = ui->edt_SysPos->text();
    r.Card = ui->spin_Card->value();
    r.PortsPerCard = ui->spin_PortsPerCard->value();
    r.TotalPorts = ui->spin_TotalPorts->value();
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

bool TE1s_General::FillBlocks()
{
    FBlocks.clear();
    return FillE1Blocks(FBlocks, Rec);
}

void TE1s_General::btn_OkClick()
{
    DialogSupport::acceptRun(*this, [this] {
        if (!FillBlocks())
            return false;
        FHost->ShowPages([this](report::Report& r) { LayoutBlockSheetsAndFree(r, std::move(FBlocks)); });
        return true;
    });
}
