// The report engine: measurement, text layout, prepared output and the renderer.
#include "Allocator.h"
#include "BoxStore.h"
#include "EmbeddedFont.h"
#include "PreparedFile.h"
#include "PreparedReport.h"
#include "PreviewRecorder.h"
#include "Renderer.h"
#include "ReportModel.h"
#include "TestFiles.h"
#include "Units.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <type_traits>
#include <vector>

using namespace report;

// Checks the report engine from lengths and text layout up to rendered images, saved files and
// memory use. A slot ending in _data fills a table of rows, and Qt Test runs the slot of the same
// name once per row, which reads its columns back with QFETCH under the names and types declared
// there. Most page tests take one path: build a Report from pages and boxes, call Prepare, then
// read the prepared pages or render them to an image. Others work on a MemoView, a BoxStore or an
// ObjectName directly. Slots run in the order they are declared, which matters for the last one
// because it changes settings of the whole process.
class TestReport : public QObject {
    Q_OBJECT
private slots:
    void units_data();
    void units();
    void dots_data();
    void dots();
    void calcWidth_data();
    void calcWidth();
    void calcWidthIgnoresBoxWidth();
    void textStaysInsideItsBox_data();
    void textStaysInsideItsBox();
    void layout_data();
    void layout();
    void wrapping_data();
    void wrapping();
    void centredBox();
    void frameIsDrawn();
    void orientationSwapsPaper();
    void uniqueNames();
    void preparedOutputKeepsWhatItSaw();
    void boxAddedToAnEarlierPage();
    void secondRunShowsOnlyItsPages();
    void pagesKeepTheirOwnSizes();
    void pageStaysPutWhileMoreAreAdded();
    void preparedPagesKeepPaperAndBoxesApart();
    void namesOfTheirOwnSurviveCopies_data();
    void namesOfTheirOwnSurviveCopies();
    void storedTextsReadBack_data();
    void storedTextsReadBack();
    void boxesReadBackAcrossBlocks_data();
    void boxesReadBackAcrossBlocks();
    // Last: the allocator settings are process-wide.
    void freedMemoryGoesBack();
};

// A length is one double in a type of its own: no implicit way in, none between units.
static_assert(sizeof(Mm) == sizeof(double) && std::is_trivially_copyable_v<Mm>);
// is_convertible asks about implicit conversion only, so spelled-out forms such as Mm(10) still
// compile. Dropping explicit from a constructor would let a bare number pass as a length and fail
// the build here.
static_assert(!std::is_convertible_v<double, Mm> && !std::is_convertible_v<Mm, double>);
static_assert(!std::is_convertible_v<Units, Mm> && !std::is_convertible_v<Mm, Points>);
// A requires expression turns an addition that does not compile into false instead of an error, so
// the asserts below can state that an operator must not exist.
template <class A, class B>
concept Addable = requires(A a, B b) { a + b; };
template <class A, class B>
concept Ordered = requires(A a, B b) { a < b; };
// Ordered<Mm, Mm> is the counter-check: without a case that must hold, the negated ones would also
// pass if the concept could never be met.
static_assert(!Addable<Mm, Units> && !Addable<Mm, double> && !Ordered<Mm, Points> && Ordered<Mm, Mm>);
// Dividing one length by another gives a plain number, 9 mm / 3 mm = 3, whereas scaling or
// subtracting gives a length again.
static_assert(Mm(10) - Mm(4) == Mm(6) && Mm(3) * 2 == Mm(6) && Mm(9) / Mm(3) == 3);

// The three columns of a row give one length in three units, with 25.4 mm = 96 report units = 72
// points. For 10 pt that is 10 / 72 x 25.4 = 3.52777... mm, and 10 x 96 / 72 = 13.333... units.
void TestReport::units_data()
{
    QTest::addColumn<double>("millimetres");
    QTest::addColumn<double>("reportUnits");
    QTest::addColumn<double>("points");
    QTest::newRow("zero") << 0.0 << 0.0 << 0.0;
    QTest::newRow("1 mm") << 1.0 << 3.7795275590551185 << 2.834645669291339;
    QTest::newRow("inch") << 25.4 << 96.0 << 72.0;
    QTest::newRow("9 mm tape") << 9.0 << 34.01574803149606 << 25.51181102362205;
    QTest::newRow("A4 height") << 297.0 << 1122.5196850393702 << 841.8897637795276;
    QTest::newRow("10 pt") << 3.5277777777777777 << 13.333333333333334 << 10.0;
    QTest::newRow("negative") << -5.0 << -18.897637795275593 << -14.173228346456693;
}

void TestReport::units()
{
    QFETCH(double, millimetres);
    QFETCH(double, reportUnits);
    QFETCH(double, points);
    // The tolerance is relative for values above 1 and a fixed 1e-9 below that. The floor of 1.0
    // is needed for the zero row, where a purely relative tolerance would shrink to nothing.
    auto near = [](double a, double b) { return std::abs(a - b) <= 1e-9 * std::max(1.0, std::abs(b)); };
    const Mm mm(millimetres);
    QVERIFY(near(mm.toUnits().value(), reportUnits));
    QVERIFY(near(mm.toPoints().value(), points));
    QVERIFY(near(Units(reportUnits).toMm().value(), millimetres));
    QVERIFY(near(Units(reportUnits).toPoints().value(), points));
    QVERIFY(near(Points(points).toMm().value(), millimetres));
    QVERIFY(near(Points(points).toUnits().value(), reportUnits));
    // The helpers on bare doubles agree with the types to the last bit: pages built with
    // either place their boxes alike.
    QCOMPARE(units::mm(millimetres), mm.toUnits().value());
    QCOMPARE(units::toMm(reportUnits), Units(reportUnits).toMm().value());
    QCOMPARE(units::pt(points), Points(points).toUnits().value());
}

void TestReport::dots_data()
{
    QTest::addColumn<double>("millimetres");
    QTest::addColumn<double>("dpi");
    QTest::addColumn<double>("dots");
    QTest::newRow("9 mm at 180 dpi") << 9.0 << 180.0 << 63.77952755905512;
    // One dot is the inverse case: 25.4 / 180 = 0.14111... mm must come out as exactly one dot,
    // within the tolerance of the test.
    QTest::newRow("one dot at 180 dpi") << 0.1411111111111111 << 180.0 << 1.0;
    QTest::newRow("12 mm at 360 dpi") << 12.0 << 360.0 << 170.07874015748033;
    QTest::newRow("inch at 300 dpi") << 25.4 << 300.0 << 300.0;
    QTest::newRow("A4 width at 96 dpi") << 210.0 << 96.0 << 793.7007874015748;
}

