/*
 * Edits the record for a fibre cable that ends in a 3M drawer and makes up to three kinds of
 * labels from it. Each kind has a group of controls that is enabled while its check box is ticked,
 * and the same three flags travel in the record. The fibre count is an editable combo box, so it
 * is guarded twice: an event filter drops unwanted characters as they are typed, and the check on
 * OK sees the raw text. BuildLabels draws from Rec, which StoreControls must have filled first.
 */
#include "uFiber_3MDrawer.h"

#include "ui_uFiber_3MDrawer.h"

#include "DialogSupport.h"
#include "ScreenFit.h"
#include "DrawerTexts.h"
#include "FiberDrawerPages.h"
#include "LabelLayout.h"
#include "Messages.h"
#include "uReport.h"

#include <QKeyEvent>
#include <QLineEdit>

TFiber_3MDrawer::TFiber_3MDrawer(TReport& host, QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::Fiber_3MDrawer>())
{
    FHost = &host;
    ui->setupUi(this);
    DialogSupport::attachTitleCheckBox(ui->grp_CableInfo, ui->chbx_CableInfo);
    DialogSupport::attachTitleCheckBox(ui->grp_EndPointInfo, ui->chbx_EndPointInfo);
    DialogSupport::attachTitleCheckBox(ui->grp_DrawerInfo, ui->chbx_DrawerInfo);
    DialogSupport::alignLabels({ui->lbl_StacA, ui->lbl_StacB, ui->lbl_Route, ui->lbl_CableID,
                                ui->lbl_Fibers, ui->lbl_RemStac, ui->lbl_RemStartFib,
                                ui->lbl_RemFibers, ui->lbl_Distance, ui->lbl_DrawerNo});
    // Typing in an editable combo box reaches its inner line edit, so the filter has to sit there
    // and not on the box.
    ui->cb_Fibers->lineEdit()->installEventFilter(this);

    for (QCheckBox* box : {ui->chbx_CableInfo, ui->chbx_EndPointInfo, ui->chbx_DrawerInfo})
        connect(box, &QCheckBox::toggled, this, &TFiber_3MDrawer::EnableGroupsClick);
    DialogSupport::connectButtons(this, ui->btn_Ok, ui->btn_Cancel, &TFiber_3MDrawer::btn_OkClick);
    // No toggle has fired yet, so the groups are matched to the boxes' initial state by hand.
    EnableGroupsClick();
    ScreenFit::keepButtonsOnScreen(this, ui->btn_Ok);
}

TFiber_3MDrawer::~TFiber_3MDrawer() = default;

int TFiber_3MDrawer::Execute(TReport& host, TRec_3MDrawer& rec)
{
    return DialogSupport::runRecordDialog<TFiber_3MDrawer>(host, rec);
}

void TFiber_3MDrawer::showEvent(QShowEvent* event)
{
    // The base class handles the event first, then the focus is placed. This happens at each
    // showing, after the record has been loaded, so the choice follows the loaded check boxes.
    QDialog::showEvent(event);
    FormShow();
}

void TFiber_3MDrawer::FormShow()
{
    // The first edit of the first group that can take input.
    if (ui->chbx_CableInfo->isChecked())
        ui->edt_StacA->setFocus();
    else if (ui->chbx_EndPointInfo->isChecked())
        ui->edt_RemStac->setFocus();
    else if (ui->chbx_DrawerInfo->isChecked())
        ui->spin_DrawerNo->setFocus();
    else
        ui->chbx_CableInfo->setFocus();
}

void TFiber_3MDrawer::EnableGroupsClick()
{
    ui->grp_CableInfo->setEnabled(ui->chbx_CableInfo->isChecked());
    ui->grp_EndPointInfo->setEnabled(ui->chbx_EndPointInfo->isChecked());
    ui->grp_DrawerInfo->setEnabled(ui->chbx_DrawerInfo->isChecked());
}

