// Wrap-around cable flag pages: tape length, box geometry and what the printed flag looks like.
#include "LabelLayout.h"
#include "PreparedReport.h"
#include "Renderer.h"
#include "ReportModel.h"
#include "TestFiles.h"
#include "Units.h"

#include <QtTest>

#include <algorithm>

using namespace report;

namespace {

// 96 units to an inch of 25.4 mm, about 3.7795 units per millimetre. Being written out here, the
// expected values do not depend on the conversion in Units.h.
constexpr double kUnitsPerMm = 96.0 / 25.4;
// Positions are compared in units and widths in mm, both far below a hundredth of a mm.
constexpr double kTolUnits = 1e-6;
constexpr double kTolMm = 1e-9;

// What a flag text needs: measured the way the page measures its boxes.
double needs(const QString& text)
{
    // The size, gap and wrapping have to equal what boxSettings() asserts for the text boxes; they
    // must be set before CalcWidth() is called. The result is in units and includes both gaps.
    MemoView probe;
    probe.Font.Size = 9;
    probe.GapX = 1;
    probe.WordWrap = false;
    probe.Text = text;
    return probe.CalcWidth();
}

double halfWidth(const QStringList& texts)
{
    // The widest text decides. Callers pass the left texts only, because the right ones repeat
    // them or are empty and so cannot raise the maximum.
    double w = 0;
    for (const QString& t : texts)
        w = std::max(w, needs(t));
    return w;
}

// An absolute tolerance, unlike the relative one QCOMPARE uses for doubles, so it also works for
// expected values of 0 such as the first box's Left and Top. The unit is whatever the caller
// compares in.
bool near(double a, double b, double tol) { return std::abs(a - b) <= tol; }

} // namespace

// Slots run in the order listed, and those with a _data partner run once for each of its rows.
// Every test fills a Report of its own, so they can be changed or run singly.
class TestLayoutFlag : public QObject {
    Q_OBJECT
private slots:
    void geometry_data();
    void geometry();
    void boxSettings();
    void textsSitAgainstTheWrap();
    void flagsOfOneCableAreEquallyLong_data();
    void flagsOfOneCableAreEquallyLong();
    void longTextWidensBothSegmentsWithoutWrapping();
    void eachFlagIsAPageOfItsOwn();
    void renderedFlag_data();
    void renderedFlag();
};

void TestLayoutFlag::geometry_data()
{
    QTest::addColumn<QString>("upper");
    QTest::addColumn<QString>("lower");
    QTest::addColumn<int>("diameter");
    QTest::addColumn<int>("margin");
    QTest::addColumn<bool>("bothSides");
    // The wrap is 3.15 times the diameter plus the margin twice. Diameter 6 and margin 1 give 18.9
    // + 2 = 20.9; diameter 8 and margin 2 give 25.2 + 4 = 29.2. The numbers are written out so
    // that the test does not repeat the formula.
    QTest::addColumn<double>("wrapMm");

    QTest::newRow("defaults 6/1") << "2a4s1c201p3" << "3b1s2c101p7" << 6 << 1 << true << 20.9;
    // Same texts and cable as the row above with one side blank: the wrap must not change.
    QTest::newRow("defaults one side") << "2a4s1c201p3" << "3b1s2c101p7" << 6 << 1 << false << 20.9;
    QTest::newRow("margin 0") << "MDF" << "ODF 12" << 6 << 0 << true << 18.9;
    QTest::newRow("margin 0, 10 mm") << "MDF" << "ODF 12" << 10 << 0 << false << 31.5;
    QTest::newRow("wide margin") << "A" << "B" << 4 << 5 << true << 22.6;
    QTest::newRow("lower longer") << "A" << "EXCHANGE ROOM 3 RACK 12" << 8 << 2 << true << 29.2;
    QTest::newRow("empty texts") << "" << "" << 6 << 1 << true << 20.9;
}