void TestReport::dots()
{
    QFETCH(double, millimetres);
    QFETCH(double, dpi);
    QFETCH(double, dots);
    QVERIFY(std::abs(Mm(millimetres).toDots(dpi) - dots) < 1e-9);
    QVERIFY(std::abs(Mm::fromDots(dots, dpi).value() - millimetres) < 1e-9);
    // Report units are dots at 96 dpi, and a device's scale is its dots per unit.
    QVERIFY(std::abs(Mm(millimetres).toDots(96) - Mm(millimetres).toUnits().value()) < 1e-9);
    // Goes to dots by way of report units: 9 mm is 34.0157 units, the scale at 180 dpi is 180 / 96
    // = 1.875, and the product is 63.7795 dots, the same as the direct conversion.
    QVERIFY(std::abs(Mm(millimetres).toUnits().value() * units::scaleForDpi(dpi) - dots) < 1e-9);
    // Both sides are rounded to whole dots per metre before they are compared: 180 / 0.0254 =
    // 7086.61 gives 7087.
    QCOMPARE(std::lround(units::dotsPerMetre(dpi)), std::lround(dpi / 0.0254));
}

void TestReport::calcWidth_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<double>("gapX");
    QTest::addColumn<double>("expected");
    // Figures from the font's advance table (Liberation Sans, 2048 units per em), e.g.
    // "SHELF 2": S 1366 + H 1479 + E 1366 + L 1139 + F 1251 + blank 569 + 2 1139 = 8309;
    // 8309 / 2048 x 21.333 units (16 pt) = 86.55, plus 2 x GapX = 88.55, rounded 89.
    QTest::newRow("empty") << "" << 16 << false << 1.0 << 2.0;
    // With no text only the gaps on both sides remain: 2 x 2 = 4.
    QTest::newRow("empty gap 2") << "" << 10 << false << 2.0 << 4.0;
    QTest::newRow("shelf") << "SHELF 2" << 16 << false << 1.0 << 89.0;
    QTest::newRow("node") << "SKN+001" << 16 << false << 1.0 << 94.0;
    QTest::newRow("ip") << "IP 192.168.1.91" << 16 << false << 1.0 << 153.0;
    // Together with "shelf" this row pins rounding to the nearest unit. 30 pt is 40 units, so 8309
    // / 2048 x 40 = 162.29, plus 2 makes 164.29 and gives 164, while 88.55 goes up to 89. Always
    // rounding up would give 165 here.
    QTest::newRow("30pt") << "SHELF 2" << 30 << false << 1.0 << 164.0;
    QTest::newRow("bold") << "RXI T&P Labels" << 10 << true << 1.0 << 101.0;
    QTest::newRow("two lines, widest counts") << "AB\r\nABCDEF" << 9 << false << 1.0 << 51.0;
    QTest::newRow("25 chars") << "CBG-KBTX OFSO 0001 (24) X" << 16 << false << 1.0 << 295.0;
    // Leading and trailing blanks are part of the width: the four blanks add 4 x 569 = 2276 font
    // units to the 1366 of the A. 3642 / 2048 x 21.333 = 37.94, plus 2 rounds to 40.
    QTest::newRow("blanks count") << "  A  " << 16 << false << 1.0 << 40.0;
}

void TestReport::calcWidth()
{
    QFETCH(QString, text);
    QFETCH(int, size);
    QFETCH(bool, bold);
    QFETCH(double, gapX);
    QFETCH(double, expected);
    MemoView m;
    m.Font.Size = size;
    m.Font.Style = bold ? fsBold : 0;
    m.GapX = gapX;
    m.Text = text;
    QCOMPARE(m.CalcWidth(), expected);
    // A second call must give the same figure, so measuring may not leave anything behind in the
    // box that alters the next measurement.
    QCOMPARE(m.CalcWidth(), m.CalcWidth());
}

void TestReport::calcWidthIgnoresBoxWidth()
{
    MemoView m;
    m.Font.Size = 16;
    m.GapX = 1;
    m.Text = QStringLiteral("A rather long text that would wrap");
    const double free = m.CalcWidth();
    // A box of 20 units is far too narrow for this text. If the measurement used the wrapped
    // lines, the result would drop to the width of the widest of them, and a caller could no
    // longer size a box from its text.
    m.Width = 20;
    QCOMPARE(m.CalcWidth(), free);
}

void TestReport::textStaysInsideItsBox_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("size");
    QTest::addColumn<double>("dpi");
    // The same texts run at three resolutions because rounding to whole pixels falls differently
    // at each. The row names carry the dpi to tell the runs apart.
    for (double dpi : {96.0, 300.0, 600.0}) {
        for (const char* t : {"SKN+001", "IP 192.168.1.91", "WWWWWWWWWW", "jjjjjjjjjj", "Iiiii.,"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 @%2").arg(QLatin1String(t)).arg(dpi)))
                << QString::fromLatin1(t) << 16 << dpi;
        }
        QTest::newRow(qPrintable(QStringLiteral("30pt @%1").arg(dpi))) << "SHELF 12" << 30 << dpi;
    }
}

