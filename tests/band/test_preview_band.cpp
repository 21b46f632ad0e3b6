// The preview shades what the head does not print of a tape label, so that a text reaching
// past the band is seen before it is printed; the shade is the view's alone and can be
// switched off; sheets have none.
#include "CableWrapPages.h"
#include "LabelLayout.h"
#include "PageView.h"
#include "TestFiles.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>

namespace {

// Grey level of the view's pixel at a share of the page's width and height.
int greyAt(PageView& view, int page, double alongShare, double acrossShare)
{
    const QImage shot = view.viewport()->grab().toImage();
    const QRect r = view.pageRect(page).translated(-view.horizontalScrollBar()->value(), -view.verticalScrollBar()->value());
    const QPoint p(r.left() + int(r.width() * alongShare), r.top() + int(r.height() * acrossShare));
    const qreal dpr = shot.devicePixelRatio();
    return qGray(shot.pixel(QPointF(p * dpr).toPoint()));
}

} // namespace

class TestPreviewBand : public QObject {
    Q_OBJECT
private slots:
    void shadesTheUnprintedEdges_data();
    void shadesTheUnprintedEdges();
    void contextMenuSwitchesIt();
    void sheetsHaveNone();
};

void TestPreviewBand::shadesTheUnprintedEdges_data()
{
    QTest::addColumn<int>("tape");
    QTest::addColumn<double>("edgeShare");   // the unprinted edge, of the tape's width
    QTest::newRow("9 mm") << 0 << (9 - 7.05) / 2 / 9;
    QTest::newRow("12 mm") << 1 << (12 - 9.85) / 2 / 12;
}

void TestPreviewBand::shadesTheUnprintedEdges()
{
    QFETCH(int, tape);
    QFETCH(double, edgeShare);
    report::Report r;
    TRec_CableWrap rec;
    rec.Texts = QStringLiteral("C0124");
    rec.Tape = std::uint8_t(tape);
    AddCableWrapPages(r, rec);
    PageView view;
    view.resize(900, 500);
    view.setReport(r.Prepare());
    view.setZoom(4);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QVERIFY(view.showPrintBand());

    // Near the overlap's end (blank tape): shaded at both edges, white inside the band.
    const double along = 0.97;
    QVERIFY(greyAt(view, 0, along, edgeShare * 0.5) < 245);
    QVERIFY(greyAt(view, 0, along, 1 - edgeShare * 0.5) < 245);
    QCOMPARE(greyAt(view, 0, along, edgeShare * 1.5), 255);
    QCOMPARE(greyAt(view, 0, along, 0.5), 255);
    QVERIFY(view.viewport()->grab().save(testOutputDir(QStringLiteral("band")) + QStringLiteral("/wrap-%1mm.png").arg(tape == 1 ? 12 : 9)));

    view.setShowPrintBand(false);
    QCOMPARE(greyAt(view, 0, along, edgeShare * 0.5), 255);
}

void TestPreviewBand::contextMenuSwitchesIt()
{
    report::Report r;
    LabelLayout::AddTape9mmPage(r, QStringLiteral("SHELF 2"), 16);
    PageView view;
    view.resize(600, 300);
    view.setReport(r.Prepare());
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QAction* action = menu->actions().value(0);
        QVERIFY(action && action->isCheckable() && action->isChecked());
        seen = true;
        action->trigger();
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20), view.viewport()->mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(view.viewport(), &event);
    QVERIFY(seen);
    QVERIFY(!view.showPrintBand());
}

void TestPreviewBand::sheetsHaveNone()
{
    report::Report r;
    r.AddPage();   // an A4 sheet
    LabelLayout::AddTape9mmPage(r, QStringLiteral("SHELF 2"), 16);
    PageView view;
    view.setReport(r.Prepare());
    QVERIFY(view.unprintedEdges(0, view.pageRect(0)).empty());
    QCOMPARE(view.unprintedEdges(1, view.pageRect(1)).size(), std::size_t(2));
}

QTEST_MAIN(TestPreviewBand)
#include "test_preview_band.moc"
