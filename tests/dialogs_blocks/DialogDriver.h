#pragma once

#include "../blocks/SheetText.h"
#include "MessageRecorder.h"
#include "PreviewRecorder.h"
#include "TestFiles.h"
#include "uReport.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QAccessibleInterface>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>

#include <functional>

// Drives the block dialogs as a user does: typing into edits, picking list items with the
// keyboard, clicking buttons.
namespace driver {

template <class W>
W* child(QWidget* dialog, const char* name)
{
    W* w = dialog->findChild<W*>(QLatin1String(name));
    if (!w)
        qFatal("no control %s", name);
    return w;
}

// Replaces what an edit or spin edit holds with typed text.
inline void type(QWidget* dialog, const char* name, const QString& text)
{
    QWidget* w = child<QWidget>(dialog, name);
    w->setFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        edit->selectAll();
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Delete);
    } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) {
        spin->selectAll();
        if (text.isEmpty())
            QTest::keyClick(spin, Qt::Key_Delete);
    }
    QTest::keyClicks(w, text);
}

// Picks a drop-down item with the arrow keys.
inline void choose(QWidget* dialog, const char* name, const QString& item)
{
    auto* combo = child<QComboBox>(dialog, name);
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Home);
    for (int i = 0; i < combo->count() && combo->currentText() != item; ++i)
        QTest::keyClick(combo, Qt::Key_Down);
    QCOMPARE(combo->currentText(), item);
}

inline void click(QWidget* dialog, const char* name)
{
    QTest::mouseClick(child<QAbstractButton>(dialog, name), Qt::LeftButton);
}

// Shows a dialog built by the test and makes it the active window, so focus is real.
inline bool showActive(QDialog& dialog)
{
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    return QTest::qWaitForWindowActive(&dialog);
}

// Runs `execute` (which opens a modal dialog) and drives the dialog from inside its loop;
// whatever the driving does, the dialog is closed afterwards so a failure cannot hang.
inline void whileModal(const std::function<void()>& execute, const std::function<void(QDialog*)>& drive)
{
    bool driven = false;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!d)
            return;
        driven = true;
        drive(d);
        if (d->isVisible())
            d->reject();
    });
    execute();
    QVERIFY(driven);
}

// Every edit, spin edit and list is named for screen readers by its buddy label.
inline void checkAccessibleNames(QDialog& dialog)
{
    int labelled = 0;
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        QWidget* buddy = label->buddy();
        QVERIFY2(buddy, qPrintable(label->objectName()));
        QString shown = label->text();
        shown.replace(QLatin1String("&&"), QLatin1String("\x01")).remove(QLatin1Char('&')).replace(QChar(1), QLatin1Char('&'));
        QCOMPARE(buddy->accessibleName(), shown);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(buddy);
        QVERIFY(iface);
        // On Linux a drop-down list reports its current item as its name and is named by
        // its label through the label relation.
        if (!qobject_cast<QComboBox*>(buddy))
            QCOMPARE(iface->text(QAccessible::Name), shown);
        bool related = false;
        for (const auto& rel : iface->relations(QAccessible::Label))
            related = related || rel.first->object() == label;
        QVERIFY2(related, qPrintable(label->objectName()));
        ++labelled;
    }
    QVERIFY(labelled > 0);
    for (QAbstractButton* b : dialog.findChildren<QAbstractButton*>())
        QCOMPARE(b->accessibleName(), b->text());
}

// Saves the dialog as the user sees it, named for the scale it was taken at.
inline QString screenshot(QDialog& dialog, const QString& name)
{
    const QString path = testOutputDir(QStringLiteral("dialogs_blocks")) + QLatin1Char('/') + name
                         + QStringLiteral("@%1x.png").arg(dialog.devicePixelRatioF());
    dialog.grab().save(path);
    return path;
}

// The sheets of the last preview, read back as text.
inline QStringList shownSheets(const PreviewRecorder& preview)
{
    return preview.last() ? reportText(*preview.last()) : QStringList{};
}

} // namespace driver