void TestReport::textStaysInsideItsBox()
{
    QFETCH(QString, text);
    QFETCH(int, size);
    QFETCH(double, dpi);
    Report r;
    ReportPage* page = r.AddPage();
    // The orientation is set before the paper size because SetOrientation exchanges width and
    // height when it turns a page. Called after the two assignments, it would leave a page 20 mm
    // wide and 120 mm high.
    page->SetOrientation(poLandscape);
    page->PaperHeight = report::Mm(20);
    page->PaperWidth = report::Mm(120);
    page->LeftMargin = page->TopMargin = page->RightMargin = page->BottomMargin = report::Mm(1);
    MemoView* m = page->AddMemo();
    m->Font.Size = size;
    m->GapX = 1;
    m->HAlign = haCenter;
    m->VAlign = vaCenter;
    m->Text = text;
    // The box is exactly as wide as CalcWidth says, so there is no slack to hide a measuring
    // error. Text, font and gap must already be set at this point, since the width is worked out
    // from them.
    m->SetBounds(units::mm(3), 0, m->CalcWidth(), units::mm(18));
    auto prepared = r.Prepare();
    const PreparedPage pp = prepared->pages.front();
    // CalcWidth rounds to the nearest unit, so the box can be up to half a unit narrower than the
    // text with its gaps. The layout must still keep the text on one line.
    QCOMPARE(int(pp.boxes.front().lines.size()), 1);
    const QImage image = renderPage(pp, dpi);
    const QRect ink = inkBounds(image);
    QVERIFY(!ink.isEmpty());
    const QRectF box = boxRectOnPage(pp, pp.boxes.front());
    const double s = units::scaleForDpi(dpi);
    // Rounding outwards allows for pixels the box covers only in part: an edge at pixel 15.1 lets
    // ink begin in pixel 15. Only the left and right edges are checked.
    QVERIFY2(ink.left() >= std::floor(box.left() * s) && ink.right() <= std::ceil(box.right() * s),
             qPrintable(QStringLiteral("ink %1..%2, box %3..%4").arg(ink.left()).arg(ink.right())
                            .arg(box.left() * s).arg(box.right() * s)));
}

void TestReport::layout_data()
{
    QTest::addColumn<int>("hAlign");
    QTest::addColumn<int>("vAlign");
    QTest::addColumn<double>("gapX");
    QTest::addColumn<double>("gapY");
    // Holds two words separated by one blank, the horizontal place first and the vertical one
    // second. layout() splits the string there and picks its checks by these words.
    QTest::addColumn<QString>("expect");   // "x:<where> y:<where>"
    QTest::newRow("left top") << int(haLeft) << int(vaTop) << 2.0 << 1.0 << "gapleft gaptop";
    QTest::newRow("right top") << int(haRight) << int(vaTop) << 2.0 << 1.0 << "gapright gaptop";
    QTest::newRow("centre centre") << int(haCenter) << int(vaCenter) << 2.0 << 1.0 << "mid mid";
    QTest::newRow("left bottom gap 5") << int(haLeft) << int(vaBottom) << 5.0 << 4.0 << "gapleft gapbottom";
    QTest::newRow("right centre gap 0") << int(haRight) << int(vaCenter) << 0.0 << 0.0 << "gapright mid";
}

void TestReport::layout()
{
    QFETCH(int, hAlign);
    QFETCH(int, vAlign);
    QFETCH(double, gapX);
    QFETCH(double, gapY);
    QFETCH(QString, expect);
    MemoView m;
    // A box 200 wide and 60 high gives the figures used in the checks: its centre lies at 100 and
    // 30, and a gap of 2 puts the end of right-aligned text at 198.
    m.SetBounds(0, 0, 200, 60);
    m.HAlign = THAlign(hAlign);
    m.VAlign = TVAlign(vAlign);
    m.GapX = gapX;
    m.GapY = gapY;
    m.Font.Size = 12;
    m.Text = QStringLiteral("Label");
    const auto lines = TextLayout::layout(m);
    QCOMPARE(int(lines.size()), 1);
    const LaidLine& l = lines.front();
    const EmbeddedFont& f = EmbeddedFont::regular();
    const double w = f.lineWidth(u"Label", 12);
    QVERIFY(qAbs(l.width - w) < 1e-9);
    const QStringList parts = expect.split(u' ');
    // A laid line stores its baseline, not its top. Taking off the ascent gives the top of the
    // line, and adding the line height gives its bottom, the two edges that vertical alignment
    // works with.
    const double lineTop = l.baseline - f.ascent(12);
    const double lineBottom = lineTop + f.lineHeight(12);
    if (parts[0] == u"gapleft") QCOMPARE(l.x, gapX);
    if (parts[0] == u"gapright") QVERIFY(qAbs(l.x + w - (200 - gapX)) < 1e-9);
    // Centred text is measured against the full box. With equal gaps on both sides they cancel
    // out, so the middle stays at 100 whatever GapX is.
    if (parts[0] == u"mid") QVERIFY(qAbs(l.x + w / 2 - 100) < 1e-9);
    if (parts[1] == u"gaptop") QVERIFY(qAbs(lineTop - gapY) < 1e-9);
    // For the bottom row with GapY 4, the lower edge of the line lies at 60 - 4 = 56.
    if (parts[1] == u"gapbottom") QVERIFY(qAbs(lineBottom - (60 - gapY)) < 1e-9);
    if (parts[1] == u"mid") QVERIFY(qAbs((lineTop + lineBottom) / 2 - 30) < 1e-9);
}

