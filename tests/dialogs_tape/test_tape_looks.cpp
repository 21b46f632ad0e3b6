// How the tape dialogs look: nothing clipped or overlapping, labels lined up, every control
// named for screen readers. Run at 100 % and (as test_tape_looks_200) at 200 %; the
// screenshots land in test-output/dialogs_tape.
#include "TestFiles.h"
#include "uFiber_3MDrawer.h"
#include "uReport.h"
#include "uSimple_Labels.h"
#include "uSystem_ATN.h"
#include "uSystem_NG.h"
#include "uSystem_SASD.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QtTest>

#include <memory>

namespace {

// Names are the dialog classes without their leading T. Whatever matches none of the four tests
// ends up as the SAS-D dialog, so a misspelt name shows only later, when the window title is
// compared. The caller owns the dialog.
std::unique_ptr<QDialog> makeDialog(TReport& host, const QString& which)
{
    if (which == QStringLiteral("Simple_Labels"))
        return std::make_unique<TSimple_Labels>(host);
    if (which == QStringLiteral("Fiber_3MDrawer")) {
        auto d = std::make_unique<TFiber_3MDrawer>(host);
        d->LoadControls();
        return d;
    }
    if (which == QStringLiteral("System_ATN")) {
        auto d = std::make_unique<TSystem_ATN>(host);
        d->LoadControls();
        return d;
    }
    if (which == QStringLiteral("System_NG")) {
        auto d = std::make_unique<TSystem_NG>(host);
        d->LoadControls();
        return d;
    }
    auto d = std::make_unique<TSystem_SASD>(host);
    d->LoadControls();
    return d;
}

// Gives the widget's rectangle in the dialog's coordinates, so that widgets inside different
// groups can be compared. The dialog must be an ancestor of the widget, as mapTo requires.
QRect inDialog(QWidget* w, QWidget* dialog)
{
    return QRect(w->mapTo(dialog, QPoint(0, 0)), w->size());
}

bool isInput(QWidget* w)
{
    return qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QComboBox*>(w)
           || qobject_cast<QListWidget*>(w) || qobject_cast<QAbstractButton*>(w);
}

} // namespace

class TestTapeLooks : public QObject {
    Q_OBJECT
private slots:
    void dialog_data();
    void dialog();

private:
    // One host serves every row; each dialog is destroyed at the end of its row, before the next
    // is made.
    TReport FHost;
};

// The first column must be a name makeDialog tests for, or System_SASD; the second is the exact
// window title.
void TestTapeLooks::dialog_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("caption");
    QTest::newRow("simple") << "Simple_Labels" << "Simple Labels";
    QTest::newRow("3M drawer") << "Fiber_3MDrawer" << "3M Drawer Labels";
    QTest::newRow("ATN") << "System_ATN" << "ATN Shelf Labels";
    QTest::newRow("NG") << "System_NG" << "NG Shelf Labels";
    QTest::newRow("SAS-D") << "System_SASD" << "SAS-D Labels";
}

