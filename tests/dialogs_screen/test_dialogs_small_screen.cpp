// Every dialog as it opens on a 1280 x 720 screen at 200 % scaling (640 x 360 points): its
// OK and Cancel inside the screen and not hidden, whatever else has to scroll; the
// preview's Close likewise.
#include "PreviewDialog.h"
#include "PrintDialog.h"
#include "ReportFixtures.h"
#include "TestFiles.h"
#include "uBlocks_MartisSubs.h"
#include "uCable_Flags.h"
#include "uCable_Wrap.h"
#include "uE1s_General.h"
#include "uE1s_TieCable.h"
#include "uFiber_3MDrawer.h"
#include "uFiber_IFC.h"
#include "uFiber_Tails.h"
#include "uPatch_Panel.h"
#include "uReport.h"
#include "uSimple_Labels.h"
#include "uSimple_Series.h"
#include "uSystem_ATN.h"
#include "uSystem_NG.h"
#include "uSystem_SASD.h"
#include "uVersionInfo.h"

#include <QAbstractButton>
#include <QApplication>
#include <QAction>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

#include <functional>
#include <map>
#include <memory>

namespace {

using Factory = std::function<std::unique_ptr<QDialog>(TReport&)>;

// Gives a function that builds a D when it is called, so filling the table below creates no
// widgets. It fits dialogs whose constructor takes the report host. The dialog is handed over as a
// QDialog and can be deleted as one, since QObject's destructor is virtual.
template <class D>
Factory make()
{
    return [](TReport& host) { return std::unique_ptr<QDialog>(std::make_unique<D>(host)); };
}

// The one table behind both the rows and the test: its keys name the rows, and the test looks its
// dialog up by the same key. A new dialog is covered once it has an entry here. Simple Series and
// About are built without a host, so they have lambdas of their own that ignore it.
const std::map<QString, Factory>& dialogs()
{
    static const std::map<QString, Factory> all{
        {QStringLiteral("Blocks Martis Subs"), make<TBlocks_MartisSubs>()},
        {QStringLiteral("Cable Flags"), make<TCable_Flags>()},
        {QStringLiteral("Cable Wrap"), make<TCable_Wrap>()},
        {QStringLiteral("E1s General"), make<TE1s_General>()},
        {QStringLiteral("E1s Tie Cable"), make<TE1s_TieCable>()},
        {QStringLiteral("Fiber 3M Drawer"), make<TFiber_3MDrawer>()},
        {QStringLiteral("Fiber IFC"), make<TFiber_IFC>()},
        {QStringLiteral("Fiber Tails"), make<TFiber_Tails>()},
        {QStringLiteral("Patch Panel"), make<TPatch_Panel>()},
        {QStringLiteral("Simple Labels"), make<TSimple_Labels>()},
        {QStringLiteral("Simple Series"), [](TReport&) { return std::unique_ptr<QDialog>(std::make_unique<TSimple_Series>()); }},
        {QStringLiteral("System ATN"), make<TSystem_ATN>()},
        {QStringLiteral("System NG"), make<TSystem_NG>()},
        {QStringLiteral("System SASD"), make<TSystem_SASD>()},
        {QStringLiteral("About"), [](TReport&) { return std::unique_ptr<QDialog>(std::make_unique<TfrmVersionInfo>()); }},
    };
    return all;
}

// A printer with every option a tape driver offers: the print dialog at its tallest.
printing::PrinterSource tallPrinter()
{
    printing::PrinterInfo p;
    p.name = QStringLiteral("Tape");
    p.description = QStringLiteral("Brother PT-P750W");
    p.tapePrinter = true;
    p.loadedWidth = report::Mm(9);
    // Six options of two choices each, so the dialog has a row of controls to find room for with
    // every one of them.
    for (const char* k : {"AutoCut", "HalfCut", "Chain", "Margin", "Mirror", "Density"})
        p.options.push_back({k, QString::fromLatin1(k), QStringLiteral("Finishing"), {{"A", QStringLiteral("A")}, {"B", QStringLiteral("B")}}, "A"});
    p.stopped = true;
    p.stateMessage = QStringLiteral("The cover is open, and the tape is not the one the labels are for");
    // Both functions carry their own copy of p, which is a local and ends with this call. The
    // second gives the same printer whatever name it is asked for.
    return {[p](QString*) { return QStringList{p.name}; }, [p](const QString&, QString*) { return std::optional(p); }};
}

// Where a widget is on the screen, in the screen's points.
QRect onScreen(const QWidget* w)
{
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

QString rectText(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The widget is shown, inside the screen, and not clipped by the window it stands in.
void checkReachable(const QWidget* w, const QString& what)
{
    // A failed check returns from this function only, so a caller that checks OK and then Cancel
    // still reports on Cancel. The test for null has to come first, as the rest uses the widget.
    QVERIFY2(w, qPrintable(what + QStringLiteral(" is missing")));
    QVERIFY2(w->isVisible(), qPrintable(what + QStringLiteral(" is hidden")));
    const QRect screen = w->screen()->availableGeometry();
    const QRect r = onScreen(w);
    QVERIFY2(screen.contains(r), qPrintable(QStringLiteral("%1 at %2, the screen %3").arg(what, rectText(r), rectText(screen))));
    // Being on the screen is not enough. A button from 300 to 324 points down is inside a screen
    // 360 high, but a window that ends at 310 cuts it off.
    QVERIFY2(onScreen(w->window()).contains(r), qPrintable(QStringLiteral("%1 at %2 is outside its window %3")
                                                              .arg(what, rectText(r), rectText(onScreen(w->window())))));
    // Nothing of its own window covers it: the point at its middle is the button itself.
    const QPoint middle = w->window()->mapFromGlobal(r.center());
    // childAt gives the innermost visible child at that point, or null where there is none. A part
    // inside the button counts as the button; a null or another widget, as when the button is
    // scrolled out of view, fails.
    QWidget* hit = w->window()->childAt(middle);
    QVERIFY2(hit == w || w->isAncestorOf(hit), qPrintable(what + QStringLiteral(" is covered")));
}

} // namespace

class TestDialogsSmallScreen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void buttonsStayOnScreen_data();
    void buttonsStayOnScreen();
    void printDialogButtonsStayOnScreen();
    void previewCloseStaysOnScreen();
};

void TestDialogsSmallScreen::initTestCase()
{
    // Qt Test runs this slot first and skips the others if it fails, so no dialog is judged on a
    // screen of another size. 640 x 360 points at a ratio of 2 are the 1280 x 720 pixels set up in
    // main.
    QScreen* s = QGuiApplication::primaryScreen();
    QCOMPARE(s->geometry().size(), QSize(640, 360));   // 1280 x 720 at 200 %
    QCOMPARE(s->devicePixelRatio(), 2.0);
}

void TestDialogsSmallScreen::buttonsStayOnScreen_data()
{
    QTest::addColumn<QString>("name");
    for (const auto& [name, factory] : dialogs())
        QTest::newRow(qPrintable(name)) << name;
}

void TestDialogsSmallScreen::buttonsStayOnScreen()
{
    QFETCH(QString, name);
    // The host is declared before the dialog that is built on it, so it is destroyed after it.
    TReport host;
    std::unique_ptr<QDialog> d = dialogs().at(name)(host);
    d->show();
    // Positions and sizes are read only once the window is exposed, when its layout has been
    // carried out. The check that follows takes the frame as well, not just the contents.
    QVERIFY(QTest::qWaitForWindowExposed(d.get()));
    QVERIFY2(d->screen()->availableGeometry().contains(d->frameGeometry()),
             qPrintable(QStringLiteral("the dialog at %1").arg(rectText(d->frameGeometry()))));
    checkReachable(d->findChild<QAbstractButton*>(QStringLiteral("btn_Ok")), QStringLiteral("OK"));
    if (name != QStringLiteral("About"))   // OK alone closes it
        checkReachable(d->findChild<QAbstractButton*>(QStringLiteral("btn_Cancel")), QStringLiteral("Cancel"));
    QVERIFY(!d->grab().isNull());
    d->grab().save(QStringLiteral("%1/%2.png").arg(testOutputDir(QStringLiteral("dialogs_screen")), QString(name).replace(u' ', u'_')));
}

void TestDialogsSmallScreen::printDialogButtonsStayOnScreen()
{
    // The dialog gets a bare pointer to the report, so rep has to stay alive for as long as d
    // does.
    const auto rep = fixtures::tapeRun({QStringLiteral("A"), QStringLiteral("B")});
    printing::PrintDialog d(rep.get(), tallPrinter());
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    auto* buttons = d.findChild<QDialogButtonBox*>(QStringLiteral("buttons"));
    QVERIFY(buttons);
    checkReachable(buttons->button(QDialogButtonBox::Ok), QStringLiteral("Print"));
    checkReachable(buttons->button(QDialogButtonBox::Cancel), QStringLiteral("Cancel"));
    checkReachable(d.findChild<QAbstractButton*>(QStringLiteral("btn_AddPrinter")), QStringLiteral("Add network printer"));
}

void TestDialogsSmallScreen::previewCloseStaysOnScreen()
{
    PreviewDialog d(fixtures::tapeRun({QStringLiteral("A")}));
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QVERIFY2(d.screen()->availableGeometry().contains(d.frameGeometry()),
             qPrintable(QStringLiteral("the preview at %1").arg(rectText(d.frameGeometry()))));
    auto* close = d.findChild<QAction*>(QStringLiteral("act_Close"));
    QVERIFY(close);
    // Close is an action and not a widget, so its button is looked for in the tool bars.
    // widgetForAction gives null for a bar without the action; if no bar has it, the null reaches
    // checkReachable, which reports the button as missing.
    QWidget* button = nullptr;
    for (QToolBar* bar : d.findChildren<QToolBar*>())
        if (QWidget* w = bar->widgetForAction(close))
            button = w;
    checkReachable(button, QStringLiteral("Close"));
}

// The screen is set before the application starts: 1280 x 720 pixels at 200 %.
int main(int argc, char** argv)
{
    // The directory and the screen file in it last until main returns, and so through the whole
    // run.
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return 2;
    // The file gives the screen in pixels with a ratio of 1. The 200 % comes from QT_SCALE_FACTOR
    // alone; a ratio of 2 here as well would multiply with it.
    file.write(R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": 1280, "height": 720,
                   "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    file.close();
    // Both variables have to be set before the QApplication is made, because Qt reads them while
    // it starts. The file is closed by then, so its text is complete on disk.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    TestDialogsSmallScreen test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_dialogs_small_screen.moc"
