#pragma once

#include "UpdateContext.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace updates {

// "Checking for updates...", a busy bar and Cancel, built in code. Shown while a version
// check that takes more than a moment runs in a worker; Cancel (or Esc) ends the check.
class UpdateCheckDialog : public QDialog {
    Q_OBJECT
public:
    explicit UpdateCheckDialog(QWidget* parent = nullptr);

    // CheckForUpdate in a worker thread; the dialog appears when the check has not ended
    // after kShowDelayMs. False, silently, when the user cancelled.
    static bool Check(const UpdateContext& ctx);

    QLabel* StatusPanel() const { return FStatus; }
    QPushButton* CancelButton() const { return FCancel; }

    static constexpr int kShowDelayMs = 400;

private:
    QLabel* FStatus = nullptr;
    QProgressBar* FProgress = nullptr;
    QPushButton* FCancel = nullptr;
};

} // namespace updates
