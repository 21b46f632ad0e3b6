#pragma once

#include "Labels.Types.h"

#include <QDialog>

#include <memory>

class TReport;
namespace Ui { class Fiber_IFC; }

// Labels of an IFC fibre cable between two shelves: a shelf label per side, two route
// labels and two IFC labels (side A first, then side B first).
class TFiber_IFC : public QDialog {
    Q_OBJECT
public:
    explicit TFiber_IFC(TReport& host, QWidget* parent = nullptr);
    ~TFiber_IFC() override;

    // Runs the dialog on a copy of the caller's record and hands the copy back, whatever
    // the result; a cancelled or refused run leaves it as it came in.
    static int Execute(TReport& host, TRec_IFC& rec);

    void LoadControls();
    bool ValidateInput();
    void StoreControls();
    void BuildLabels();

    // The dialog's own record.
    TRec_IFC Rec;

private:
    // The record as the controls show it.
    TRec_IFC controlsRecord() const;
    void btn_OkClick();

    std::unique_ptr<Ui::Fiber_IFC> ui;
    TReport* FHost = nullptr;   // the window's, which outlives the dialog
};