void TestLayoutFlag::geometry()
{
    QFETCH(QString, upper);
    QFETCH(QString, lower);
    QFETCH(int, diameter);
    QFETCH(int, margin);
    QFETCH(bool, bothSides);
    QFETCH(double, wrapMm);

    Report r;
    const double returned = LabelLayout::AddCableFlagPage(r, upper, lower, diameter, margin, bothSides);
    QCOMPARE(r.pages().size(), std::size_t(1));
    const ReportPage& page = *r.pages().front();

    // Both segments are as wide as the widest of the four texts, also when the right one is
    // empty; empty texts still take their gaps.
    const double w = halfWidth({upper, lower});
    const double wrap = wrapMm * kUnitsPerMm;

    QCOMPARE(page.orientation(), poLandscape);
    QVERIFY(near(page.PaperHeight.value(), 9, kTolMm));
    QVERIFY(near(page.LeftMargin.value(), 3, kTolMm));
    QVERIFY(near(page.RightMargin.value(), 3, kTolMm));
    QVERIFY(near(page.TopMargin.value(), 1, kTolMm));
    QVERIFY(near(page.BottomMargin.value(), 1, kTolMm));
    // The 6 is the two side margins of 3 mm. The rest is the wrap and both halves, converted from
    // units to millimetres.
    const double expectedWidth = 6 + wrapMm + 2 * w / kUnitsPerMm;
    QVERIFY2(near(page.PaperWidth.value(), expectedWidth, kTolMm),
             qPrintable(QStringLiteral("%1 mm, expected %2").arg(page.PaperWidth.value(), 0, 'f', 9)
                                                              .arg(expectedWidth, 0, 'f', 9)));
    QCOMPARE(returned, page.PaperWidth.value());
    // The printable width is exactly both segments and the wrap.
    QVERIFY(near(page.printableWidthUnits(), 2 * w + wrap, kTolUnits));

    const auto& m = page.memos();
    QCOMPARE(m.size(), std::size_t(5));
    const double h = 3.5 * kUnitsPerMm;
    // Box geometry in units from the margins, listed in the order of the page's memos: upper left,
    // lower left, bar, upper right, lower right. The other tests use the same indexes.
    struct Expect { double left, top, width, height; QString text; };
    const Expect expect[5] = {
        {0, 0, w, h, upper},
        {0, h, w, h, lower},
        {w, 0, wrap, 2 * h, QStringLiteral("|")},
        {w + wrap, 0, w, h, bothSides ? upper : QString()},
        {w + wrap, h, w, h, bothSides ? lower : QString()},
    };
    for (int i = 0; i < 5; ++i) {
        const MemoView& b = *m[std::size_t(i)];
        const Expect& e = expect[i];
        const QString where = QStringLiteral("box %1: %2,%3 %4x%5").arg(i + 1).arg(b.Left).arg(b.Top)
                                  .arg(b.Width).arg(b.Height);
        QVERIFY2(near(b.Left, e.left, kTolUnits), qPrintable(where));
        QVERIFY2(near(b.Top, e.top, kTolUnits), qPrintable(where));
        QVERIFY2(near(b.Width, e.width, kTolUnits), qPrintable(where));
        QVERIFY2(near(b.Height, e.height, kTolUnits), qPrintable(where));
        QCOMPARE(b.Text, e.text);
    }
}

void TestLayoutFlag::boxSettings()
{
    Report r;
    LabelLayout::AddCableFlagPage(r, QStringLiteral("UP"), QStringLiteral("DOWN"), 6, 1, true);
    const auto& m = r.pages().front()->memos();
    // The two halves mirror each other: left texts are pushed right and right texts left, so both
    // lie next to the bar.
    const THAlign halign[5] = {haRight, haRight, haCenter, haLeft, haLeft};
    for (int i = 0; i < 5; ++i) {
        const MemoView& b = *m[std::size_t(i)];
        QCOMPARE(b.Font.Size, 9);
        QCOMPARE(b.Font.Style, 0);
        QCOMPARE(b.VAlign, vaCenter);
        QCOMPARE(b.HAlign, halign[i]);
        QCOMPARE(b.GapX, 1.0);
        QCOMPARE(b.Frame.Typ, 0);
        QCOMPARE(b.Align, baNone);
        // Only the bar may wrap; the texts stay on their line whatever their length.
        QCOMPARE(b.WordWrap, i == 2);
    }
    // The dialog's defaults give 20.9 mm of wrap: 78.992126 units with the exact factor
    // (78.992177 with the rounded 3.77953, which would be 0.00001 mm off).
    QVERIFY(near(m[2]->Width, 78.9921260, 1e-6));
}

void TestLayoutFlag::textsSitAgainstTheWrap()
{
    // Left texts end, right texts start, one gap from the wrap segment: next to the cable on
    // both faces of the flag.
    Report r;
    LabelLayout::AddCableFlagPage(r, QStringLiteral("2A4S1C201P3"), QStringLiteral("MDF"), 6, 1, true);
    const PreparedPage page = PreparedPage::fromPage(*r.pages().front());
    // The wrap's edges come from the prepared bar box, so this test holds for any wrap length and
    // checks just how the texts lie against it.
    const double wrapLeft = page.boxes[2].box.Left;
    const double wrapRight = wrapLeft + page.boxes[2].box.Width;
    for (int i : {0, 1}) {
        const PreparedBox b = page.boxes[std::size_t(i)];
        QCOMPARE(b.lines.size(), std::size_t(1));
        // A line's x counts from its box, so the box's Left is added before comparing with the
        // wrap. The 1 is the gap inside the box.
        QVERIFY(near(b.box.Left + b.lines[0].x + b.lines[0].width, wrapLeft - 1, 1e-6));
    }
    for (int i : {3, 4}) {
        const PreparedBox b = page.boxes[std::size_t(i)];
        QCOMPARE(b.lines.size(), std::size_t(1));
        QVERIFY(near(b.box.Left + b.lines[0].x, wrapRight + 1, 1e-6));
    }
    const PreparedBox bar = page.boxes[2];
    QCOMPARE(bar.lines.size(), std::size_t(1));
    // For the bar it is the middle of the text that counts, so half of the line's width is added
    // to its start.
    QVERIFY(near(bar.box.Left + bar.lines[0].x + bar.lines[0].width / 2, (wrapLeft + wrapRight) / 2, 1e-6));
}

