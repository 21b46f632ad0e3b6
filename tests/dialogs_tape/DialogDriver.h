#pragma once

// Drives the tape dialogs as a user would: typing into controls, clicking buttons, reading
// what the messages and the preview received.
#include "MessageRecorder.h"
#include "PreviewRecorder.h"
#include "uReport.h"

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

// The report host, the message recorder and the preview recorder a dialog run needs.
struct RunSeams {
    TReport host;
    MessageRecorder messages;
    PreviewRecorder preview;
    RunSeams() { Report = &host; }
    ~RunSeams() { Report = nullptr; }
};

template <class W = QWidget>
W* control(QWidget* dialog, const char* name)
{
    W* w = dialog->findChild<W*>(QString::fromLatin1(name));
    if (!w)
        qFatal("no control %s", name);
    return w;
}

// Replaces what a control holds by typing, as a user selecting it all and typing over it.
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

inline void click(QWidget* dialog, const char* name)
{
    QTest::mouseClick(control<QAbstractButton>(dialog, name), Qt::LeftButton);
}

inline void showAndActivate(QWidget* dialog)
{
    dialog->show();
    dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(dialog));
}

inline QString focusName()
{
    QWidget* w = QApplication::focusWidget();
    // An editable combo box's focus lies with its line edit.
    if (w && qobject_cast<QComboBox*>(w->parentWidget()))
        w = w->parentWidget();
    return w ? w->objectName() : QString();
}

// Runs a class-level Execute while `drive` works the modal dialog it opens.
inline int executeWhile(const std::function<int()>& execute, const std::function<void(QDialog*)>& drive)
{
    QTimer::singleShot(0, [drive] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            qWarning("no modal dialog");
            return;
        }
        QPointer<QDialog> guard(dialog);
        // Focus is only real in the active window.
        dialog->activateWindow();
        if (QTest::qWaitForWindowActive(dialog))
            drive(dialog);
        else
            qWarning("dialog did not become active");
        // Whatever the drive left open is cancelled, so a failing check cannot hang the test.
        if (guard && guard->isVisible())
            guard->reject();
    });
    return execute();
}
