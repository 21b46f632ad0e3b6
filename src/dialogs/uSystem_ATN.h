#pragma once

#include "Labels.Types.h"

#include <QDialog>

#include <memory>

class TReport;
namespace Ui { class System_ATN; }

// Shelf labels of an ATN node: shelf, node ID and node IP address.
class TSystem_ATN : public QDialog {
    Q_OBJECT
public:
    explicit TSystem_ATN(TReport& host, QWidget* parent = nullptr);
    ~TSystem_ATN() override;

    static int Execute(TReport& host, TRec_ATN& rec);

    void LoadControls();
    bool ValidateInput();
    void StoreControls();
    void BuildLabels();
    void btn_OkClick();

    // The dialog's own copy of the caller's record.
    TRec_ATN Rec;

private:
    // The record as StoreControls would leave it.
    TRec_ATN controlsRecord() const;
    std::unique_ptr<Ui::System_ATN> ui;
    TReport* FHost = nullptr;   // the window's, which outlives the dialog
};
