/*
 * Edits a tie cable record together with the number of its first tie, and makes the strips for
 * both ends. The first tie lives beside Rec in FirstTie, so loading, checking, storing and drawing
 * each handle the two side by side. Both Execute overloads meet in the one that takes a
 * TTieCableRun, which copies the run in, shows the dialog and copies it out again.
 */
#include "uE1s_TieCable.h"

#include "BlockPages.h"
#include "DialogSupport.h"
#include "ScreenFit.h"

#include "ui_uE1s_TieCable.h"
#include "uReport.h"

#include <algorithm>

TE1s_TieCable::TE1s_TieCable(TReport& host, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::E1s_TieCable>())
{
    FHost = &host;
    ui->setupUi(this);
    ui->spin_FirstTie->setValue(FirstTie);
    connect(ui->btn_Ok, &QPushButton::clicked, this, &TE1s_TieCable::btn_OkClick);
    connect(ui->btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    ScreenFit::keepButtonsOnScreen(this, ui->btn_Ok);
}

TE1s_TieCable::~TE1s_TieCable() = default;

int TE1s_TieCable::Execute(TReport& host, TRec_TieCable& rec)
{
    // The caller's record has no place for a first tie, so the run starts at 1 and the number
    // reached in the dialog is dropped afterwards.
    TTieCableRun run{rec, 1};
    const int result = Execute(host, run);
    rec = run.rec;
    return result;
}

int TE1s_TieCable::Execute(TReport& host, TTieCableRun& run)
{
    auto dialog = std::make_unique<TE1s_TieCable>(host, DialogSupport::dialogParent());
    dialog->Rec = run.rec;
    dialog->FirstTie = run.firstTie;
    dialog->LoadControls();
    const int result = dialog->exec();
    // Copied back without looking at the result: after a cancel Rec and FirstTie still hold what
    // was put in, unless StoreControls has run.
    run = {dialog->Rec, dialog->FirstTie};
    return result;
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
    ui->spin_FirstTie->setValue(FirstTie);
}

bool TE1s_TieCable::ValidateInput()
{
    // The first tie goes in as its own argument because controlsRecord does not carry it.
    const auto fault = CheckTieCable(controlsRecord(), ui->spin_FirstTie->value());
    if (!fault)
        return true;
    // In TTieCableField's order.
    QWidget* const fields[] = {ui->edt_RackA,   ui->edt_RackB, ui->edt_CableName, ui->spin_NumTies,
                               ui->spin_PosA,   ui->spin_PosB, ui->spin_FirstTie};
    // The field number picks the control, so a new field needs its entry at the same position in
    // the array; field 6 is the first tie.
    return DialogSupport::refuse(this, fields[int(fault->field)], fault->message);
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

void TE1s_TieCable::btn_OkClick()
{
    DialogSupport::acceptRun(*this, [this] {
        FHost->showPages([this](report::Report& r) { AddTieCablePages(r, Rec, FirstTie); });
    });
}
