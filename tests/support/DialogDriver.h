#pragma once

// Drives a dialog as a user does: typing over what a control holds, picking list items
// with the keyboard, clicking buttons, and working a modal dialog that a class-level Execute
// opens. Shared by the dialog tests of every label family.
#include "MessageRecorder.h"
#include "PreviewRecorder.h"
#include "TestFiles.h"
#include "uReport.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>
#include <type_traits>

// The report host, the message recorder and the preview recorder a dialog run needs.
struct RunSeams {
    TReport host;
    MessageRecorder messages;
    PreviewRecorder preview{host};
};

// The control of that name; a missing one ends the test program, naming it.
template <class W = QWidget>
W* control(QWidget* dialog, const char* name)
{
    W* w = dialog->findChild<W*>(QString::fromLatin1(name));
    if (!w)
        qFatal("No control: %s", name);
    return w;
}

// Replaces what an edit holds by pasting, as a user brings in a long text.
inline void pasteInto(QWidget* w, const QString& text)
{
    QLineEdit* edit = qobject_cast<QLineEdit*>(w);
    if (auto* combo = qobject_cast<QComboBox*>(w))
        edit = combo->lineEdit();
    QVERIFY(edit);
    QApplication::clipboard()->setText(text);
    edit->setFocus();
    edit->selectAll();
    QTest::keySequence(edit, QKeySequence::Paste);
}

// Replaces what an edit, an editable combo box or a spin edit holds: select all, delete, type
// (or paste, for a long text).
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
    // Nobody types thousands of letters: they paste them.
    if (text.size() > 1000)
        return pasteInto(edit, text);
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

// Enters a value as the user would: a drop-down list gets the item picked, any other control
// the text typed over.
inline void enterInto(QWidget* dialog, const char* name, const QString& text)
{
    auto* combo = dialog->findChild<QComboBox*>(QString::fromLatin1(name));
    if (combo && !combo->isEditable())
        chooseItem(dialog, name, text);
    else
        typeInto(dialog, name, text);
}

// Controls and what goes into them, entered in this order.
struct Entry {
    const char* control = nullptr;
    QString text;
};
using Entries = QList<Entry>;

inline void enterAll(QWidget* dialog, const Entries& entries)
{
    for (const Entry& e : entries)
        enterInto(dialog, e.control, e.text);
}

// The current data row's value in `column`, like QFETCH for a name known at run time; a
// missing column or another type ends the test program, naming it.
template <class T = QString>
T column(const char* name)
{
    return *static_cast<T*>(QTest::qData(name, qMetaTypeId<T>()));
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

inline void showAndActivate(QWidget* dialog)
{
    QVERIFY(showActive(*dialog));
}

// The control that has the focus, as the user sees it: the focus of an editable combo box or
// a spin box lies with its own line edit.
inline QString focusName()
{
    QWidget* w = QApplication::focusWidget();
    if (w && (qobject_cast<QComboBox*>(w->parentWidget()) || qobject_cast<QAbstractSpinBox*>(w->parentWidget())))
        w = w->parentWidget();
    return w ? w->objectName() : QString();
}

// What the user sees after OK on input the dialog refuses: that one message, the cursor on the
// control to mend, the dialog still open, no preview, and the record as it came in.
template <class Dialog, class Record = std::remove_cvref_t<decltype(Dialog::Rec)>>
void checkRefused(const Dialog& d, const MessageRecorder& messages, const PreviewRecorder& preview,
                  const QString& message, const QString& focus, const Record& start)
{
    QCOMPARE(messages.texts(), QStringList{message});
    QVERIFY(QApplication::focusWidget());
    QCOMPARE(focusName(), focus);
    QVERIFY(d.isVisible());
    QCOMPARE(d.result(), 0);
    QCOMPARE(preview.shows(), 0);
    QCOMPARE(d.Rec, start);
}

// Every edit, spin edit and list is named for screen readers by its buddy label, every
// button by its caption.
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

// Saves the dialog as the user sees it under the test output folder of `area`, named for
// the scale it was taken at.
inline QString screenshot(QDialog& dialog, const QString& area, const QString& name)
{
    const QString path = testOutputDir(area) + QLatin1Char('/') + name
                         + QStringLiteral("@%1x.png").arg(dialog.devicePixelRatioF());
    dialog.grab().save(path);
    return path;
}

// Works the next modal dialog once it is open and active: `drive` runs on it, and whatever
// the drive leaves open is cancelled, so a failing check cannot hang the test. `driven`
// tells whether a dialog was found to drive. Every way of working a modal dialog goes
// through here.
inline void driveNextModal(const std::function<void(QDialog*)>& drive, bool* driven = nullptr)
{
    if (driven)
        *driven = false;
    QTimer::singleShot(0, [drive, driven] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            QTest::qFail("No modal dialog to drive", __FILE__, __LINE__);
            return;
        }
        QPointer<QDialog> guard(dialog);
        dialog->activateWindow();
        if (QTest::qWaitForWindowActive(dialog)) {
            if (driven)
                *driven = true;
            drive(dialog);
        } else {
            QTest::qFail("The modal dialog did not become active", __FILE__, __LINE__);
        }
        if (guard && guard->isVisible())
            guard->reject();
    });
}

