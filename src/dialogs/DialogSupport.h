#pragma once

#include <QDialog>

#include <initializer_list>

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

} // namespace DialogSupport
