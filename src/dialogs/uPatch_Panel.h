#pragma once

#include "Labels.Types.h"

#include <QDialog>

#include <memory>

class TReport;
namespace Ui { class Patch_Panel; }

// A strip over a patch panel's ports: numbered from a first text or typed one a line, laid
// out at the panel's pitch and groups.
class TPatch_Panel : public QDialog {
    Q_OBJECT
public:
    explicit TPatch_Panel(TReport& host, QWidget* parent = nullptr);
    ~TPatch_Panel() override;

    static int Execute(TReport& host, TRec_PatchPanel& rec);

    void LoadControls();
    bool ValidateInput();
    void StoreControls();
    void BuildLabels();
    void btn_OkClick();
    // Cancel or Esc over changed controls asks before they are dropped.
    void reject() override;

    // The dialog's own copy of the caller's record.
    TRec_PatchPanel Rec;

private:
    // The record as StoreControls would leave it.
    TRec_PatchPanel controlsRecord() const;
    // Enables the numbered or the typed controls, and shows the strip's length.
    void updateControls();

    TRec_PatchPanel FLoaded;   // what the controls showed when loaded
    std::unique_ptr<Ui::Patch_Panel> ui;
    TReport* FHost = nullptr;   // the window's, which outlives the dialog
};
