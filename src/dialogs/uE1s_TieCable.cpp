#include "uE1s_TieCable.h"

#include "BlockFill.h"
#include "BlockLimits.h"
#include "DialogSupport.h"

#include "ui_uE1s_TieCable.h"
#include "uReport.h"

#include <algorithm>
#include <utility>

TE1s_TieCable::TE1s_TieCable(TReport& host, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::E1s_TieCable>())
{
    FHost = &host;
    ui->setupUi(this);
    ui->spin_FirstTie->setValue(1);
    connect(ui->btn_Ok, &QPushButton::clicked, this, &TE1s_TieCable::btn_OkClick);
    connect(ui->btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

TE1s_TieCable::~TE1s_TieCable() = default;

int TE1s_TieCable::Execute(TReport& host, TRec_TieCable& rec)
{
    return DialogSupport::runRecordDialog<TE1s_TieCable>(host, rec);
}

void TE1s_TieCable::LoadControls()
{
    ui->edt_RackA->setText(Rec.RackA);
    ui->spin_PosA->setValue(Rec.PosA);
    ui->edt_CableName->setText(Rec.CableName);
    ui->spin_NumTies->setValue(Rec.NumTies);
    ui->cb_BlockType->setCurrentIndex(Rec.BlockType);
    ui->spin_PosB->setValue(Rec.PosB);
    ui->edt_RackB->setText(Rec.RackB);
}

bool TE1s_TieCable::ValidateInput()
{
    if (ui->edt_RackA->text().isEmpty())
        return DialogSupport::refuse(this, ui->edt_RackA, QStringLiteral("Rack A needs a value"));
    if (ui->edt_RackB->text().isEmpty())
        return DialogSupport::refuse(this, ui->edt_RackB, QStringLiteral("Rack B needs a value"));
    if (ui->edt_CableName->text().isEmpty())
        return DialogSupport::refuse(this, ui->edt_CableName, QStringLiteral("Cable name needs a value"));
    if (ui->spin_NumTies->value() == 0)
        return DialogSupport::refuse(this, ui->spin_NumTies, QStringLiteral("Number of ties cannot be 0"));
    const QString tooMany = BlockCountMessage(QStringLiteral("Number of ties"), ui->spin_NumTies->value());
    if (!tooMany.isEmpty())
        return DialogSupport::refuse(this, ui->spin_NumTies, tooMany);
    const std::int32_t ties = ui->spin_NumTies->value();
    const std::int64_t positions = BlockPositionsPrinted(ties, 10);
    const std::pair<QString, QWidget*> tops[] = {
        {BlockTopMessage(QStringLiteral("Position Side A"), ui->spin_PosA->value(), positions), ui->spin_PosA},
        {BlockTopMessage(QStringLiteral("Position Side B"), ui->spin_PosB->value(), positions), ui->spin_PosB},
        {BlockTopMessage(QStringLiteral("First Tie"), ui->spin_FirstTie->value(), ties), ui->spin_FirstTie}};
    for (const auto& [message, spin] : tops)
        if (!message.isEmpty())
            return DialogSupport::refuse(this, spin, message);
    // What could not be saved and opened again is not made.
    if (const auto over = CheckTieCableLimits(controlsRecord(), ui->spin_FirstTie->value()))
        return DialogSupport::refuseText(this, *over, {{&TRec_TieCable::RackA, ui->edt_RackA},
                                                       {&TRec_TieCable::RackB, ui->edt_RackB},
                                                       {&TRec_TieCable::CableName, ui->edt_CableName}});
    return true;
}

TRec_TieCable TE1s_TieCable::controlsRecord() const
{
    TRec_TieCable r = Rec;
    r.RackA = ui->edt_RackA->text();
    r.PosA = ui->spin_PosA->value();
    r.CableName = ui->edt_CableName->text();
    r.NumTies = ui->spin_NumTies->value();
    r.BlockType = std::max(0, ui->cb_BlockType->currentIndex());
    r.PosB = ui->spin_PosB->value();
    r.RackB = ui->edt_RackB->text();
    return r;
}

void TE1s_TieCable::StoreControls()
{
    Rec = controlsRecord();
    FirstTie = ui->spin_FirstTie->value();
}

bool TE1s_TieCable::FillBlocks()
{
    FBlocks.clear();
    return FillTieCableBlocks(FBlocks, Rec, FirstTie);
}

void TE1s_TieCable::btn_OkClick()
{
    DialogSupport::acceptRun(*this, [this] {
        if (!FillBlocks())
            return false;
        FHost->ShowPages([this](report::Report& r) { LayoutBlockSheetsAndFree(r, std::move(FBlocks)); });
        return true;
    });
}