void TestReport::wrapping_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("width");
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("fits") << "ABC DEF" << 500.0 << true << QStringList{"ABC DEF"};
    QTest::newRow("wraps at blank") << "ABC DEF" << 40.0 << true << QStringList{"ABC", "DEF"};
    QTest::newRow("no wrap") << "ABC DEF" << 40.0 << false << QStringList{"ABC DEF"};
    // A carriage return followed by a line feed is one break, and either of them alone is one too,
    // so this text has three breaks and four lines. Hard breaks count even with wrapping off.
    QTest::newRow("hard breaks") << "A\r\nB\nC\rD" << 500.0 << false << QStringList{"A", "B", "C", "D"};
    // A break at the very end closes the line before it and opens no new one, whereas two breaks
    // in a row, as in the next case, do leave an empty line between them.
    QTest::newRow("trailing break adds no line") << "A\r\n" << 500.0 << true << QStringList{"A"};
    QTest::newRow("empty line kept") << "A\n\nB" << 500.0 << true << QStringList{"A", "", "B"};
    QTest::newRow("long word split") << "WWWWWWWW" << 30.0 << true << QStringList{"WW", "WW", "WW", "WW"};
    // Empty text still yields one line, with length zero, so code that takes the first line of a
    // layout finds one.
    QTest::newRow("empty text") << "" << 30.0 << true << QStringList{""};
    QTest::newRow("long word among words") << "AB WWWWWWWW CD" << 30.0 << true
                                           << QStringList{"AB", "WW", "WW", "WW", "WW", "CD"};
    // A word too long for the box starts on a line of its own instead of filling up the rest of
    // the line after "A". It is then cut into pieces of two letters, with the odd one left over.
    QTest::newRow("long word after a fitting one") << "A WWWWW" << 30.0 << true
                                                   << QStringList{"A", "WW", "WW", "W"};
    // Blanks at the start of the text and between words on one line stay. Those at the place where
    // a line is broken go, and so does the one left at the end of the wrapped text.
    QTest::newRow("mixed blanks") << "  A   BB  C " << 40.0 << true << QStringList{"  A", "BB  C"};
    // Blanks wider than the box collapse to one empty line; they neither wrap into several lines
    // nor vanish without a line.
    QTest::newRow("blanks only") << "     " << 10.0 << true << QStringList{""};
    QTest::newRow("fitting line keeps its blanks") << "AB  " << 500.0 << true << QStringList{"AB  "};
    // Long words are cut by measured width, not by a count of letters: eight narrow letters fill
    // the first line, the remaining four share the second with one wide letter, and two wide
    // letters make the third.
    QTest::newRow("narrow letters fill a line") << "iiiiiiiiiiiiWWW" << 30.0 << true
                                                << QStringList{"iiiiiiii", "iiiiW", "WW"};
    // Each line takes at least one character even if that is wider than the box. Otherwise the
    // split would make no progress and would never end.
    QTest::newRow("box narrower than a letter") << "WWW" << 5.0 << true << QStringList{"W", "W", "W"};
    // A character outside the Basic Multilingual Plane is two code units: never cut between them.
    QTest::newRow("break keeps surrogate pairs") << QStringLiteral("\U0001F600\U0001F600") << 5.0 << true
                                                 << QStringList{QStringLiteral("\U0001F600"), QStringLiteral("\U0001F600")};
    QTest::newRow("wrapped hard lines") << "WWW\nA B" << 30.0 << true << QStringList{"WW", "W", "A B"};
    // A word far longer than the box: 2 000 letters, two to a line.
    QTest::newRow("very long word") << QString(2000, u'W') << 30.0 << true << QStringList(1000, QStringLiteral("WW"));
    // Each word of 600 letters makes 300 lines of two, 600 in all. The blank between the words
    // falls on a break and shows up in neither line.
    QTest::newRow("very long words with blanks")
        << QString(600, u'W') + u' ' + QString(600, u'W') << 30.0 << true << QStringList(600, QStringLiteral("WW"));
}

void TestReport::wrapping()
{
    QFETCH(QString, text);
    QFETCH(double, width);
    QFETCH(bool, wrap);
    QFETCH(QStringList, lines);
    MemoView m;
    m.SetBounds(0, 0, width, 100);
    // The expected breaks depend on this size. At 10 pt two letters W fit into a box 30 wide and a
    // third does not; another size would change most of the narrow rows.
    m.Font.Size = 10;
    m.WordWrap = wrap;
    m.Text = text;
    QStringList got;
    // start and length of a laid line are positions in the text as it was given, with its line
    // breaks and dropped blanks still counted. Cutting the original text by them therefore shows
    // both the content and the offsets to be right.
    for (const LaidLine& l : TextLayout::layout(m))
        got << text.mid(l.start, l.length);
    QCOMPARE(got, lines);
}

void TestReport::centredBox()
{
    Report r;
    ReportPage* p = r.AddPage();
    p->SetOrientation(poLandscape);
    p->PaperHeight = report::Mm(9);
    p->PaperWidth = report::Mm(50);
    p->LeftMargin = p->RightMargin = report::Mm(1);
    MemoView* m = p->AddMemo();
    m->SetBounds(units::mm(3), 0, 100, 10);
    // Centring replaces the left edge given above. That edge is 3 mm, or 11.3 units, well away
    // from the centred one, so a box that was not moved cannot pass.
    m->Align = baCenter;
    const auto out = r.Prepare();
    // The paper less both side margins is 50 - 1 - 1 = 48 mm = 181.42 units, which puts a box 100
    // wide at (181.42 - 100) / 2 = 40.71.
    const double printable = units::mm(48);
    QCOMPARE(out->pages[0].boxes[0].box.Left, (printable - 100) / 2);
    QCOMPARE(m->Left, units::mm(3));   // the model keeps its own value
}

void TestReport::frameIsDrawn()
{
    Report r;
    ReportPage* p = r.AddPage();
    p->LeftMargin = p->TopMargin = report::Mm(10);
    MemoView* m = p->AddMemo();
    m->SetBounds(0, 0, 100, 50);
    m->Frame.Typ = ftAll;
    const QImage image = renderPage(r.Prepare()->pages[0], 96);
    const QRect ink = inkBounds(image);
    // At 96 dpi one report unit is one pixel, so bounds can be compared with pixels directly. 10
    // mm is 37.795 units and is cut to 37 here; the tolerance of one pixel below takes up that
    // fraction and the width of the frame line.
    const int x0 = int(units::mm(10)), y0 = int(units::mm(10));
    QVERIFY(qAbs(ink.left() - x0) <= 1);
    QVERIFY(qAbs(ink.top() - y0) <= 1);
    QVERIFY(qAbs(ink.right() - (x0 + 100)) <= 1);
    QVERIFY(qAbs(ink.bottom() - (y0 + 50)) <= 1);
    // Inside the frame stays white.
    QCOMPARE(qGray(image.pixel(x0 + 50, y0 + 25)), 255);
}

void TestReport::orientationSwapsPaper()
{
    ReportPage p;
    p.LeftMargin = report::Mm(1); p.TopMargin = report::Mm(2); p.RightMargin = report::Mm(3); p.BottomMargin = report::Mm(4);
    // A new page is A4 upright, 210 x 297 mm. Turning it exchanges the paper sides only: the four
    // margins, each given a different value to expose a mix-up, keep their sides.
    p.SetOrientation(poLandscape);
    QCOMPARE(p.PaperWidth.value(), 297.0);
    QCOMPARE(p.PaperHeight.value(), 210.0);
    QCOMPARE(p.orientation(), poLandscape);
    p.SetOrientation(poPortrait);
    QCOMPARE(p.PaperWidth.value(), 210.0);
    QCOMPARE(p.LeftMargin.value(), 1.0);
    QCOMPARE(p.TopMargin.value(), 2.0);
    QCOMPARE(p.RightMargin.value(), 3.0);
    QCOMPARE(p.BottomMargin.value(), 4.0);
}

