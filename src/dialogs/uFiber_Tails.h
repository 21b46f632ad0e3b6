#pragma once

#include "Labels.Types.h"

#include <QDialog>

#include <memory>

class TReport;
namespace Ui { class Fiber_Tails; }

// Patch tail labels of one traffic path: system tails, 3M tails and drawer labels, each
// made while its group's check box is ticked.
class TFiber_Tails : public QDialog {
    Q_OBJECT
public:
    explicit TFiber_Tails(TReport& host, QWidget* parent = nullptr);
    ~TFiber_Tails() override;

    // Runs the dialog on a copy of the caller's record and hands the copy back, whatever
    // the result; a cancelled or refused run leaves it as it came in.
    static int Execute(TReport& host, TRec_Tails& rec);

    void LoadControls();
    bool ValidateInput();
    void StoreControls();
    void BuildLabels();

    // The dialog's own record.
    TRec_Tails Rec;

private:
    // The record as StoreControls would leave it.
    TRec_Tails controlsRecord() const;
    void EnableGroupsClick();
    void btn_OkClick();

    std::unique_ptr<Ui::Fiber_Tails> ui;
    TReport* FHost = nullptr;   // the window's, which outlives the dialog
};
