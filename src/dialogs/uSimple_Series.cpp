/*
 * Asks for a numbered label series, with a preview and an accepted result that both come from
 * LabelLayout::numberedSeries on the same three controls. Ask copies the caller's record into Rec,
 * fills the controls and runs the dialog; a change in any of the controls refreshes the preview.
 * OK works the series out again, and only a series without fault is kept in Rec and FTexts and
 * closes the dialog. Ask then hands Rec back through its argument.
 */
#include "uSimple_Series.h"

#include "ui_uSimple_Series.h"

#include "DialogSupport.h"
#include "ScreenFit.h"
#include "LabelSeries.h"

TSimple_Series::TSimple_Series(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::Simple_Series>())
{
    ui->setupUi(this);
    setFixedSize(sizeHint().expandedTo(size()));
    LoadControls();
    connect(ui->edt_First, &QLineEdit::textChanged, this, &TSimple_Series::updatePreview);
    connect(ui->spin_Count, &QSpinBox::valueChanged, this, &TSimple_Series::updatePreview);
    connect(ui->spin_Step, &QSpinBox::valueChanged, this, &TSimple_Series::updatePreview);
    connect(ui->btn_Ok, &QPushButton::clicked, this, &TSimple_Series::btn_OkClick);
    connect(ui->btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    ScreenFit::keepButtonsOnScreen(this, ui->btn_Ok);
}

TSimple_Series::~TSimple_Series() = default;

QStringList TSimple_Series::Ask(QWidget* parent, TRec_SimpleSeries& rec)
{
    TSimple_Series dialog(parent);
    dialog.Rec = rec;
    // The constructor filled the controls from a default Rec; they are filled again now that Rec
    // holds the caller's values.
    dialog.LoadControls();
    if (dialog.exec() != QDialog::Accepted)
        return {};
    rec = dialog.Rec;
    return dialog.texts();
}

void TSimple_Series::LoadControls()
{
    ui->edt_First->setText(Rec.First);
    ui->spin_Count->setValue(Rec.Count);
    ui->spin_Step->setValue(Rec.Step);
    // Typing replaces the first text rather than adding to it.
    ui->edt_First->selectAll();
    // Called outright because setting a control to the value it already has emits no change
    // signal, and the constructor loads the controls before it connects them.
    updatePreview();
}

void TSimple_Series::StoreControls()
{
    Rec.First = ui->edt_First->text();
    Rec.Count = ui->spin_Count->value();
    Rec.Step = ui->spin_Step->value();
}

void TSimple_Series::updatePreview()
{
    const LabelLayout::LabelSeries s
        = LabelLayout::numberedSeries(ui->edt_First->text(), ui->spin_Count->value(), ui->spin_Step->value());
    QString text;
    if (!s.ok())
        text = ui->edt_First->text().isEmpty() ? QString() : s.error;   // nothing typed is no fault yet
    else if (s.texts.size() == 1)
        text = QStringLiteral("%1 (1 label)").arg(s.texts.front());
    else
        text = QStringLiteral("%1 to %2 (%3 labels)").arg(s.texts.front(), s.texts.back()).arg(s.texts.size());
    ui->lbl_Preview->setText(text);
    // A value label: screen readers read its text as its description.
    ui->lbl_Preview->setAccessibleDescription(text);
}

void TSimple_Series::btn_OkClick()
{
    using Fault = LabelLayout::LabelSeries::Fault;
    LabelLayout::LabelSeries s
        = LabelLayout::numberedSeries(ui->edt_First->text(), ui->spin_Count->value(), ui->spin_Step->value());
    if (!s.ok()) {
        // The focus goes to the control at fault; whatever is not a step or count fault is put
        // down to the first text.
        QWidget* focus = s.fault == Fault::Step ? static_cast<QWidget*>(ui->spin_Step)
                         : s.fault == Fault::Count ? static_cast<QWidget*>(ui->spin_Count)
                                                   : static_cast<QWidget*>(ui->edt_First);
        DialogSupport::refuse(this, focus, s.error);
        return;
    }
    StoreControls();
    FTexts = std::move(s.texts);
    accept();
}
