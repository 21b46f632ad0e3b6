/*
 * Edits the record of a traffic path's patch tails and makes the chosen kinds of labels. Three
 * check boxes enable their groups and are stored as flags in the record. controlsRecord is the one
 * place where the controls become a record, so ValidateInput checks the same values that
 * StoreControls later keeps. BuildLabels draws from Rec and also reports a run that could make no
 * system tails.
 */
#include "uFiber_Tails.h"

#include "DialogSupport.h"
#include "ScreenFit.h"
#include "FiberTailsPages.h"
#include "LabelLayout.h"
#include "Messages.h"
#include "uReport.h"

#include "ui_uFiber_Tails.h"

TFiber_Tails::TFiber_Tails(TReport& host, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Fiber_Tails>())
{
    FHost = &host;
    ui->setupUi(this);
    // The dialog keeps the size its layout asks for and can't be resized by the user.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    for (QCheckBox* box : {ui->chbx_System, ui->chbx_3M, ui->chbx_Drawer})
        connect(box, &QCheckBox::toggled, this, &TFiber_Tails::EnableGroupsClick);
    DialogSupport::connectButtons(this, ui->btn_Ok, ui->btn_Cancel, &TFiber_Tails::btn_OkClick);
    ScreenFit::keepButtonsOnScreen(this, ui->btn_Ok);
}

TFiber_Tails::~TFiber_Tails() = default;

int TFiber_Tails::Execute(TReport& host, TRec_Tails& rec)
{
    return DialogSupport::runRecordDialog<TFiber_Tails>(host, rec);
}

// Greys out the groups only; their contents stay and are still read by controlsRecord.
void TFiber_Tails::EnableGroupsClick()
{
    ui->grp_System->setEnabled(ui->chbx_System->isChecked());
    ui->grp_3M->setEnabled(ui->chbx_3M->isChecked());
    ui->grp_Drawer->setEnabled(ui->chbx_Drawer->isChecked());
}

void TFiber_Tails::LoadControls()
{
    ui->edt_Traffic->setText(Rec.Traffic);
    ui->edt_Circuit->setText(Rec.Circuit);
    ui->edt_SysSys->setText(Rec.SysSys);
    ui->edt_SysRem->setText(Rec.SysRem);
    // An index beyond the list falls back to the first entry: with three items, 2 is kept and 3
    // becomes 0.
    ui->cb_FirstPort->setCurrentIndex(Rec.FirstPort < ui->cb_FirstPort->count() ? Rec.FirstPort : 0);
    ui->edt_3MSys->setText(Rec.Sys3M);
    ui->edt_3MRem->setText(Rec.Rem3M);
    ui->cb_Swapped->setCurrentIndex(Rec.Swapped ? 1 : 0);
    ui->edt_EquipType->setText(Rec.EquipType);
    ui->chbx_System->setChecked(Rec.SystemTails);
    ui->chbx_3M->setChecked(Rec.Labels3M);
    ui->chbx_Drawer->setChecked(Rec.DrawerLabels);
    // Needed even though the boxes are connected, because a box that already had the loaded state
    // sends no toggle.
    EnableGroupsClick();
}

bool TFiber_Tails::ValidateInput()
{
    const auto refusal = CheckFiberTails(controlsRecord());
    if (!refusal)
        return true;
    // The controls are looked up by field and not by position, so the order of the pairs does not
    // matter. Only text edits are listed.
    const std::pair<TTailsField, QLineEdit*> edits[] = {
        {TTailsField::Traffic, ui->edt_Traffic}, {TTailsField::Circuit, ui->edt_Circuit},
        {TTailsField::SysSys, ui->edt_SysSys},   {TTailsField::SysRem, ui->edt_SysRem},
        {TTailsField::Sys3M, ui->edt_3MSys},     {TTailsField::Rem3M, ui->edt_3MRem},
        {TTailsField::EquipType, ui->edt_EquipType},
    };
    // A refusal for a field that is not in the table lands on the first edit.
    QWidget* focus = ui->edt_Traffic;
    for (const auto& [field, edit] : edits)
        if (field == refusal->field)
            focus = edit;
    return DialogSupport::refuse(this, focus, refusal->message);
}

TRec_Tails TFiber_Tails::controlsRecord() const
{
    TRec_Tails r = Rec;
    // Traffic and circuit are cleaned here, before the check, so what is checked is also what gets
    // stored and printed. The other texts are taken as typed.
    r.Traffic = LabelLayout::trimControls(ui->edt_Traffic->text());
    r.Circuit = LabelLayout::trimControls(ui->edt_Circuit->text());
    r.SysSys = ui->edt_SysSys->text();
    r.SysRem = ui->edt_SysRem->text();
    // No selection gives -1, which would turn into 255 in eight bits; it is stored as 0.
    r.FirstPort = std::uint8_t(qMax(0, ui->cb_FirstPort->currentIndex()));
    r.Sys3M = ui->edt_3MSys->text();
    r.Rem3M = ui->edt_3MRem->text();
    r.Swapped = ui->cb_Swapped->currentIndex() == 1;
    r.EquipType = ui->edt_EquipType->text();
    r.SystemTails = ui->chbx_System->isChecked();
    r.Labels3M = ui->chbx_3M->isChecked();
    r.DrawerLabels = ui->chbx_Drawer->isChecked();
    return r;
}

void TFiber_Tails::StoreControls()
{
    Rec = controlsRecord();
}

void TFiber_Tails::BuildLabels()
{
    // The outcome is known only once the pages are being added, so the message is raised from
    // inside the callback, with this dialog as its parent.
    FHost->showPages([this](report::Report& r) {
        // The user is told rather than left with a run that quietly lacks the system tails.
        if (AddFiberTailsPages(r, Rec) == TTailsOutcome::NoSystemTails)
            Messages::ShowMessage(QStringLiteral("\"To System\" makes no system tail labels, "
                                                 "so choose TXO or RXI to first port for them."),
                                  this);
    });
}

void TFiber_Tails::btn_OkClick()
{
    DialogSupport::acceptRun(*this, [this] { BuildLabels(); });
}
