#pragma once

#include "Labels.Types.h"

#include <QDialog>

#include <memory>

class TReport;
namespace Ui { class E1s_General; }

// Strip labels of the T&P blocks of a 2 Mbps system: which card and port is wired to which
// block position, on the RXI and the TXO side.
class TE1s_General : public QDialog {
    Q_OBJECT
public:
    explicit TE1s_General(TReport& host, QWidget* parent = nullptr);
    ~TE1s_General() override;

    // Runs the dialog on a copy of `rec` and copies it back whatever the result.
    static int Execute(TReport& host, TRec_E1sGeneral& rec);

    void LoadControls();
    bool ValidateInput();
    void StoreControls();

    TRec_E1sGeneral Rec;

private:
    // The record as the controls show it.
    TRec_E1sGeneral controlsRecord() const;
    void btn_OkClick();

    std::unique_ptr<Ui::E1s_General> ui;
    TReport* FHost = nullptr;   // the window's, which outlives the dialog
};
