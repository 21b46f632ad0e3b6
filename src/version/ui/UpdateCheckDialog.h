#pragma once

#include "ProgressDialog.h"
#include "UpdateContext.h"

namespace updates {

// "Checking for updates...", a busy bar and Cancel. Shown while a version check that takes
// more than a moment runs in a worker; Cancel (or Esc) ends the check.
class UpdateCheckDialog : public ProgressDialog {
    Q_OBJECT
public:
    explicit UpdateCheckDialog(QWidget* parent = nullptr);

    // CheckForUpdate in a worker thread; the dialog appears when the check has not ended
    // after kShowDelayMs. False, silently, when the user cancelled.
    static bool Check(const UpdateContext& ctx);

    static constexpr int kShowDelayMs = 400;
};

} // namespace updates