void TestReport::uniqueNames()
{
    Report r;
    QSet<QString> names;
    for (int i = 0; i < 3; ++i) {
        ReportPage* p = r.AddPage();
        names.insert(p->Name);
        names.insert(p->AddMemo()->Name);
        names.insert(p->AddMemo()->Name);
    }
    // A set drops duplicates, so nine entries mean that the 3 pages and 6 boxes share no name,
    // neither within a page nor between pages.
    QCOMPARE(names.size(), 9);
}

// Prepared output shares the model's boxes: whatever the model does afterwards, it shows
// what was there when it was prepared.
void TestReport::preparedOutputKeepsWhatItSaw()
{
    Report r;
    MemoView* open = r.AddPage()->AddMemo();
    open->Text = QStringLiteral("first");
    const auto before = r.Prepare();
    // The box is changed after Prepare through the pointer taken earlier. The first output must
    // keep "first", while the next Prepare must pick up the change, so an earlier Prepare may
    // neither freeze the model nor stay tied to it.
    open->Text = QStringLiteral("changed");   // still open: the page was not left
    r.AddPage()->AddMemo()->Text = QStringLiteral("second");
    const auto after = r.Prepare();
    // Clearing the model and starting anew must not touch either output, although they shared its
    // boxes.
    r.Clear();
    r.AddPage()->AddMemo()->Text = QStringLiteral("next run");

    QCOMPARE(before->pages.size(), std::size_t(1));
    QCOMPARE(before->pages[0].boxes.front().box.Text, QStringLiteral("first"));
    QCOMPARE(after->pages.size(), std::size_t(2));
    QCOMPARE(after->pages[0].boxes.front().box.Text, QStringLiteral("changed"));
    QCOMPARE(after->pages[1].boxes.front().box.Text, QStringLiteral("second"));
    // The second box is the fourth object added, after a page, a box and another page, so its
    // number shows that pages and boxes are counted together.
    QCOMPARE(after->pages[1].boxes.front().box.Name, ObjectName(QStringLiteral("Memo4")));
}

void TestReport::boxAddedToAnEarlierPage()
{
    Report r;
    ReportPage* first = r.AddPage();
    first->AddMemo()->Text = QStringLiteral("a");
    ReportPage* second = r.AddPage();
    second->AddMemo()->Text = QStringLiteral("b");
    // The second page already has a box when the first one gets another, so the boxes of a page do
    // not arrive one after the other. Each page must still list just its own, in the order in
    // which it got them.
    MemoView* late = first->AddMemo();
    late->SetBounds(1, 2, 30, 40);
    late->Frame.Typ = ftAll;
    late->Text = QStringLiteral("c");
    second->AddMemo()->Text = QStringLiteral("d");

    QCOMPARE(first->memos().size(), std::size_t(2));
    QCOMPARE(first->memos()[1]->Text, QStringLiteral("c"));
    QCOMPARE(first->memos()[1]->Frame.Typ, int(ftAll));
    QCOMPARE(first->memos()[1]->Width, 30.0);
    QCOMPARE(second->memos().size(), std::size_t(2));
    const auto prepared = r.Prepare();
    QStringList texts;
    for (const PreparedPage p : prepared->pages)
        for (const PreparedBox b : p.boxes)
            texts << b.box.Text;
    // Prepared output follows the order of pages, then of boxes within a page: "c" was added after
    // "b" but comes before it.
    QCOMPARE(texts, (QStringList{"a", "c", "b", "d"}));
}

void TestReport::secondRunShowsOnlyItsPages()
{
    TReport host;
    // The recorder is attached to the host before the first run, so that it can count both.
    PreviewRecorder preview(host);
    // The runs differ in length, two pages and then three, and each text names its run. Pages left
    // over from the first run would show up as extra entries or as texts of "run 1".
    for (int run = 1; run <= 2; ++run) {
        host.showPages([run](Report& r) {
            for (int i = 0; i < run + 1; ++i)
                r.AddPage()->AddMemo()->Text = QStringLiteral("run %1 page %2").arg(run).arg(i);
        });
    }
    QCOMPARE(preview.shows(), 2);
    QCOMPARE(preview.firstTexts(), (QStringList{"run 2 page 0", "run 2 page 1", "run 2 page 2"}));
}

void TestReport::pagesKeepTheirOwnSizes()
{
    Report r;
    for (double w : {20.0, 35.5, 80.25}) {
        ReportPage* p = r.AddPage();
        p->SetOrientation(poLandscape);
        p->PaperHeight = report::Mm(9);
        p->PaperWidth = report::Mm(w);
    }
    const auto out = r.Prepare();
    QCOMPARE(out->pages[1].paperWidth.value(), 35.5);
    const QImage img = renderPage(out->pages[2], 300);
    // A partly covered pixel still counts: 80.25 mm at 300 dpi is 947.83 dots and gives an image
    // 948 wide, and 9 mm is 106.3 dots and gives 107.
    QCOMPARE(img.width(), int(std::ceil(80.25 / 25.4 * 300)));
    QCOMPARE(img.height(), int(std::ceil(9 / 25.4 * 300)));
}

