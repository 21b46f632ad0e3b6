#pragma once

#include "Labels.Types.h"

#include <QDialog>

#include <memory>
#include <optional>

class QKeyEvent;
class TReport;
namespace Ui { class Fiber_3MDrawer; }

// Labels for a fibre cable ending in a 3M drawer: the cable label (twice), the end point
// label and the drawer label, each kind chosen by its group's check box.
class TFiber_3MDrawer : public QDialog {
    Q_OBJECT
public:
    explicit TFiber_3MDrawer(TReport& host, QWidget* parent = nullptr);
    ~TFiber_3MDrawer() override;

    static int Execute(TReport& host, TRec_3MDrawer& rec);

    void LoadControls();
    bool ValidateInput();
    void StoreControls();
    void BuildLabels();
    void btn_OkClick();
    void EnableGroupsClick();

    // The dialog's own copy of the caller's record.
    TRec_3MDrawer Rec;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The controls as a record, the stacs as typed.
    TRec_3MDrawer controlsRecord() const;
    void FormShow();
    // True when the typed key is to be discarded.
    bool cb_FibersKeyPress(const QKeyEvent& key) const;
    std::optional<std::int32_t> fiberCount() const;

    std::unique_ptr<Ui::Fiber_3MDrawer> ui;
    TReport* FHost = nullptr;   // the window's, which outlives the dialog
};
