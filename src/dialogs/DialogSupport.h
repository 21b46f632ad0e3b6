#pragma once

#include "LabelFields.h"
#include "LabelLimits.h"

#include <QDialog>
#include <QStringList>

#include <QAbstractButton>

#include <initializer_list>
#include <memory>
#include <type_traits>
#include <utility>

class QCheckBox;
class QComboBox;
class QLabel;
class QGroupBox;
class QWidget;
class TReport;

namespace DialogSupport {

// Places a check box on the top edge of a group box (a sibling, so that disabling the group
// leaves its title usable) and keeps it there when the group moves or resizes.
void attachTitleCheckBox(QGroupBox* group, QCheckBox* box);

// Gives labels that stand in different layouts one common width, and their controls another,
// so that the rows of several groups line up.
void alignLabels(std::initializer_list<QLabel*> labels);

// The "Code" choices as a dialog lists them, in TCodeKind's order, each named for the
// symbol it makes on the tape (a QR there is a Micro QR).
QStringList codeChoiceTexts();

// Fills a "Label Size" drop-down with the media of a label type's choice, in the order of the
// table of media ("3.5mm" ... "36mm", then the tubes), each item keeping the index its record
// keeps; and reads and sets that index. An index the list does not hold chooses 9 mm tape.
void fillMediaChoice(QComboBox* combo, TMediaChoice which);
int chosenMedium(const QComboBox* combo);
void chooseMedium(QComboBox* combo, int index);

// What a label of `labelMm` takes of the tape on a Brother printer spoken to directly, before
// the printer is chosen: its least margin at each end, and the leader of a run's first label.
QString tapeLengthLine(double labelMm);

// The parent the dialogs are shown over: the active window, if any.
QWidget* dialogParent();

// A failed check: the one-sentence message, then the cursor on the control to mend.
// Returns false, for `return refuse(...)` in a ValidateInput.
bool refuse(QWidget* dialog, QWidget* focus, const QString& text);

// A text that would make a label past its limits: the sentence, then the cursor on the edit
// that holds it (the first edit given when none of them does).
template <class Rec>
bool refuseText(QWidget* dialog, const LabelLimits::TTextOverLimits<Rec>& over,
                std::initializer_list<std::pair<QString Rec::*, QWidget*>> edits)
{
    QWidget* focus = edits.begin()->second;
    for (const auto& [field, edit] : edits)
        if (field == over.field)
            focus = edit;
    return refuse(dialog, focus, over.message);
}

// The life of a record dialog that makes its pages in `host`: copy the caller's record in,
// show it in the controls, run the dialog modally, copy the record back whatever the result
// (it changes only through a successful OK), and return the modal result.
template <class Dialog, class Record>
int runRecordDialog(TReport& host, Record& rec)
{
    auto dialog = std::make_unique<Dialog>(host, dialogParent());
    dialog->Rec = rec;
    dialog->LoadControls();
    const int result = dialog->exec();
    rec = dialog->Rec;
    return result;
}

// Connects OK to the dialog's handler and Cancel to reject.
template <class Dialog>
void connectButtons(Dialog* dialog, QAbstractButton* ok, QAbstractButton* cancel, void (Dialog::*okClick)())
{
    QObject::connect(ok, &QAbstractButton::clicked, dialog, okClick);
    QObject::connect(cancel, &QAbstractButton::clicked, dialog, &QDialog::reject);
}

// OK of a dialog: `ready` checks and stores the run (false keeps the dialog open), then
// `build`, which keeps the dialog open too where it returns false; the dialog closes once
// the preview is back.
template <class Dialog, class Ready, class Build>
void acceptRun(Dialog& dialog, Ready ready, Build build)
{
    if (!ready())
        return;
    if constexpr (std::is_same_v<std::invoke_result_t<Build>, bool>) {
        if (!build())
            return;
    } else {
        build();
    }
    dialog.accept();
}

// OK of a record dialog: its checks, its record, then `build`, as above.
template <class Dialog, class Build>
void acceptRun(Dialog& dialog, Build build)
{
    acceptRun(
        dialog,
        [&dialog] {
            if (!dialog.ValidateInput())
                return false;
            dialog.StoreControls();
            return true;
        },
        build);
}

} // namespace DialogSupport
