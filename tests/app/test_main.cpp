// The main window: caption, navigator and records.
#include "LabelLayout.h"
#include "PageView.h"
#include "PreviewDialog.h"
#include "Style.h"
#include "TestFiles.h"
#include "VersionInfo.h"
#include "uMain.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolBox>
#include <QToolButton>
#include <QtTest>

class TestMain : public QObject {
    Q_OBJECT
private slots:
    // Takes back the forced version after every test and data row, even one that failed halfway.
    void cleanup() { version::setVersionResourceForTesting(std::nullopt); }
    void caption_data();
    void caption();
    void navigator();
    void buttonRunsItsActionOnce();
    void recordsStartAtDefaults();
    void menus();
    void versionRecord();
    void screenshots();
};

void TestMain::caption_data()
{
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QString>("caption");
    // The resource holds four numbers, the caption shows the first three: 1, 0, 13, 0 becomes
    // v1.0.13.
    QTest::newRow("1.0.13.0") << true << "Tagwright v1.0.13";
    QTest::newRow("unreadable") << false << "Tagwright v0.0.0";
}

void TestMain::caption()
{
    QFETCH(bool, readable);
    QFETCH(QString, caption);
    // Left without a fileVersion, the resource stands for one that cannot be read, and the caption
    // falls back to zeros.
    version::VersionResource res;
    if (readable)
        res.fileVersion = std::array<std::uint16_t, 4>{1, 0, 13, 0};
    // Set before the window is made, so the caption sees this version whenever the window composes
    // it.
    version::setVersionResourceForTesting(res);
    TMain w;
    w.show();
    QCOMPARE(w.windowTitle(), caption);
}

void TestMain::navigator()
{
    TMain w;
    QToolBox* bar = w.OutlookBar();
    const QStringList pages{"Fiber Labels (Brother)", "System Labels (Brother)",
                            "Block Labels (Krone, Quante)", "Misc"};
    // Runs parallel to pages: entry i lists the captions of page i, in order.
    const QList<QStringList> buttons{
        {"3M Drawer", "Tails", "IFC Cable"},
        {"ATN Shelf", "NG Shelf", "SAS-D"},
        {"General 2Mbps", "Tie Cable", "Martis Subs Ties"},
        {"Cable Flags (Brother)", "Simple Labels (Brother)", "Patch Panel", "Cable Wrap"},
    };
    QCOMPARE(bar->count(), pages.size());
    QCOMPARE(bar->width(), 204);
    for (int i = 0; i < bar->count(); ++i) {
        QCOMPARE(bar->itemText(i), pages[i]);
        QStringList captions;
        // The captions are gathered in the order the buttons are found, so the comparison below
        // checks their order and number as well as their wording.
        for (QToolButton* b : bar->widget(i)->findChildren<QToolButton*>()) {
            captions << b->text();
            QVERIFY(b->defaultAction());
            QCOMPARE(b->toolButtonStyle(), Qt::ToolButtonTextOnly);
        }
        QCOMPARE(captions, buttons[i]);
    }
    QCOMPARE(bar->currentIndex(), 0);
    // QToolBox offers no access to its page headers, so they are found by the object name Qt gives
    // them. A height of 36 may come from the size hint or from a set minimum.
    for (QAbstractButton* header : bar->findChildren<QAbstractButton*>(QStringLiteral("qt_toolbox_toolboxbutton")))
        QVERIFY(header->minimumSizeHint().height() >= 36 || header->minimumHeight() >= 36);
    QCOMPARE(w.action("act_3mDrawer")->toolTip(),
             QStringLiteral("Print 9mm labels for 3M drawers including cable/remote site/drawer number"));
}

void TestMain::buttonRunsItsActionOnce()
{
    TMain w;
    w.show();
    // Take any enabled navigator action; with none yet, the test checks the binding itself.
    for (QToolButton* b : w.OutlookBar()->findChildren<QToolButton*>()) {
        QAction* a = b->defaultAction();
        // Remembered so that the action can be put back as it was once its button has been tried.
        const bool was = a->isEnabled();
        // A button whose default action is disabled is disabled too, and would ignore the click.
        a->setEnabled(true);
        // Cut the action's own handler off so no dialog opens; count the triggers.
        QSignalSpy spy(a, &QAction::triggered);
        // Removes only the connections whose receiver is the window. The spy is a receiver of its
        // own and goes on counting.
        a->disconnect(&w);
        // Only the current page's buttons are shown, and a click needs a visible one. This relies
        // on each button's parent being the page itself.
        w.OutlookBar()->setCurrentWidget(b->parentWidget());
        QTest::mouseClick(b, Qt::LeftButton);
        // Exactly one: a button wired to the handler both through its action and by its own click
        // would run it twice.
        QCOMPARE(spy.count(), 1);
        a->setEnabled(was);
    }
}

