// The main window's fibre actions open their dialogs with the window's records and keep
// what the user accepted.
#include "DialogDriver.h"
#include "MessageRecorder.h"
#include "PreviewRecorder.h"
#include "uFiber_IFC.h"
#include "uFiber_Tails.h"
#include "uMain.h"
#include "uReport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QtTest>

namespace {

// Runs `drive` on the dialog of type D once the action has opened it.
template <class D, class F>
void whenOpen(F drive)
{
    QTimer::singleShot(0, [drive] {
        auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
        QVERIFY(d);
        const auto closer = qScopeGuard([d] { if (d->isVisible()) d->reject(); });
        drive(d);
    });
}

} // namespace

class TestFiberActions : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { FSaved = Report; Report = &FHost; }
    void cleanupTestCase() { Report = FSaved; }
    void tails();
    void ifcCable();

private:
    TReport FHost;
    TReport* FSaved = nullptr;
};

void TestFiberActions::tails()
{
    MessageRecorder messages;
    PreviewRecorder preview;
    TMain w;
    QAction* act = w.action("act_Tails");
    QVERIFY(act && act->isEnabled());
    whenOpen<TFiber_Tails>([](TFiber_Tails* d) {
        typeInto(d, "edt_Traffic", "skn-skn oeg 0001");
        typeInto(d, "edt_SysSys", "2a4s1c201p3");
        typeInto(d, "edt_SysRem", "2a4s6f1p5");
        typeInto(d, "edt_3MSys", "1b5s12d4p7");
        typeInto(d, "edt_3MRem", "1b6s21p15");
        typeInto(d, "edt_EquipType", "Alcatel 1531");
        click(d, "btn_Ok");
    });
    act->trigger();
    QCOMPARE(messages.texts(), QStringList{});
    QCOMPARE(preview.shows(), 1);
    QCOMPARE(preview.pageCount(), 10);
    QCOMPARE(w.Rec_Tails.Traffic, QString("SKN-SKN OEG 0001"));
    QCOMPARE(w.Rec_Tails.EquipType, QString("Alcatel 1531"));

    // Opened again, the dialog shows what was accepted.
    whenOpen<TFiber_Tails>([](TFiber_Tails* d) {
        QCOMPARE(d->findChild<QLineEdit*>("edt_SysRem")->text(), QString("2A4S6F1P5"));
        d->reject();
    });
    act->trigger();
    QCOMPARE(w.Rec_Tails.SysRem, QString("2A4S6F1P5"));
}

void TestFiberActions::ifcCable()
{
    MessageRecorder messages;
    PreviewRecorder preview;
    TMain w;
    QAction* act = w.action("act_IfcCable");
    QVERIFY(act && act->isEnabled());
    whenOpen<TFiber_IFC>([](TFiber_IFC* d) {
        typeInto(d, "edt_RackA", "2a4");
        typeInto(d, "edt_RackB", "1b6");
        click(d, "btn_Ok");
    });
    act->trigger();
    QCOMPARE(messages.texts(), QStringList{});
    QCOMPARE(preview.pageCount(), 6);
    QCOMPARE(w.Rec_IFC.RackA, QString("2A4"));
    QCOMPARE(w.Rec_IFC.RackB, QString("1B6"));
    QCOMPARE(w.Rec_IFC.Fibers, 48);
}

QTEST_MAIN(TestFiberActions)
#include "test_fiber_actions.moc"
