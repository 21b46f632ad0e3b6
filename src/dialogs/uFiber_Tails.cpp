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
    ui->cb_FirstPort->setCurrentIndex(Rec.FirstPort < ui->cb_FirstPort->count() ? Rec.FirstPort : 0);
    ui->edt_3MSys->setText(Rec.Sys3M);
    ui->edt_3MRem->setText(Rec.Rem3M);
    ui->cb_Swapped->setCurrentIndex(Rec.Swapped ? 1 : 0);
    ui->edt_EquipType->setText(Rec.EquipType);
    ui->chbx_System->setChecked(Rec.SystemTails);
    ui->chbx_3M->setChecked(Rec.Labels3M);
    ui->chbx_Drawer->setChecked(Rec.DrawerLabels);
    EnableGroupsClick();
}

bool TFiber_Tails::ValidateInput()
{
    struct Check {
        bool active;
        QLineEdit* edit;
        const char* message;
    };
    const bool sys = ui->chbx_System->isChecked();
    const bool m3 = ui->chbx_3M->isChecked();
    const bool drawer = ui->chbx_Drawer->isChecked();
    const Check checks[] = {
        {true, ui->edt_Traffic, "Traffic name needs a value"},
        {sys, ui->edt_SysSys, "System side needs a value"},
        {sys, ui->edt_SysRem, "Remote side needs a value"},
        {m3, ui->edt_3MSys, "3M side needs a value"},
        {m3, ui->edt_3MRem, "Remote side needs a value"},
        {drawer, ui->edt_EquipType, "Equip type needs a value"},
    };
    for (const Check& c : checks) {
        if (c.active && c.edit->text().isEmpty())
            return DialogSupport::refuse(this, c.edit, QString::fromLatin1(c.message));
    }
    // What could not be saved and opened again is not made.
    if (const auto over = CheckFiberTailsLimits(controlsRecord()))
        return DialogSupport::refuseText(this, *over, {{&TRec_Tails::Traffic, ui->edt_Traffic},
                                                       {&TRec_Tails::Circuit, ui->edt_Circuit},
                                                       {&TRec_Tails::SysSys, ui->edt_SysSys},
                                                       {&TRec_Tails::SysRem, ui->edt_SysRem},
                                                       {&TRec_Tails::Sys3M, ui->edt_3MSys},
                                                       {&TRec_Tails::Rem3M, ui->edt_3MRem},
                                                       {&TRec_Tails::EquipType, ui->edt_EquipType}});
    return true;
}

TRec_Tails TFiber_Tails::controlsRecord() const
{
    TRec_Tails r = Rec;
    r.Traffic = LabelLayout::trimControls(ui->edt_Traffic->text());
    r.Circuit = LabelLayout::trimControls(ui->edt_Circuit->text());
    r.SysSys = ui->edt_SysSys->text();
    r.SysRem = ui->edt_SysRem->text();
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
