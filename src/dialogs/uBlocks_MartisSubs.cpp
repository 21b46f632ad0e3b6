/*
 * Edits one record in a modal dialog and, on OK, has the host show the pages made from it.
 * LoadControls shows Rec, and StoreControls writes it back only after ValidateInput has passed.
 * Both of those read the controls through controlsRecord, so what was checked is what gets stored.
 */
#include "uBlocks_MartisSubs.h"

#include "BlockPages.h"
#include "DialogSupport.h"
#include "ScreenFit.h"

#include "ui_uBlocks_MartisSubs.h"
#include "uReport.h"

#include <algorithm>

TBlocks_MartisSubs::TBlocks_MartisSubs(TReport& host, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Blocks_MartisSubs>())
{
    FHost = &host;
    ui->setupUi(this);
    DialogSupport::connectButtons(this, ui->btn_Ok, ui->btn_Cancel, &TBlocks_MartisSubs::btn_OkClick);
    ScreenFit::keepButtonsOnScreen(this, ui->btn_Ok);
}

// Defined here, where the type behind ui is complete, because its unique_ptr must be able to
// delete it.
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
    const auto fault = CheckMartisSubs(controlsRecord());
    if (!fault)
        return true;
    // In TMartisSubsField's order.
    QWidget* const fields[] = {ui->edt_Node, ui->edt_MdfPos, ui->spin_NumTies, ui->spin_TpPos, ui->spin_StartTie};
    // The field's number is the index, so a new field needs its control at the matching place in
    // the array.
    return DialogSupport::refuse(this, fields[int(fault->field)], fault->message);
}

TRec_MartisSubs TBlocks_MartisSubs::controlsRecord() const
{
    // Starting from Rec keeps whatever the record holds beyond these six controls.
    TRec_MartisSubs r = Rec;
    r.Node = ui->edt_Node->text();
    r.MdfPos = ui->edt_MdfPos->text();
    r.TpPos = ui->spin_TpPos->value();
    r.StartTie = ui->spin_StartTie->value();
    r.NumTies = ui->spin_NumTies->value();
    // A combo box with nothing chosen reports -1, which is stored as 0.
    r.BlockType = std::max(0, ui->cb_BlockType->currentIndex());
    return r;
}

void TBlocks_MartisSubs::StoreControls()
{
    Rec = controlsRecord();
}

void TBlocks_MartisSubs::btn_OkClick()
{
    DialogSupport::acceptRun(*this, [this] {
        FHost->showPages([this](report::Report& r) { AddMartisSubsPages(r, Rec); });
    });
}
