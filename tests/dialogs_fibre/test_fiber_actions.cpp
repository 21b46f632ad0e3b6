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

// Triggers the window's action while `drive` works the dialog of type D it opens.
template <class D, class F>
void triggerWhile(TMain& w, const char* action, F drive)
{
    QAction* act = w.action(action);
    // A missing action stops here before isEnabled is called on a null pointer. The macro returns
    // from this helper alone, so the calling test runs on to its own comparisons.
    QVERIFY2(act && act->isEnabled(), action);
    // Queued before the trigger, because the trigger does not return until the modal dialog
    // closes; the dialog's own event loop then runs the zero timer and the drive.
    whileDialogExecutes<D>(drive);
    act->trigger();
}

} // namespace

class TestFiberActions : public QObject {
    Q_OBJECT
private slots:
    void tails();
    void ifcCable();
};

void TestFiberActions::tails()
{
    MessageRecorder messages;
    TMain w;
    PreviewRecorder preview(w.Report);
    triggerWhile<TFiber_Tails>(w, "act_Tails", [](const DialogControls<TFiber_Tails>& s) {
        enterAll(s.dialog, {{"edt_Traffic", "skn-skn oeg 0001"}, {"edt_SysSys", "2a4s1c201p3"},
                            {"edt_SysRem", "2a4s6f1p5"}, {"edt_3MSys", "1b5s12d4p7"},
                            {"edt_3MRem", "1b6s21p15"}, {"edt_EquipType", "Alcatel 1531"}});
        s.ok();
    });
    QCOMPARE(messages.texts(), QStringList{});
    QCOMPARE(preview.shows(), 1);
    // A new window's record has all three groups ticked: 4 system tails, 4 3M tails and 2 drawer
    // labels.
    QCOMPARE(preview.pageCount(), 10);
    // The traffic name was typed in lower case and is kept in upper case, while the equipment type
    // keeps its case.
    QCOMPARE(w.Rec_Tails.Traffic, QString("SKN-SKN OEG 0001"));
    QCOMPARE(w.Rec_Tails.EquipType, QString("Alcatel 1531"));

    // Opened again, the dialog shows what was accepted.
    triggerWhile<TFiber_Tails>(w, "act_Tails", [](const DialogControls<TFiber_Tails>& s) {
        QCOMPARE(s.get<QLineEdit>("edt_SysRem")->text(), QString("2A4S6F1P5"));
        // Cancelled, so the comparison after it shows that the window's record outlives a rejected
        // dialog.
        s.dialog->reject();
    });
    QCOMPARE(w.Rec_Tails.SysRem, QString("2A4S6F1P5"));
}

void TestFiberActions::ifcCable()
{
    MessageRecorder messages;
    TMain w;
    PreviewRecorder preview(w.Report);
    triggerWhile<TFiber_IFC>(w, "act_IfcCable", [](const DialogControls<TFiber_IFC>& s) {
        s.type("edt_RackA", "2a4");
        s.type("edt_RackB", "1b6");
        s.ok();
    });
    QCOMPARE(messages.texts(), QStringList{});
    QCOMPARE(preview.pageCount(), 6);
    QCOMPARE(w.Rec_IFC.RackA, QString("2A4"));
    QCOMPARE(w.Rec_IFC.RackB, QString("1B6"));
    // No count was entered, so 48 is the default the dialog opened with.
    QCOMPARE(w.Rec_IFC.Fibers, 48);
}

QTEST_MAIN(TestFiberActions)
#include "test_fiber_actions.moc"