// Prepared pages share their paper sizes and box stores: pages that differ only in one
// margin or the orientation, pages with no boxes and pages whose boxes live elsewhere must
// each read back as they went in.
void TestReport::preparedPagesKeepPaperAndBoxesApart()
{
    Report r;
    const double widths[] = {30, 30, 41.5, 30, 30};
    for (int i = 0; i < 5; ++i) {
        ReportPage* p = r.AddPage();
        p->PaperWidth = report::Mm(widths[i]);
        p->PaperHeight = report::Mm(9);
        p->LeftMargin = report::Mm(i == 3 ? 2.5 : 2);
        // Turned after its size was set, so the sides are exchanged: 30 x 9 mm becomes 9 wide and
        // 30 high, which is what the check of page 8 further down relies on.
        if (i == 4)
            p->SetOrientation(poLandscape);
        if (i != 1)
            p->AddMemo()->Text = QStringLiteral("model %1").arg(i);
    }
    const auto fromModel = r.Prepare();

    PreparedReport out;
    // The pages alternate: model page i lands at 2 x i and the page with its own store at 2 x i +
    // 1. Hence index 6 is the model page with the 2.5 mm margin, 2 the one without boxes, 8 the
    // turned one and 9 the last own page.
    std::vector<PreparedPage> in;
    for (std::size_t i = 0; i < fromModel->pages.size(); ++i) {
        in.push_back(fromModel->pages[i]);
        // A page with a store of its own between two of the model's.
        PreparedPage own;
        own.paperWidth = report::Mm(widths[i]);
        MemoView box;
        box.Text = QStringLiteral("own %1").arg(i);
        box.SetBounds(0, 0, 50, 20);
        own.addBox(box);
        in.push_back(own);
    }
    for (const PreparedPage& p : in)
        out.pages.push_back(p);

    QCOMPARE(out.pages.size(), in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        const PreparedPage got = out.pages[i];
        const QByteArray where = "page " + QByteArray::number(qulonglong(i));
        QVERIFY2(got == in[i], where);
        QCOMPARE(got.boxes.size(), in[i].boxes.size());
        if (!got.boxes.empty())
            QCOMPARE(got.boxes[0].box.Text, in[i].boxes[0].box.Text);
    }
    QCOMPARE(out.pages[6].leftMargin.value(), 2.5);
    QCOMPARE(out.pages[8].orientation, poLandscape);
    QCOMPARE(out.pages[8].paperHeight.value(), 30.0);
    QVERIFY(out.pages[2].boxes.empty());
    QCOMPARE(out.pages[9].boxes[0].box.Text, QStringLiteral("own 4"));

    // Pages appended whole read as the same pages pushed one by one, papers and stores
    // numbered afresh, an output appended to itself included.
    PreparedPages whole, oneByOne;
    whole.append(fromModel->pages);
    whole.append(out.pages);
    // Appending to itself reads and grows the same container. It must take its 5 + 10 = 15 pages
    // as they stood before the call and end with 30, neither chasing its own growing end nor
    // reading from storage it has just given up.
    whole.append(whole);
    // Builds the expected result by pushing single pages, going round twice to match the output
    // that was appended to itself.
    for (int twice = 0; twice < 2; ++twice) {
        for (const PreparedPage& p : fromModel->pages)
            oneByOne.push_back(p);
        for (const PreparedPage& p : in)
            oneByOne.push_back(p);
    }
    QCOMPARE(whole.size(), 2 * (fromModel->pages.size() + in.size()));
    QVERIFY(whole == oneByOne);
    for (std::size_t i = 0; i < whole.size(); ++i)
        QCOMPARE(whole.widthUnits(i), oneByOne[i].widthUnits());
}

// A builder may keep the first page and fill it in after thousands of others.
void TestReport::pageStaysPutWhileMoreAreAdded()
{
    Report r;
    ReportPage* first = r.AddPage();
    const QString firstName = first->Name;
    for (int i = 0; i < 5000; ++i)
        r.AddPage()->AddMemo()->Text = QString::number(i);
    // Writes through the pointer taken before 5000 more pages were added. The pages may therefore
    // not move in memory as the list grows, or this would write to freed storage.
    first->PaperWidth = report::Mm(42.5);
    first->AddMemo()->Text = QStringLiteral("late");

    QCOMPARE(r.pages().size(), std::size_t(5001));
    QCOMPARE(r.pages().front().get(), first);
    QCOMPARE(QString(r.pages()[0]->Name), firstName);
    QCOMPARE(r.pages().back()->memos().front()->Text, QStringLiteral("4999"));
    const auto out = r.Prepare();
    QCOMPARE(out->pages[0].paperWidth.value(), 42.5);
    QCOMPARE(out->pages[0].boxes.front().box.Text, QStringLiteral("late"));
    // The page kept from the start is index 0, so the texts lag one behind the index: page 5000
    // holds "4999".
    QCOMPARE(out->pages[5000].boxes.front().box.Text, QStringLiteral("4999"));
}

void TestReport::namesOfTheirOwnSurviveCopies_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("text") << QStringLiteral("Title 7");
    // This text reads just like a name made of a prefix and a number. It must still be kept as
    // text, which the test checks with isNumbered.
    QTest::newRow("looks numbered") << QStringLiteral("Memo12");
    QTest::newRow("empty") << QString();
}

void TestReport::namesOfTheirOwnSurviveCopies()
{
    QFETCH(QString, name);
    ObjectName own(name);
    ObjectName copy = own;
    // Both targets of assignment start out as numbered names, so assigning has to switch them from
    // one form to the other and not merely replace one text by another.
    ObjectName assigned("Memo", 3);
    assigned = copy;
    ObjectName moved = std::move(copy);
    ObjectName numbered("Memo", 12);
    numbered = std::move(moved);
    // Assigning a name to itself must not let go of its text before copying it.
    assigned = assigned;   // NOLINT: assignment to itself keeps the name

    QCOMPARE(own.toString(), name);
    QCOMPARE(assigned.toString(), name);
    QCOMPARE(numbered.toString(), name);
    QCOMPARE(numbered.isNumbered(), false);
    QCOMPARE(own.isEmpty(), name.isEmpty());
    QVERIFY(own == ObjectName(name));
    QVERIFY(name.isEmpty() || !(own == ObjectName("Page", 12)));

    // A box with such a name keeps it in prepared output.
    PreparedPage page;
    MemoView box;
    box.Name = own;
    box.Text = QStringLiteral("x");
    page.addBox(box);
    const PreparedPage again = page;
    QCOMPARE(again.boxes.front().box.Name.toString(), name);
}

