#pragma once

#include <QString>

class QWidget;

// What the three block dialogs share beyond the fill pass.
namespace BlockDialog {

// A failed check: the one-sentence message, then the cursor on the control to mend.
bool fail(QWidget* dialog, QWidget* focus, const QString& text);

} // namespace BlockDialog