void TestTapeLooks::dialog()
{
    QFETCH(QString, which);
    QFETCH(QString, caption);
    std::unique_ptr<QDialog> d = makeDialog(FHost, which);
    // Layouts settle their final geometry when the window is shown, so nothing is measured before
    // it is exposed.
    d->show();
    QVERIFY(QTest::qWaitForWindowExposed(d.get()));
    QCOMPARE(d->windowTitle(), caption);
    // Fixed size: the frame cannot be dragged larger or smaller.
    QCOMPARE(d->minimumSize(), d->maximumSize());

    const QRect client = d->rect();
    // The search is recursive, so widgets inside groups are checked too. The first failing check
    // leaves the function and ends this row.
    for (QWidget* w : d->findChildren<QWidget*>()) {
        // Hidden widgets have no meaningful place, and a menu is a window of its own, outside the
        // dialog's rectangle.
        if (!w->isVisibleTo(d.get()) || w->inherits("QMenu"))
            continue;
        const QString name = w->objectName();
        // Qt gives this prefix to the helper widgets it creates inside its own controls.
        if (name.startsWith(QStringLiteral("qt_")))
            continue;
        QVERIFY2(client.contains(inDialog(w, d.get())), qPrintable(name + QStringLiteral(" sticks out")));
        if (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w)) {
            // The size hint is what the text needs in the current font; anything smaller would cut
            // it off.
            QVERIFY2(w->width() >= w->sizeHint().width(), qPrintable(name + QStringLiteral(" is clipped")));
            QVERIFY2(w->height() >= w->sizeHint().height(), qPrintable(name + QStringLiteral(" is clipped")));
        }
        // The inner edits of spin and combo boxes speak through their owners.
        const bool inner = qobject_cast<QAbstractSpinBox*>(w->parentWidget()) || qobject_cast<QComboBox*>(w->parentWidget());
        if (isInput(w) && !inner) {
            // Qt keeps ownership of the interface, so it is not deleted here.
            QAccessibleInterface* acc = QAccessible::queryAccessibleInterface(w);
            QVERIFY(acc);
            QVERIFY2(!acc->text(QAccessible::Name).isEmpty(), qPrintable(name + QStringLiteral(" has no accessible name")));
        }
        // Every label names a control beside it, except unit labels.
        if (auto* label = qobject_cast<QLabel*>(w); label && !label->buddy())
            QVERIFY2(label->text() == QStringLiteral("mm") || label->text() == QStringLiteral("km"), qPrintable(name + QStringLiteral(" has no buddy")));
    }

    // Labels in one column, their controls in the next, across groups too.
    QList<QLabel*> labels;
    for (QLabel* l : d->findChildren<QLabel*>())
        if (l->buddy() && l->objectName() != QStringLiteral("lbl_Labels"))
            labels << l;
    // Also guards the front() calls below, which need at least one label.
    QVERIFY(!labels.isEmpty());
    // The first label found and its buddy set the two columns that the others must match to the
    // pixel.
    const int labelLeft = inDialog(labels.front(), d.get()).left();
    const int controlLeft = inDialog(labels.front()->buddy(), d.get()).left();
    for (QLabel* l : labels) {
        QCOMPARE(inDialog(l, d.get()).left(), labelLeft);
        QCOMPARE(inDialog(l->buddy(), d.get()).left(), controlLeft);
        // right() is the last pixel inside the label, so strictly less means that the two do not
        // share a column of pixels.
        QVERIFY(inDialog(l, d.get()).right() < controlLeft);
        // A label stands level with its control.
        QVERIFY(std::abs(inDialog(l, d.get()).center().y() - inDialog(l->buddy(), d.get()).center().y()) <= 2);
    }

    // A group's title check box sits on its top edge, clear of the group's controls.
    for (QGroupBox* g : d->findChildren<QGroupBox*>()) {
        // The pairing is by name alone: a group grp_X needs a check box chbx_X somewhere in the
        // dialog.
        const QString box = QString(g->objectName()).replace(QStringLiteral("grp_"), QStringLiteral("chbx_"));
        auto* check = d->findChild<QCheckBox*>(box);
        QVERIFY(check);
        const QRect c = inDialog(check, d.get());
        const QRect frame = inDialog(g, d.get());
        // The box must straddle the edge: with the frame's top at 40, a box from 32 to 48 passes
        // and one starting at 40 fails.
        QVERIFY(c.top() < frame.top() && c.bottom() > frame.top());
        // Only the group's direct children are compared. The title check box must therefore not be
        // one of them, or it would intersect itself and fail.
        for (QWidget* inside : g->findChildren<QWidget*>())
            if (inside->isVisibleTo(d.get()) && inside->parentWidget() == g)
                QVERIFY2(!c.intersects(inDialog(inside, d.get())), qPrintable(inside->objectName()));
    }

    const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1"));
    const QString path = testOutputDir(QStringLiteral("dialogs_tape")) + u'/' + which + QStringLiteral("@") + scale + QStringLiteral("x.png");
    QVERIFY(d->grab().save(path));
}

QTEST_MAIN(TestTapeLooks)
#include "test_tape_looks.moc"