void TestMain::recordsStartAtDefaults()
{
    TMain w;
    // These are the values of a freshly built window, read without showing it or opening a dialog.
    QCOMPARE(w.Rec_3MDrawer.Route, QStringLiteral("OFSO"));
    QCOMPARE(w.Rec_3MDrawer.Fibers, 24);
    QCOMPARE(w.Rec_3MDrawer.DrawerNo, 2);
    QCOMPARE(w.Rec_IFC.Fibers, 48);
    QCOMPARE(w.Rec_SASD.Faults, QStringLiteral("10214"));
    QCOMPARE(w.Rec_E1sGeneral.PortsPerCard, 16);
    QCOMPARE(w.Rec_E1sGeneral.TotalPorts, 32);
    QCOMPARE(w.Rec_MartisSubs.NumTies, 50);
    QCOMPARE(w.Rec_TieCable.NumTies, 1);
    QVERIFY(w.Rec_Tails.SystemTails && w.Rec_Tails.Labels3M && w.Rec_Tails.DrawerLabels);
    QVERIFY(w.Rec_SimpleLabels.Lines.isEmpty());
    QCOMPARE(w.Rec_SimpleLabels.TextMargin, 1);
    QCOMPARE(w.Rec_SimpleLabels.Series.First, QStringLiteral("P01"));
}

void TestMain::menus()
{
    TMain w;
    QStringList top;
    // The texts keep their ampersands, so the keyboard mnemonics are checked along with the words.
    for (QAction* a : w.menuBar()->actions())
        top << a->text();
    QCOMPARE(top, (QStringList{"&File", "&Help"}));
    QCOMPARE(w.action("act_Exit")->text(), QStringLiteral("E&xit"));
    QCOMPARE(w.action("mnu_Updates")->text(), QStringLiteral("Check for updates"));
    QCOMPARE(w.action("act_About")->text(), QStringLiteral("About"));
    // Shown first, so that the hidden state after Exit is a change the action brought about.
    w.show();
    QVERIFY(w.isVisible());
    w.action("act_Exit")->trigger();
    QVERIFY(!w.isVisible());
}

void TestMain::versionRecord()
{
    version::VersionResource res;
    res.fileVersion = std::array<std::uint16_t, 4>{1, 0, 13, 0};
    version::setVersionResourceForTesting(res);
    TVersRec v = version::GetVersionRec();
    QCOMPARE(v.Major, 1); QCOMPARE(v.Minor, 0); QCOMPARE(v.Revision, 13); QCOMPARE(v.Build, 0);
    // The forced resource supplies the version numbers only; the file's name, checksum and size
    // stay empty.
    QVERIFY(v.FileName.isEmpty() && v.Checksum.isEmpty() && v.FileSize == 0);
    // A resource with no fileVersion gives zeros in all four parts, not the numbers read before.
    version::setVersionResourceForTesting(version::VersionResource{});
    v = version::GetVersionRec();
    QCOMPARE(v.Major + v.Minor + v.Revision + v.Build, 0);
}

// Leaves pictures of the main window (light and dark) and of the preview to look at.
void TestMain::screenshots()
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    const QString dir = testOutputDir(QStringLiteral("app"));
    for (auto scheme : {style::ColorScheme::Light, style::ColorScheme::Dark}) {
        // The style is applied before the window is built, so the window is created under the
        // scheme it is pictured in.
        style::applyStyle(*app, scheme);
        TMain w;
        w.resize(928, 400);
        w.show();
        // The window must be on screen and laid out before the scroll bars are checked and the
        // picture is taken.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCoreApplication::processEvents();
        // QToolBox puts each page in a scroll area; a horizontal bar there would mean that the
        // captions are too wide for the navigator.
        for (QScrollArea* a : w.OutlookBar()->findChildren<QScrollArea*>())
            QVERIFY(!a->horizontalScrollBar()->isVisible());
        const QImage shot = w.grab().toImage();
        QVERIFY(shot.save(dir + (scheme == style::ColorScheme::Dark ? "/main-dark.png" : "/main-light.png")));
        // Samples the background ten pixels in from the bottom right corner. On the 0 to 255 grey
        // scale dark must fall below 100 and light above 150, so a middling grey fails either way.
        const int window = qGray(shot.pixel(shot.width() - 10, shot.height() - 10));
        QVERIFY(scheme == style::ColorScheme::Dark ? window < 100 : window > 150);
    }
    // The style belongs to the whole program, so light is set again before the preview is drawn.
    style::applyStyle(*app, style::ColorScheme::Light);

    report::Report r;
    // Three 9 mm pages here and one 12 mm page after them make the four that the preview must
    // count.
    for (const char* t : {"SHELF 2", "SKN+001", "IP 192.168.1.91"})
        LabelLayout::AddTape9mmPage(r, QString::fromLatin1(t), 16);
    LabelLayout::AddTape12mmPage(r, QStringLiteral("12 mm tape"), 30);
    PreviewDialog preview(r.Prepare());
    preview.resize(900, 500);
    preview.show();
    QCOMPARE(preview.pageView()->pageCount(), 4);
    QVERIFY(preview.grab().save(dir + "/preview.png"));
}

QTEST_MAIN(TestMain)
#include "test_main.moc"
