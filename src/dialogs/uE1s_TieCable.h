#pragma once

#include "RunRecords.h"

#include <QDialog>

#include <memory>

class TReport;
namespace Ui { class E1s_TieCable; }

// Strip labels for both ends of a tie cable: each side's strips name the cable and the
// rack at the other end.
class TE1s_TieCable : public QDialog {
    Q_OBJECT
public:
    explicit TE1s_TieCable(TReport& host, QWidget* parent = nullptr);
    ~TE1s_TieCable() override;

    // Runs the dialog on a copy of `rec` and copies it back whatever the result. The first
    // tie is not part of the record: it starts at 1 at every opening.
    static int Execute(TReport& host, TRec_TieCable& rec);
    // The same with the run's own first tie, as a job keeps it; both come back.
    static int Execute(TReport& host, TTieCableRun& run);

    void LoadControls();
    bool ValidateInput();
    void StoreControls();

    TRec_TieCable Rec;
    // Shown by LoadControls and stored with the record by OK; a run of its own, not the
    // window's record, keeps it.
    std::int32_t FirstTie = 1;

private:
    // The record as the controls show it.
    TRec_TieCable controlsRecord() const;
    void btn_OkClick();

    std::unique_ptr<Ui::E1s_TieCable> ui;
    TReport* FHost = nullptr;   // the window's, which outlives the dialog
};
