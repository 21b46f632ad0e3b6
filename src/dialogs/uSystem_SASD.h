#pragma once

#include "Labels.Types.h"

#include <QDialog>

#include <memory>

class TReport;
namespace Ui { class System_SASD; }

// Labels of an SAS-D node: as ATN, plus the VLAN and the optional circuit, serial and
// faults numbers.
class TSystem_SASD : public QDialog {
    Q_OBJECT
public:
    explicit TSystem_SASD(TReport& host, QWidget* parent = nullptr);
    ~TSystem_SASD() override;

    static int Execute(TReport& host, TRec_SASD& rec);

    void LoadControls();
    bool ValidateInput();
    void StoreControls();
    void BuildLabels();
    void btn_OkClick();

    // The dialog's own copy of the caller's record.
    TRec_SASD Rec;

private:
    // The record as StoreControls would leave it.
    TRec_SASD controlsRecord() const;
    std::unique_ptr<Ui::System_SASD> ui;
    TReport* FHost = nullptr;   // the window's, which outlives the dialog
};