void TestLayoutFlag::flagsOfOneCableAreEquallyLong_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::newRow("different lengths") << "2a4s1c201p3" << "MDF";
    QTest::newRow("one empty") << "" << "ODF ROOM 2";
    QTest::newRow("equal") << "A1" << "B2";
}

void TestLayoutFlag::flagsOfOneCableAreEquallyLong()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    Report r;
    // Both ends of a cable, each as a two-sided and a one-sided flag. Swapping the texts or
    // leaving out the right side must not change the length, as the widest text sets it in all
    // four cases.
    const double widths[4] = {
        LabelLayout::AddCableFlagPage(r, a, b, 7, 1, true),
        LabelLayout::AddCableFlagPage(r, b, a, 7, 1, true),
        LabelLayout::AddCableFlagPage(r, a, b, 7, 1, false),
        LabelLayout::AddCableFlagPage(r, b, a, 7, 1, false),
    };
    // Comparing each with the first is enough to show that all four are equal within the
    // tolerance.
    for (double w : widths)
        QVERIFY(near(w, widths[0], kTolMm));
}

void TestLayoutFlag::longTextWidensBothSegmentsWithoutWrapping()
{
    const QString shortText = QStringLiteral("A");
    const QString longText = QStringLiteral("EXCHANGE BUILDING 4 FLOOR 2 ROOM 17 RACK 3");
    Report r;
    // Both flags have the same cable and margin, so the difference in length comes from the texts
    // alone.
    const double narrow = LabelLayout::AddCableFlagPage(r, shortText, shortText, 6, 1, false);
    const double wide = LabelLayout::AddCableFlagPage(r, shortText, longText, 6, 1, false);
    const double grown = needs(longText) - needs(shortText);
    // Guards the test itself: the long text must really be much wider, or the next check would
    // prove little.
    QVERIFY(grown > 100);
    // The growth counts twice because the blank right half widens along with the left one.
    QVERIFY(near(wide - narrow, 2 * grown / kUnitsPerMm, kTolMm));

    const PreparedPage page = PreparedPage::fromPage(*r.pages()[1]);
    // Box 0 holds the short text and box 3 none, yet both get the width of the long one in box 1.
    QVERIFY(near(page.boxes[0].box.Width, needs(longText), kTolUnits));
    QVERIFY(near(page.boxes[3].box.Width, needs(longText), kTolUnits));
    // At most one line and not exactly one, since the right boxes are empty on this one-sided
    // flag.
    for (const PreparedBox b : page.boxes)
        QVERIFY(b.lines.size() <= 1);
    QCOMPARE(page.boxes[1].lines.size(), std::size_t(1));
    // The whole text has to be on that line, which rules out a part of it being dropped.
    QCOMPARE(page.boxes[1].lines[0].length, longText.size());
}

void TestLayoutFlag::eachFlagIsAPageOfItsOwn()
{
    Report r;
    LabelLayout::AddCableFlagPage(r, QStringLiteral("A"), QStringLiteral("B"), 6, 1, true);
    LabelLayout::AddCableFlagPage(r, QStringLiteral("A"), QStringLiteral("B"), 12, 1, true);
    QCOMPARE(r.pages().size(), std::size_t(2));
    // Twice the diameter adds 3.15 x 6 mm of tape and nothing else.
    QVERIFY(near(r.pages()[1]->PaperWidth.value() - r.pages()[0]->PaperWidth.value(), 18.9, kTolMm));
    // Names must be unique across the whole report and not just within a page: 2 pages and 2 x 5
    // boxes make 12. A name used twice would be removed as a duplicate and lower the count.
    QStringList names;
    for (const auto& p : r.pages()) {
        names << p->Name;
        for (const auto& b : p->memos())
            names << b->Name;
    }
    names.removeDuplicates();
    QCOMPARE(names.size(), 12);
}

void TestLayoutFlag::renderedFlag_data()
{
    QTest::addColumn<bool>("bothSides");
    QTest::newRow("both sides") << true;
    QTest::newRow("one side") << false;
}

