#pragma once

#include <QDialog>

#include <initializer_list>
#include <memory>

class QCheckBox;
class QLabel;
class QGroupBox;
class QWidget;

namespace DialogSupport {

// Gives every edit, spin edit, combo box and list the text of the label that is its buddy as
// accessible name, and every button and check box its caption, where none is set.
void nameControls(QWidget* root);

// Places a check box on the top edge of a group box (a sibling, so that disabling the group
// leaves its title usable) and keeps it there when the group moves or resizes.
void attachTitleCheckBox(QGroupBox* group, QCheckBox* box);

// Gives labels that stand in different layouts one common width, and their controls another,
// so that the rows of several groups line up.
void alignLabels(std::initializer_list<QLabel*> labels);

// The parent the dialogs are shown over: the active window, if any.
QWidget* dialogParent();

// A failed check: the one-sentence message, then the cursor on the control to mend.
// Returns false, for `return refuse(...)` in a ValidateInput.
bool refuse(QWidget* dialog, QWidget* focus, const QString& text);

// The life of a record dialog: copy the caller's record in, show it in the controls, run
// the dialog modally, copy the record back whatever the result (it changes only through a
// successful OK), and return the modal result.
template <class Dialog, class Record>
int runRecordDialog(Record& rec)
{
    auto dialog = std::make_unique<Dialog>(dialogParent());
    dialog->Rec = rec;
    dialog->LoadControls();
    const int result = dialog->exec();
    rec = dialog->Rec;
    return result;
}

} // namespace DialogSupport