// Runs a class-level Execute while `drive` works the modal dialog it opens; returns what
// Execute returned.
inline int executeWhile(const std::function<int()>& execute, const std::function<void(QDialog*)>& drive,
                        bool* driven = nullptr)
{
    driveNextModal(drive, driven);
    return execute();
}

// Like executeWhile, for a test that only needs to know the dialog was driven.
inline void whileModal(const std::function<void()>& execute, const std::function<void(QDialog*)>& drive)
{
    bool driven = false;
    executeWhile([&] { execute(); return 0; }, drive, &driven);
    QVERIFY(driven);
}

// The controls of an open record dialog, found by name, set the quick way (no keystrokes
// where none are needed), for tests about what a run makes rather than how it is typed.
template <class Dialog>
struct DialogControls {
    Dialog* dialog = nullptr;
    template <class T = QWidget>
    T* get(const char* name) const { return control<T>(dialog, name); }
    void type(const char* edit, const QString& text) const { typeInto(get<QLineEdit>(edit), text); }
    void spin(const char* name, int value) const { typeInto(get<QSpinBox>(name), QString::number(value)); }
    void check(const char* box, bool on) const { get<QCheckBox>(box)->setChecked(on); }
    void choose(const char* combo, int index) const { get<QComboBox>(combo)->setCurrentIndex(index); }
    void choose(const char* combo, const QString& item) const
    {
        QComboBox* c = get<QComboBox>(combo);
        c->setCurrentIndex(c->findText(item));
    }
    // Types over an editable combo box's text.
    void typeCombo(const char* combo, const QString& text) const { typeInto(get<QComboBox>(combo), text); }
    void ok() const { click(dialog, "btn_Ok"); }
};

// A record dialog the test owns, loaded with `rec` and shown (without exec) when it is made.
template <class Dialog>
struct ShownDialog : DialogControls<Dialog> {
    using Record = std::remove_cvref_t<decltype(Dialog::Rec)>;
    std::unique_ptr<Dialog> owner;

    explicit ShownDialog(TReport& host, const Record& rec = {})
        : owner(std::make_unique<Dialog>(host))
    {
        this->dialog = owner.get();
        this->dialog->Rec = rec;
        this->dialog->LoadControls();
        if (!showActive(*this->dialog))
            qWarning("dialog not active");
    }
};

template <class Dialog, class Record>
ShownDialog<Dialog> showRecordDialog(TReport& host, const Record& rec)
{
    return ShownDialog<Dialog>(host, rec);
}

// Drives the dialog of type Dialog that Execute is about to run, through its controls.
template <class Dialog, class F>
void whileDialogExecutes(F drive)
{
    driveNextModal([drive](QDialog* open) {
        auto* d = qobject_cast<Dialog*>(open);
        QVERIFY2(d, "The modal dialog is not the one expected");
        drive(DialogControls<Dialog>{d});
    });
}