void TestReport::storedTextsReadBack_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QList<bool>>("takesRoom");   // false: shares an earlier text's, or none

    // Units the first chunk holds after the header of its first text.
    constexpr qsizetype room = BoxStore::kFirstText - BoxStore::kTextHeader;
    // Latin-1 text packs two characters into one unit, so filling the same room takes twice as
    // many of them as of the omegas below, which need a unit each.
    const QString latin(2 * room, QLatin1Char('L'));
    const QString omegas(room, QChar(0x3A9));
    // A text that leaves the header and one unit of the first chunk free.
    const QString leavesThree(2 * (room - BoxStore::kTextHeader - 1), QLatin1Char('l'));
    const QString omegasLeaveThree(room - BoxStore::kTextHeader - 1, QChar(0x3A9));

    QTest::newRow("Latin-1") << QStringList{"2A4S1C201P12345 SKN+345"} << QList<bool>{true};
    // More labels of one length than the store keeps recent texts: many meet in its table.
    QStringList run;
    for (int i = 0; i < 3000; ++i)
        run << QStringLiteral("2A4S1C201P%1 SKN%2345").arg(i, 5, 10, QLatin1Char('0')).arg(QChar(u"+\u00A9\u03A9"[i % 3]));
    // The running number makes each label different, so none may be taken for a repeat. One in
    // three holds U+03A9 and so needs UTF-16, which mixes the two forms throughout the run.
    QTest::newRow("a run of labels") << run << QList<bool>(run.size(), true);
    QTest::newRow("above Latin-1") << QStringList{"\u03A9", "\u20AC 12,50", "SKN \u03A9"} << QList<bool>{true, true, true};
    QTest::newRow("surrogate pair") << QStringList{"\U0001F600", "SKN \U0001F4CE 345"} << QList<bool>{true, true};
    QTest::newRow("\u00e9 among ASCII") << QStringList{"Caf\u00e9 2A4S1", "\u00e9"} << QList<bool>{true, true};
    // U+00FF is the last character Latin-1 can hold and U+0100 the first it cannot. One such
    // character decides the form of the whole text, wherever it stands.
    QTest::newRow("U+00FF and U+0100")
        << QStringList{"\u00ff", "\u0100", "x\u00ff\u0100y", "y\u00ff", "\u0100\u00ff"} << QList<bool>{true, true, true, true, true};
    // The length is given because the text has a null character in second place; without it, the
    // text would be cut off there.
    QTest::newRow("control characters")
        << QStringList{QStringView(u"a\u0000b\r\n\t\u0080\u009f", 8).toString()} << QList<bool>{true};
    QTest::newRow("empty") << QStringList{"", "a", ""} << QList<bool>{false, true, false};
    // An odd number of Latin-1 characters leaves half a unit over. The UTF-16 text that follows
    // must begin on a whole unit all the same.
    QTest::newRow("odd lengths between UTF-16")
        << QStringList{"abc", "\u03A9x", "d", "\u20AC\u20AC\u20AC", "efghi", "\U0001F600"}
        << QList<bool>{true, true, true, true, true, true};
    QTest::newRow("Latin-1 fills the first chunk") << QStringList{latin, "next"} << QList<bool>{true, true};
    QTest::newRow("UTF-16 fills the first chunk") << QStringList{omegas, "next"} << QList<bool>{true, true};
    // With the header and one unit free, "ab" fits exactly, as two Latin-1 characters fill one
    // unit. "abc" in the next row needs two units and no longer fits.
    QTest::newRow("Latin-1 fits the end of a chunk") << QStringList{leavesThree, "ab", "c"} << QList<bool>{true, true, true};
    QTest::newRow("Latin-1 one unit over a chunk's end") << QStringList{leavesThree, "abc"} << QList<bool>{true, true};
    QTest::newRow("UTF-16 fits the end of a chunk") << QStringList{omegasLeaveThree, "\u03A9", "c"} << QList<bool>{true, true, true};
    QTest::newRow("UTF-16 one unit over a chunk's end") << QStringList{omegasLeaveThree, "\u03A9\u03A9"} << QList<bool>{true, true};
    // Two Latin-1 characters make a unit, so 2 x kTextChunk + 1 of them need one unit more than
    // kTextChunk. The short texts around the long ones check that ordinary storing goes on
    // undisturbed.
    QTest::newRow("longer than a chunk")
        << QStringList{"first", QString(2 * BoxStore::kTextChunk + 1, QLatin1Char('x')), "after",
                       QString(BoxStore::kTextChunk + 5, QChar(0x20AC)) + "y", "last"}
        << QList<bool>{true, true, true, true, true};
    QTest::newRow("repeated texts")
        << QStringList{"SKN+345", "SKN+345", "\u03A9 SKN", "\u03A9 SKN", "SKN+345", "Caf\u00e9", "Caf\u00e9"}
        << QList<bool>{true, false, true, false, false, true, false};
    QTest::newRow("repeated long text")
        << QStringList{QString(BoxStore::kTextChunk, QLatin1Char('r')), QString(BoxStore::kTextChunk, QLatin1Char('r'))}
        << QList<bool>{true, false};
    // Two texts alike but for U+00A9 and U+03A9, which share their low byte, that meet in
    // the store's table of recent texts: the second takes the first's place.
    QString copyright, omega;
    // Looks for a number that puts both texts into the same slot instead of writing one down, so
    // the rows below still test a clash if the slot function or the size of the table changes.
    for (int n = 0;; ++n) {
        copyright = QStringLiteral("SKN+%1 \u00A9").arg(n);
        omega = QStringLiteral("SKN+%1 \u03A9").arg(n);
        if (BoxStore::recentSlot(copyright) == BoxStore::recentSlot(omega))
            break;
    }
    // Both texts must take room: if the lookup compared only low bytes, the second would be given
    // the first one's text. The next row tries the opposite order.
    QTest::newRow("Latin-1 then UTF-16 in one slot") << QStringList{copyright, omega} << QList<bool>{true, true};
    QTest::newRow("UTF-16 then Latin-1 in one slot") << QStringList{omega, copyright} << QList<bool>{true, true};
    // "AB\u20AC" in UTF-16 has the very bytes of the Latin-1 "A\0B\0\u00AC ".
    QTest::newRow("same bytes in the other form")
        << QStringList{"AB\u20AC", QStringView(u"A\u0000B\u0000\u00AC ", 6).toString(), "AB\u20AC", "SKN+345", "SKN+345\u2009"}
        << QList<bool>{true, true, false, true, true};
}