bool TFiber_3MDrawer::eventFilter(QObject* watched, QEvent* event)
{
    // The event type is tested before the cast, which holds for key events only. Returning true
    // swallows the key; the rest goes on to the base class.
    if (watched == ui->cb_Fibers->lineEdit() && event->type() == QEvent::KeyPress
        && cb_FibersKeyPress(static_cast<const QKeyEvent&>(*event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

bool TFiber_3MDrawer::cb_FibersKeyPress(const QKeyEvent& key) const
{
    // Only typed characters are filtered; cursor keys and shortcuts carry no printable text.
    const QString text = key.text();
    // A key without text, or one held with Ctrl, Alt or Meta, is passed on so that shortcuts such
    // as Ctrl+V still work.
    if (text.isEmpty() || (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    // Codes below 32 pass too: Backspace arrives as 8 and Enter as 13, and dropping them would
    // make the box hard to edit. One refused printable character discards the whole key press.
    for (QChar c : text)
        if (c.unicode() >= 32 && !DrawerTexts::isFiberCountChar(c))
            return true;
    return false;
}

void TFiber_3MDrawer::LoadControls()
{
    ui->edt_StacA->setText(Rec.StacA);
    ui->edt_StacB->setText(Rec.StacB);
    ui->cb_Route->setCurrentText(Rec.Route);
    ui->spin_CableID->setValue(Rec.CableID);
    ui->cb_Fibers->setEditText(QString::number(Rec.Fibers));
    ui->edt_RemStac->setText(Rec.RemStac);
    ui->spin_RemStartFib->setValue(Rec.RemStartFib);
    ui->spin_RemFibers->setValue(Rec.RemFibers);
    ui->jce_Distance->setValue(Rec.Distance);
    ui->spin_DrawerNo->setValue(Rec.DrawerNo);
    ui->chbx_CableInfo->setChecked(Rec.CableInfo);
    ui->chbx_EndPointInfo->setChecked(Rec.EndPointInfo);
    ui->chbx_DrawerInfo->setChecked(Rec.DrawerInfo);
    // setChecked sends no toggle when the box already has that state, so the groups are brought in
    // line here in any case.
    EnableGroupsClick();
}

std::optional<std::int32_t> TFiber_3MDrawer::fiberCount() const
{
    bool ok = false;
    // The whole text must be a number: "24" gives 24, while an empty box or "24x" gives no value.
    const int value = ui->cb_Fibers->currentText().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

bool TFiber_3MDrawer::ValidateInput()
{
    // The raw count text goes in beside the record because controlsRecord keeps the old count when
    // the text can't be read, which would hide the mistake. The callback lets the check put its
    // question about a zero distance to the user.
    const auto fault = CheckFiberDrawer(controlsRecord(), ui->cb_Fibers->currentText(), [this] {
        return Messages::Confirm(QStringLiteral("Confirm"), QStringLiteral("Distance is 0\nIs this correct?"), this);
    });
    if (!fault)
        return true;
    // In TFiberDrawerField's order.
    QWidget* const fields[] = {ui->chbx_CableInfo, ui->edt_StacA,      ui->edt_StacB,
                               ui->cb_Fibers,      ui->edt_RemStac,    ui->spin_RemStartFib,
                               ui->spin_RemFibers, ui->jce_Distance,   ui->spin_DrawerNo};
    QWidget* const focus = fields[int(fault->field)];
    // With no message there is nothing to tell the user, so the control just gets the focus and
    // the run is still refused.
    if (fault->message.isEmpty()) {
        focus->setFocus();
        return false;
    }
    return DialogSupport::refuse(this, focus, fault->message);
}

TRec_3MDrawer TFiber_3MDrawer::controlsRecord() const
{
    // Fields that are not overwritten below, such as an unreadable fibre count, keep Rec's value.
    TRec_3MDrawer r = Rec;
    r.StacA = ui->edt_StacA->text();
    r.StacB = ui->edt_StacB->text();
    r.Route = ui->cb_Route->currentText();
    r.CableID = ui->spin_CableID->value();
    // Without cable labels the count is not checked; an unreadable one keeps the last value.
    if (const auto fibers = fiberCount())
        r.Fibers = *fibers;
    r.RemStac = ui->edt_RemStac->text();
    r.RemStartFib = ui->spin_RemStartFib->value();
    r.RemFibers = ui->spin_RemFibers->value();
    r.Distance = ui->jce_Distance->value();
    r.DrawerNo = ui->spin_DrawerNo->value();
    r.CableInfo = ui->chbx_CableInfo->isChecked();
    r.EndPointInfo = ui->chbx_EndPointInfo->isChecked();
    r.DrawerInfo = ui->chbx_DrawerInfo->isChecked();
    return r;
}

void TFiber_3MDrawer::StoreControls()
{
    // The ordering that follows changes Rec only; the two edits are left as typed here.
    Rec = controlsRecord();
    // The accepted record keeps the two stacs in the order the cable label prints them.
    if (Rec.CableInfo)
        LabelLayout::OrderPair(Rec.StacA, Rec.StacB);
}

void TFiber_3MDrawer::BuildLabels()
{
    FHost->showPages([this](report::Report& r) { AddFiberDrawerPages(r, Rec); });
}

void TFiber_3MDrawer::btn_OkClick()
{
    DialogSupport::acceptRun(*this, [this] { BuildLabels(); });
}
