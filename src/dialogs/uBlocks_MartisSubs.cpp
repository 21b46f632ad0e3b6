#include "uBlocks_MartisSubs.h"

#include "BlockFill.h"
#include "BlockLimits.h"
#include "DialogSupport.h"

#include "ui_uBlocks_MartisSubs.h"
#include "uReport.h"

#include <algorithm>
#include <utility>

TBlocks_MartisSubs::TBlocks_MartisSubs(TReport& host, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Blocks_MartisSubs>())
{
    FHost = &host;
    ui->setupUi(this);
    DialogSupport::connectButtons(this, ui->btn_Ok, ui->btn_Cancel, &TBlocks_MartisSubs::btn_OkClick);
}

TBlocks_MartisSubs::~TBlocks_MartisSubs() = default;

int TBlocks_MartisSubs::Execute(TReport& host, TRec_MartisSubs& rec)
{
    return DialogSupport::runRecordDialog<TBlocks_MartisSubs>(host, rec);
}

void TBlocks_MartisSubs::LoadControls()
{
    ui->edt_Node->setText(Rec.Node);
    ui->edt_MdfPos->setText(Rec.MdfPos);
    ui->spin_TpPos->setValue(Rec.TpPos);
    ui->spin_StartTie->setValue(Rec.StartTie);
    ui->spin_NumTies->setValue(Rec.NumTies);
    ui->cb_BlockType->setCurrentIndex(Rec.BlockType);
}

bool TBlocks_MartisSubs::ValidateInput()
{
    if (ui->edt_Node->text().isEmpty())
        return DialogSupport::refuse(this, ui->edt_Node, QStringLiteral("Node needs a value"));
    if (ui->edt_MdfPos->text().isEmpty())
        return DialogSupport::refuse(this, ui->edt_MdfPos, QStringLiteral("MDF position needs a value"));
    const QString tooMany = BlockCountMessage(QStringLiteral("Number of ties"), ui->spin_NumTies->value());
    if (!tooMany.isEmpty())
        return DialogSupport::refuse(this, ui->spin_NumTies, tooMany);
    const std::int32_t ties = ui->spin_NumTies->value();
    const std::pair<QString, QWidget*> tops[] = {
        {BlockTopMessage(QStringLiteral("T&P Position"), ui->spin_TpPos->value(), BlockPositionsPrinted(ties, 10)),
         ui->spin_TpPos},
        {BlockTopMessage(QStringLiteral("Start Tie No"), ui->spin_StartTie->value(), ties), ui->spin_StartTie}};
    for (const auto& [message, spin] : tops)
        if (!message.isEmpty())
            return DialogSupport::refuse(this, spin, message);
    // What could not be saved and opened again is not made.
    if (const auto over = CheckMartisSubsLimits(controlsRecord()))
        return DialogSupport::refuseText(this, *over, {{&TRec_MartisSubs::Node, ui->edt_Node},
                                                       {&TRec_MartisSubs::MdfPos, ui->edt_MdfPos}});
    return true;
}

TRec_MartisSubs TBlocks_MartisSubs::controlsRecord() const
{
    TRec_MartisSubs r = Rec;
    r.Node = ui->edt_Node->text();
    r.MdfPos = ui->edt_MdfPos->text();
    r.TpPos = ui->spin_TpPos->value();
    r.StartTie = ui->spin_StartTie->value();
    r.NumTies = ui->spin_NumTies->value();
    r.BlockType = std::max(0, ui->cb_BlockType->currentIndex());
    return r;
}

void TBlocks_MartisSubs::StoreControls()
{
    Rec = controlsRecord();
}

bool TBlocks_MartisSubs::FillBlocks()
{
    FBlocks.clear();
    return FillMartisSubsBlocks(FBlocks, Rec);
}

void TBlocks_MartisSubs::btn_OkClick()
{
    DialogSupport::acceptRun(*this, [this] {
        if (!FillBlocks())
            return false;
        FHost->ShowPages([this](report::Report& r) { LayoutBlockSheetsAndFree(r, std::move(FBlocks)); });
        return true;
    });
}
