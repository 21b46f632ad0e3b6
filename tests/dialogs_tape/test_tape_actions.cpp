// The main window's tape actions: enabled, each opening its own dialog once with the
// window's record, which keeps what was accepted for the next opening.
#include "DialogDriver.h"
#include "uMain.h"

#include <QAction>
#include <QListWidget>
#include <QToolBox>
#include <QToolButton>

#include <algorithm>

// Each private slot is run by Qt Test as a separate case, and each case builds its own TMain, so
// records changed in one case do not carry over through the window to the next.
class TestTapeActions : public QObject {
    Q_OBJECT
private slots:
    void actionsOpenTheirDialogs_data();
    void actionsOpenTheirDialogs();
    void drawerRunsWithTheWindowsRecord();
    void simpleLabelsKeepTheListForTheRun();
};

// Qt Test pairs this with actionsOpenTheirDialogs by the _data suffix and runs that test once per
// row; the column names must match its QFETCH names.
void TestTapeActions::actionsOpenTheirDialogs_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("caption");
    QTest::newRow("3M") << "btn_3mDrawer" << "3M Drawer Labels";
    QTest::newRow("ATN") << "btn_ATNShelf" << "ATN Shelf Labels";
    QTest::newRow("NG") << "btn_NGShelf" << "NG Shelf Labels";
    QTest::newRow("SAS-D") << "btn_SASD" << "SAS-D Labels";
    QTest::newRow("simple") << "btn_SimpleLabels" << "Simple Labels";
}

void TestTapeActions::actionsOpenTheirDialogs()
{
    QFETCH(QString, button);
    QFETCH(QString, caption);
    TMain w;
    w.show();
    auto* b = w.findChild<QToolButton*>(button);
    QVERIFY(b);
    QVERIFY(b->defaultAction()->isEnabled());
    // The tool box shows one page at a time, so the button's page is made current first; a button
    // on a hidden page could not be clicked as a user would.
    w.OutlookBar()->setCurrentWidget(b->parentWidget());
    QStringList opened;
    executeWhile([b] { QTest::mouseClick(b, Qt::LeftButton); return 0; }, [&](QDialog* d) {
        opened << d->windowTitle();
        // No second dialog stacked on the first.
        const QWidgetList tops = QApplication::topLevelWidgets();
        QCOMPARE(std::count_if(tops.begin(), tops.end(),
                               [](QWidget* t) { return qobject_cast<QDialog*>(t) && t->isVisible(); }),
                 1);
        click(d, "btn_Cancel");
    });
    // Comparing the whole list checks the count as well as the caption: no opening gives an empty
    // list and a second one an extra entry, and both fail.
    QCOMPARE(opened, QStringList{caption});
}

void TestTapeActions::drawerRunsWithTheWindowsRecord()
{
    MessageRecorder messages;
    TMain w;
    PreviewRecorder preview(w.Report);
    w.show();
    w.Rec_3MDrawer.StacA = QStringLiteral("KBTX");
    w.Rec_3MDrawer.StacB = QStringLiteral("CBG");
    w.Rec_3MDrawer.RemStac = QStringLiteral("PTB");
    // This value is expected to print as "7 KM" on the third label below.
    w.Rec_3MDrawer.Distance = 70000;
    executeWhile([&w] { w.action("act_3mDrawer")->trigger(); return 0; }, [](QDialog* d) {
        QCOMPARE(control<QLineEdit>(d, "edt_StacA")->text(), QStringLiteral("KBTX"));
        click(d, "btn_Ok");
    });
    QCOMPARE(preview.firstTexts(), (QStringList{"CBG-KBTX OFSO 0001 (24)", "CBG-KBTX OFSO 0001 (24)",
                                                      "PTB FIB 1-12 (7 KM)", "D2"}));
    // The stations went in as KBTX and CBG; accepting leaves them swapped in the window's record,
    // matching the CBG-KBTX order on the labels.
    QCOMPARE(w.Rec_3MDrawer.StacA, QStringLiteral("CBG"));
    QCOMPARE(w.Rec_3MDrawer.StacB, QStringLiteral("KBTX"));
}

void TestTapeActions::simpleLabelsKeepTheListForTheRun()
{
    RunSeams seams;
    TMain w;
    PreviewRecorder preview(w.Report);
    w.show();
    // The text ends with a newline, yet two labels are expected, so the trailing break must not
    // add an empty third one.
    QApplication::clipboard()->setText(QStringLiteral("ODF 1\nODF 2\n"));
    executeWhile([&w] { w.action("act_SimpleLabels")->trigger(); return 0; }, [](QDialog* d) {
        click(d, "btn_Paste");
        click(d, "btn_Ok");
    });
    QCOMPARE(preview.firstTexts(), (QStringList{"ODF 1", "ODF 2"}));
    QCOMPARE(w.Rec_SimpleLabels.Lines, (QStringList{"ODF 1", "ODF 2"}));
    // The next opening from the window starts with the accepted list.
    QStringList shown;
    executeWhile([&w] { w.action("act_SimpleLabels")->trigger(); return 0; }, [&shown](QDialog* d) {
        auto* list = control<QListWidget>(d, "lb_Labels");
        // The list is read before Cancel is clicked, while the dialog is still open.
        for (int i = 0; i < list->count(); ++i)
            shown << list->item(i)->text();
        click(d, "btn_Cancel");
    });
    QCOMPARE(shown, (QStringList{"ODF 1", "ODF 2"}));
    QVERIFY(seams.messages.entries().isEmpty());
}

// Supplies main() with a QApplication, which the widgets and clipboard need.
QTEST_MAIN(TestTapeActions)
#include "test_tape_actions.moc"
