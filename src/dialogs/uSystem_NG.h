#pragma once

#include "Labels.Types.h"

#include <QDialog>

#include <memory>

class TReport;
namespace Ui { class System_NG; }

// Shelf labels of an NG node: as ATN, plus the management address and its mask.
class TSystem_NG : public QDialog {
    Q_OBJECT
public:
    explicit TSystem_NG(TReport& host, QWidget* parent = nullptr);
    ~TSystem_NG() override;

    static int Execute(TReport& host, TRec_NG& rec);

    void LoadControls();
    bool ValidateInput();
    void StoreControls();
    void BuildLabels();
    void btn_OkClick();

    // The dialog's own copy of the caller's record.
    TRec_NG Rec;

private:
    // The record as StoreControls would leave it.
    TRec_NG controlsRecord() const;
    std::unique_ptr<Ui::System_NG> ui;
    TReport* FHost = nullptr;   // the window's, which outlives the dialog
};
