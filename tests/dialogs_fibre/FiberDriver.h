#pragma once

// The controls of an open fibre dialog, found by name, and the two ways a test opens one:
// built and shown by the test, or opened by the class-level Execute.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>

#include <memory>

template <class Dialog>
struct DialogControls {
    Dialog* dialog = nullptr;
    template <class T = QWidget>
    T* get(const char* name) const
    {
        T* w = dialog->template findChild<T*>(QString::fromLatin1(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }
    void type(const char* edit, const QString& text) const
    {
        QLineEdit* e = get<QLineEdit>(edit);
        e->clear();
        QTest::keyClicks(e, text);
    }
    void spin(const char* name, int value) const
    {
        QSpinBox* s = get<QSpinBox>(name);
        s->selectAll();
        QTest::keyClicks(s, QString::number(value));
    }
    void check(const char* box, bool on) const { get<QCheckBox>(box)->setChecked(on); }
    void choose(const char* combo, int index) const { get<QComboBox>(combo)->setCurrentIndex(index); }
    void choose(const char* combo, const QString& item) const
    {
        QComboBox* c = get<QComboBox>(combo);
        c->setCurrentIndex(c->findText(item));
    }
    // Types over an editable combo box's text.
    void typeCombo(const char* combo, const QString& text) const
    {
        QLineEdit* e = get<QComboBox>(combo)->lineEdit();
        e->selectAll();
        e->del();
        QTest::keyClicks(e, text);
    }
    void ok() const { QTest::mouseClick(get<QPushButton>("btn_Ok"), Qt::LeftButton); }
};

// A dialog the test owns and shows itself (without exec).
template <class Dialog>
struct ShownDialog : DialogControls<Dialog> {
    std::unique_ptr<Dialog> owner;
};

template <class Dialog, class Record>
ShownDialog<Dialog> showRecordDialog(const Record& rec)
{
    ShownDialog<Dialog> s;
    s.owner = std::make_unique<Dialog>();
    s.dialog = s.owner.get();
    s.dialog->Rec = rec;
    s.dialog->LoadControls();
    s.dialog->show();
    s.dialog->activateWindow();
    if (!QTest::qWaitForWindowActive(s.dialog))
        qWarning("dialog not active");
    return s;
}

// The dialog Execute is running; closed with Cancel if the test gives up half-way.
template <class Dialog, class F>
void whileDialogExecutes(F drive)
{
    QTimer::singleShot(0, [drive] {
        auto* d = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        QVERIFY(d);
        const auto closer = qScopeGuard([d] { if (d->isVisible()) d->reject(); });
        drive(DialogControls<Dialog>{d});
    });
}
