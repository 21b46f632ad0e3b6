/*
 * Edits the record of an IFC fibre cable between two racks and makes its labels. Most values pass
 * straight between Rec and the controls, but the faces and the fibre count are numbers shown as
 * combo box text, which selectNumber and numberOf convert. ValidateInput works on a record built
 * from the controls, so a refused entry never reaches Rec. StoreControls has to run before
 * BuildLabels, which reads Rec.
 */
#include "uFiber_IFC.h"

#include "FiberTexts.h"
#include "DialogSupport.h"
#include "ScreenFit.h"
#include "FiberIfcPages.h"
#include "uReport.h"

#include "ui_uFiber_IFC.h"

namespace {

// Drop-down lists of numbers: the item with that text, else the first.
void selectNumber(QComboBox* box, int value)
{
    // findText gives -1 for a number that is not in the list, and the maximum turns that into item
    // 0.
    box->setCurrentIndex(qMax(0, box->findText(QString::number(value))));
}

std::int32_t numberOf(const QComboBox* box)
{
    // Text that does not parse as a whole number counts as 0, so callers can't tell it from a
    // typed 0.
    return FiberTexts::parseWhole(box->currentText()).value_or(0);
}

} // namespace

TFiber_IFC::TFiber_IFC(TReport& host, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Fiber_IFC>())
{
    FHost = &host;
    ui->setupUi(this);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    DialogSupport::connectButtons(this, ui->btn_Ok, ui->btn_Cancel, &TFiber_IFC::btn_OkClick);
    ScreenFit::keepButtonsOnScreen(this, ui->btn_Ok);
}

TFiber_IFC::~TFiber_IFC() = default;

int TFiber_IFC::Execute(TReport& host, TRec_IFC& rec)
{
    return DialogSupport::runRecordDialog<TFiber_IFC>(host, rec);
}

void TFiber_IFC::LoadControls()
{
    ui->edt_RackA->setText(Rec.RackA);
    ui->spin_ShelfA->setValue(Rec.ShelfA);
    selectNumber(ui->cb_FaceA, Rec.FaceA);
    ui->spin_TFNo->setValue(Rec.TFNo);
    // The list position stands for the route: index 1 is rB, and whatever else comes up is rA,
    // here and in controlsRecord.
    ui->cb_Route->setCurrentIndex(Rec.Route == rB ? 1 : 0);
    ui->cb_Fibers->setCurrentText(QString::number(Rec.Fibers));
    selectNumber(ui->cb_FaceB, Rec.FaceB);
    ui->spin_ShelfB->setValue(Rec.ShelfB);
    ui->edt_RackB->setText(Rec.RackB);
}

bool TFiber_IFC::ValidateInput()
{
    // The fibre count is freely typed; refusing it here keeps a half-stored record out of
    // both the dialog and the caller.
    const auto refused = CheckFiberIfc(controlsRecord(), ui->cb_Fibers->currentText());
    if (!refused)
        return true;
    // In the order of the record's fields (LabelFields.h).
    QWidget* const fields[] = {ui->edt_RackA, ui->spin_ShelfA, ui->cb_FaceA,  ui->spin_TFNo, ui->cb_Route,
                               ui->cb_Fibers, ui->cb_FaceB,    ui->spin_ShelfB, ui->edt_RackB};
    // The field number is the array index, so both orders must stay the same: field 5 is the fibre
    // count.
    return DialogSupport::refuse(this, fields[int(refused->field)], refused->message);
}

TRec_IFC TFiber_IFC::controlsRecord() const
{
    // Starting from Rec carries over what the dialog does not show.
    TRec_IFC r = Rec;
    r.RackA = ui->edt_RackA->text();
    r.ShelfA = ui->spin_ShelfA->value();
    r.FaceA = numberOf(ui->cb_FaceA);
    r.TFNo = ui->spin_TFNo->value();
    r.Route = ui->cb_Route->currentIndex() == 1 ? rB : rA;
    r.Fibers = numberOf(ui->cb_Fibers);
    r.FaceB = numberOf(ui->cb_FaceB);
    r.ShelfB = ui->spin_ShelfB->value();
    r.RackB = ui->edt_RackB->text();
    return r;
}

void TFiber_IFC::StoreControls()
{
    Rec = controlsRecord();
}

void TFiber_IFC::BuildLabels()
{
    // The callback reads the stored record, not the controls.
    FHost->showPages([this](report::Report& r) { AddFiberIfcPages(r, Rec); });
}

void TFiber_IFC::btn_OkClick()
{
    DialogSupport::acceptRun(*this, [this] { BuildLabels(); });
}