void TestLayoutFlag::renderedFlag()
{
    QFETCH(bool, bothSides);
    constexpr double dpi = 300;
    const double px = units::scaleForDpi(dpi);   // pixels per unit
    Report r;
    LabelLayout::AddCableFlagPage(r, QStringLiteral("2A4S1C201P3"), QStringLiteral("MDF 12"), 6, 1, bothSides);
    const PreparedPage page = PreparedPage::fromPage(*r.pages().front());
    // This picture is saved for looking at; the checks below use a second rendering of the same
    // page, held in memory.
    savePagePng(page, dpi, QStringLiteral("layout_flag"),
                bothSides ? QStringLiteral("flag_both_sides") : QStringLiteral("flag_one_side"));
    const QImage image = renderPage(page, dpi);
    // The image size is rounded up to whole pixels. Taking off 1e-6 first keeps floating-point
    // noise just above a whole number from asking for one pixel more. For the height, 9 mm are
    // 106.3 pixels, so 107 are expected.
    QCOMPARE(image.width(), int(std::ceil(page.paperWidth.value() * kUnitsPerMm * px - 1e-6)));
    QCOMPARE(image.height(), int(std::ceil(9 * kUnitsPerMm * px - 1e-6)));

    const double side = 3 * kUnitsPerMm;
    const double w = page.boxes[0].box.Width;
    const double wrap = page.boxes[2].box.Width;
    // Box positions start at the margin, so the 3 mm side is added before converting to pixels.
    const int wrapLeftPx = int(std::lround((side + w) * px));
    const int wrapRightPx = int(std::lround((side + w + wrap) * px));
    // The limits of the two text rows at 1, 4.5 and 8 mm: pixels 12, 53 and 94 at 300 dpi.
    const int top = int(std::lround(kUnitsPerMm * px));
    const int mid = int(std::lround((1 + 3.5) * kUnitsPerMm * px));
    const int bottom = int(std::lround(8 * kUnitsPerMm * px));

    // Takes ranges whose end is exclusive. A QRect built from two points includes both corners,
    // hence the - 1. The result is moved back to image coordinates, and an empty one stays empty.
    auto ink = [&](int x0, int x1, int y0, int y1) {
        return inkBounds(image.copy(QRect(QPoint(x0, y0), QPoint(x1 - 1, y1 - 1)))).translated(x0, y0);
    };
    // The bar, centred in the wrap segment and in the tape's height.
    const QRect bar = ink(wrapLeftPx, wrapRightPx, 0, image.height());
    QVERIFY(!bar.isEmpty());
    // right() is the last inked column, so 1 is added to get the true middle of the bar.
    QVERIFY2(std::abs((bar.left() + bar.right() + 1) / 2.0 - (wrapLeftPx + wrapRightPx) / 2.0) <= 2,
             qPrintable(QStringLiteral("bar at %1..%2, wrap %3..%4").arg(bar.left()).arg(bar.right())
                            .arg(wrapLeftPx).arg(wrapRightPx)));
    // 6 pixels are about half a millimetre; the height is allowed more play than the 2 pixels
    // sideways because the glyph need not be centred within its line.
    QVERIFY(std::abs((bar.top() + bar.bottom() + 1) / 2.0 - image.height() / 2.0) <= 6);

    // Left texts end one gap (plus the glyph's side bearing) before the wrap.
    const int gapPx = int(std::ceil(px));
    for (auto [y0, y1] : {std::pair{top, mid}, std::pair{mid, bottom}}) {
        const QRect left = ink(0, wrapLeftPx, y0, y1);
        QVERIFY(!left.isEmpty());
        // With the wrap starting at pixel 300, the last inked column must lie between 292 and 296.
        QVERIFY2(left.right() < wrapLeftPx - gapPx + 1 && left.right() >= wrapLeftPx - gapPx - 4,
                 qPrintable(QStringLiteral("left text ends at %1, wrap at %2").arg(left.right()).arg(wrapLeftPx)));
        QVERIFY(left.top() >= y0 && left.bottom() < y1);
        const QRect right = ink(wrapRightPx, image.width(), y0, y1);
        // The right boxes exist on a one-sided flag too, so this makes sure that nothing is
        // printed from them.
        if (!bothSides) {
            QVERIFY(right.isEmpty());
            continue;
        }
        QVERIFY(!right.isEmpty());
        // The mirror image of the left check: with the wrap ending at pixel 300, the ink must
        // start between 303 and 308.
        QVERIFY2(right.left() >= wrapRightPx + gapPx - 1 && right.left() <= wrapRightPx + gapPx + 4,
                 qPrintable(QStringLiteral("right text starts at %1, wrap at %2").arg(right.left()).arg(wrapRightPx)));
    }
}

// Which application object this macro creates depends on the Qt modules the test is built with:
// QApplication with Widgets, QGuiApplication with Gui, otherwise QCoreApplication.
QTEST_MAIN(TestLayoutFlag)
#include "test_layout_flag.moc"
