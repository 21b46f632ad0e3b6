#pragma once

#include "Labels.Types.h"

#include <QDialog>

#include <memory>

class TReport;
namespace Ui { class Cable_Wrap; }

// Wraps around cables, one a line: the text turned across the tape and repeated round the
// cable, the tape as long as the circumference plus the overlap.
class TCable_Wrap : public QDialog {
    Q_OBJECT
public:
    explicit TCable_Wrap(TReport& host, QWidget* parent = nullptr);
    ~TCable_Wrap() override;

    static int Execute(TReport& host, TRec_CableWrap& rec);

    void LoadControls();
    bool ValidateInput();
    void StoreControls();
    void BuildLabels();
    void btn_OkClick();
    // Cancel or Esc over changed controls asks before they are dropped.
    void reject() override;

    // The dialog's own copy of the caller's record.
    TRec_CableWrap Rec;

private:
    TRec_CableWrap controlsRecord() const;
    void updateLength();

    TRec_CableWrap FLoaded;   // what the controls showed when loaded
    std::unique_ptr<Ui::Cable_Wrap> ui;
    TReport* FHost = nullptr;   // the window's, which outlives the dialog
};
