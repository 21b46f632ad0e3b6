#pragma once

#include "../blocks/SheetText.h"
#include "DriveDialog.h"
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
    return control<W>(dialog, name);
}

inline void type(QWidget* dialog, const char* name, const QString& text)
{
    typeInto(dialog, name, text);
}

inline void choose(QWidget* dialog, const char* name, const QString& item)
{
    chooseItem(dialog, name, item);
}

// Runs `execute` (which opens a modal dialog) and drives the dialog from inside its loop.
inline void whileModal(const std::function<void()>& execute, const std::function<void(QDialog*)>& drive)
{
    bool driven = false;
    executeWhile([&] { execute(); return 0; }, drive, &driven);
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
