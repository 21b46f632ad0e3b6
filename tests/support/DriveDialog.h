#pragma once

// Drives a dialog as a user does: typing over what a control holds, picking list items
// with the keyboard, clicking buttons, and working a modal dialog that a class-level Execute
// opens. Shared by the dialog tests of every label family.
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QtTest>

#include <functional>

template <class W = QWidget>
W* control(QWidget* dialog, const char* name)
{
    W* w = dialog->findChild<W*>(QString::fromLatin1(name));
    if (!w)
        qFatal("no control %s", name);
    return w;
}

// Replaces what an edit, an editable combo box or a spin edit holds: select all, delete, type.
inline void typeInto(QWidget* w, const QString& text)
{
    w->setFocus();
    QLineEdit* edit = qobject_cast<QLineEdit*>(w);
    if (auto* combo = qobject_cast<QComboBox*>(w))
        edit = combo->lineEdit();
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) {
        spin->selectAll();
        QTest::keyClick(spin, Qt::Key_Delete);
        QTest::keyClicks(spin, text);
        return;
    }
    QVERIFY(edit);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

inline void typeInto(QWidget* dialog, const char* name, const QString& text)
{
    typeInto(control(dialog, name), text);
}

// Picks a drop-down item with the arrow keys.
inline void chooseItem(QWidget* dialog, const char* name, const QString& item)
{
    auto* combo = control<QComboBox>(dialog, name);
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Home);
    for (int i = 0; i < combo->count() && combo->currentText() != item; ++i)
        QTest::keyClick(combo, Qt::Key_Down);
    QCOMPARE(combo->currentText(), item);
}

inline void click(QWidget* dialog, const char* name)
{
    QTest::mouseClick(control<QAbstractButton>(dialog, name), Qt::LeftButton);
}

// Shows a dialog built by the test and makes it the active window, so focus is real.
inline bool showActive(QWidget& dialog)
{
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    dialog.activateWindow();
    return QTest::qWaitForWindowActive(&dialog);
}

// The control that has the focus; an editable combo box's focus lies with its line edit.
inline QString focusName()
{
    QWidget* w = QApplication::focusWidget();
    if (w && qobject_cast<QComboBox*>(w->parentWidget()))
        w = w->parentWidget();
    return w ? w->objectName() : QString();
}

// Runs a class-level Execute while `drive` works the modal dialog it opens. Whatever the
// drive leaves open is cancelled, so a failing check cannot hang the test. Returns what
// Execute returned; `driven` tells whether a dialog was found to drive.
inline int executeWhile(const std::function<int()>& execute, const std::function<void(QDialog*)>& drive,
                        bool* driven = nullptr)
{
    if (driven)
        *driven = false;
    QTimer::singleShot(0, [drive, driven] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            qWarning("no modal dialog");
            return;
        }
        QPointer<QDialog> guard(dialog);
        dialog->activateWindow();
        if (QTest::qWaitForWindowActive(dialog)) {
            if (driven)
                *driven = true;
            drive(dialog);
        } else {
            qWarning("dialog did not become active");
        }
        if (guard && guard->isVisible())
            guard->reject();
    });
    return execute();
}