// Texts are held as Latin-1 where they can be, as UTF-16 where not, and every one reads
// back as it was given, from the store and from a saved file.
void TestReport::storedTextsReadBack()
{
    QFETCH(QStringList, texts);
    QFETCH(QList<bool>, takesRoom);
    QCOMPARE(takesRoom.size(), texts.size());

    BoxStore store;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        MemoView box;
        box.SetBounds(1, 2, 30, 40);
        box.Text = texts[i];
        const std::size_t before = store.textBytes();
        QCOMPARE(store.add(box), std::uint32_t(i));
        // The growth of textBytes is the only outward sign of whether a text was stored anew or
        // shares an earlier one, so it is compared before and after each single add.
        QVERIFY2((store.textBytes() > before) == takesRoom[i], qPrintable(QString("text %1").arg(i)));
    }
    // Reading back starts only after the last add, so a later text that moved or overwrote an
    // earlier one is noticed.
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const auto at = std::uint32_t(i);
        QCOMPARE(store.text(at), texts[i]);
        QCOMPARE(store.text(at).size(), texts[i].size());
        QCOMPARE(store.memo(at).Text, texts[i]);
        QCOMPARE(store.width(at), 30.0);
    }

    Report r;
    ReportPage* page = r.AddPage();
    for (const QString& t : texts) {
        MemoView* m = page->AddMemo();
        m->SetBounds(0, 0, 200, 40);
        m->WordWrap = false;
        m->Text = t;
    }
    const auto prepared = r.Prepare();
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("texts.tgp"));
    // An empty string means that saving succeeded; otherwise the returned message appears in the
    // failed comparison.
    QCOMPARE(savePreparedFile(*prepared, path), QString());
    const PreparedFileResult opened = openPreparedFile(path);
    QVERIFY2(opened.ok(), qPrintable(opened.message));
    QVERIFY(*opened.report == *prepared);
    const PreparedBoxes& boxes = opened.report->pages.front().boxes;
    QCOMPARE(boxes.size(), std::size_t(texts.size()));
    for (qsizetype i = 0; i < texts.size(); ++i) {
        QCOMPARE(boxes[std::size_t(i)].box.Text, texts[i]);
        // The same text is read by two routes, from the full box and from the lighter reference,
        // and both must agree with what was put in.
        QCOMPARE(boxes.ref(std::size_t(i)).text, texts[i]);
    }
}

void TestReport::boxesReadBackAcrossBlocks_data()
{
    QTest::addColumn<int>("count");
    // Either side of where blocks of records begin: the first, the doubling ones, the
    // first few of the largest.
    for (int count : {1, 64, 65, 129, 4097, 65535, 65536, 65537, 131073, 196609})
        QTest::newRow(qPrintable(QString::number(count))) << count;
}

// Every box reads back its own bounds, text, name and code wherever its record lies, and
// so do copies moved to the end.
void TestReport::boxesReadBackAcrossBlocks()
{
    QFETCH(int, count);
    const auto code = CodeRef(CodeModules(3, 3));
    // A box is built from its index alone, so the expected one can be made again at any time and
    // nothing has to be kept beside the store. One in a thousand, starting at 999, carries a code.
    const auto boxAt = [&](int i) {
        MemoView box;
        box.Name = ObjectName("Memo", i + 1);
        box.SetBounds(i, 2 * i, i % 7 + 1, 40);
        box.Text = QStringLiteral("T%1").arg(i);
        if (i % 1000 == 999)
            box.Code = code;
        return box;
    };
    BoxStore store;
    for (int i = 0; i < count; ++i)
        QCOMPARE(store.add(boxAt(i)), std::uint32_t(i));
    // A page's range of 70 boxes from the middle, copied to the end.
    const int first = count / 2;
    const int moved = std::min(70, count - first);
    // If the range already reaches the end, nothing is copied: 129 boxes give first 64 and moved
    // 65, which ends exactly at 129. With 4097 the boxes 2048 to 2117 are copied behind the last
    // one.
    if (first + moved < count)
        QCOMPARE(store.toEnd(std::uint32_t(first), std::uint32_t(moved)), std::uint32_t(count));
    QCOMPARE(store.size(), std::uint32_t(first + moved < count ? count + moved : count));
    for (std::uint32_t at = 0; at < store.size(); ++at) {
        // Maps a record back to the box it was made from. Below count they are the same; beyond it
        // the copies start again at first, so with 4097 boxes record 4097 is box 2048.
        const int i = at < std::uint32_t(count) ? int(at) : first + int(at) - count;
        QVERIFY2(store.memo(at) == boxAt(i), qPrintable(QString("box %1 read back as %2 (%3)")
                                                              .arg(at)
                                                              .arg(store.text(at), store.name(at).toString())));
        QCOMPARE(store.code(at) != nullptr, i % 1000 == 999);
    }
}

namespace {

// Reads the resident memory of this process from Linux's status file, where the line looks like
// "VmRSS:  1234 kB". The label is six characters long, and stol skips the blanks after it and
// stops before the unit. The result is -1 if there is no such line.
long residentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

} // namespace

void TestReport::freedMemoryGoesBack()
{
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("the address sanitizer replaces the C library's allocator, which this test is about");
#elif !defined(__GLIBC__)
    QSKIP("the allocator settings are made for the GNU C library only");
#else
    // With freed memory kept for reuse, blocks freed between live ones still go back to the
    // system once asked to.
    tuneAllocator();
    // 256 blocks of 64 KiB make 16 MiB, enough to stand out against other changes in resident
    // memory.
    constexpr int kBlocks = 256;
    constexpr std::size_t kSize = 64 * 1024;
    std::vector<void*> freed, kept;
    // A small block that stays allocated follows each large one, so the freed blocks lie between
    // live ones and cannot join into a single free area at the end of the heap. Writing to each
    // large block makes its pages resident; untouched memory would not count in the measurement.
    for (int i = 0; i < kBlocks; ++i) {
        freed.push_back(std::malloc(kSize));
        kept.push_back(std::malloc(16));
        QVERIFY(freed.back() && kept.back());
        std::memset(freed.back(), 1, kSize);
    }
    for (void* p : freed)
        std::free(p);
    // Measured after the blocks are freed, so the difference is what releaseFreeMemory gives back
    // and not what free did by itself.
    const long before = residentKiB();
    releaseFreeMemory();
    const long after = residentKiB();
    for (void* p : kept)
        std::free(p);
    // Half of the 16384 KiB, 8192 KiB, has to go back. The margin allows for pages shared with
    // live blocks and for memory used in between.
    QVERIFY2(before - after >= long(kBlocks * kSize / 1024 / 2),
             qPrintable(QString("resident %1 KiB before, %2 KiB after").arg(before).arg(after)));
#endif
}

// Supplies main, which creates the application object and runs the slots of the class. The
// generated moc file is included after it because a class with Q_OBJECT that is defined in a
// source file needs its meta-object code compiled in the same place.
QTEST_MAIN(TestReport)
#include "test_report.moc"
