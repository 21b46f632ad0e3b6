/*
 * Shows the message, then moves the focus, and returns false for a check to pass on.
 */
#include "BlockDialog.h"

#include "Messages.h"

#include <QWidget>

namespace BlockDialog {

bool fail(QWidget* dialog, QWidget* focus, const QString& text)
{
    Messages::ShowMessage(text, dialog);
    focus->setFocus(Qt::OtherFocusReason);
    return false;
}

} // namespace BlockDialog
