// Fibre label pages: IFC, patch tail and drawer geometry, measured widths, and how the
// rendered pages look.
#include "LabelLayout.h"
#include "PreparedReport.h"
#include "Renderer.h"
#include "ReportModel.h"
#include "TestFiles.h"
#include "Units.h"

#include <QtTest>

#include <algorithm>

using namespace report;
using report::units::mm;

namespace {

constexpr double kTol = 1e-6;   // units and mm; far below a hundredth of a millimetre

// The width a 9 pt tail line needs, measured the way a free-standing box measures it.
double lineWidth(const QString& text)
{
    // Size 9 and gap 1 are the same settings tailPage() asserts on the finished boxes. If the tail
    // layout changes its font size or gap, these two lines have to follow, or every expected width
    // is measured with the wrong settings.
    MemoView m;
    m.Font.Size = 9;
    m.GapX = 1;
    m.Text = text;
    // The result is in units, not millimetres, and includes the gap on each side, so even an empty
    // text needs at least 2 units.
    return m.CalcWidth();
}

// Expects units, so callers convert with mm() first. Each message carries both numbers because a
// bare QVERIFY would print only the expression. A failing check returns from this helper alone:
// the test is marked failed, but the caller goes on with its next line.
void checkBox(const MemoView& b, double left, double top, double width, double height)
{
    QVERIFY2(qAbs(b.Left - left) < kTol, qPrintable(QString("Left %1 != %2").arg(b.Left).arg(left)));
    QVERIFY2(qAbs(b.Top - top) < kTol, qPrintable(QString("Top %1 != %2").arg(b.Top).arg(top)));
    QVERIFY2(qAbs(b.Width - width) < kTol, qPrintable(QString("Width %1 != %2").arg(b.Width).arg(width)));
    QVERIFY2(qAbs(b.Height - height) < kTol, qPrintable(QString("Height %1 != %2").arg(b.Height).arg(height)));
}

// Takes millimetres, unlike checkBox(). With 1 mm above and below, a 9 mm tape leaves 7 mm for
// text, which is where the two 3.5 mm rows in these tests come from. The width is compared with an
// absolute tolerance because for tail pages it is a sum built from measured text.
void checkNineMmPage(const ReportPage& p, double width, double side)
{
    QCOMPARE(p.orientation(), poLandscape);
    QCOMPARE(p.PaperHeight.value(), 9.0);
    QVERIFY(qAbs(p.PaperWidth.value() - width) < kTol);
    QCOMPARE(p.LeftMargin.value(), side);
    QCOMPARE(p.RightMargin.value(), side);
    QCOMPARE(p.TopMargin.value(), 1.0);
    QCOMPARE(p.BottomMargin.value(), 1.0);
}

// Ink bounds of the part of an image between two x positions (pixels).
QRect inkBetween(const QImage& image, int x0, int x1)
{
    // x1 is exclusive: from 10 to 30 this looks at columns 10 to 29.
    const QRect part(x0, 0, x1 - x0, image.height());
    const QRect ink = inkBounds(image.copy(part));
    // image.copy() starts counting at 0 again, so the bounds are moved back by x0 to stay
    // comparable with positions on the whole page. An empty result is passed on as it is, and
    // callers test it with isEmpty().
    return ink.isEmpty() ? ink : ink.translated(x0, 0);
}

} // namespace

// Qt Test runs the private slots in the order declared here and calls a slot once per row when a
// slot of the same name with _data exists. Each test builds its own Report, so no page carries
// over from one test to the next.
class TestLayoutFibre : public QObject {
    Q_OBJECT
private slots:
    void ifcPage();
    void ifcPageIgnoresLongTfText();
    void ifcTextsStayOnTheTape_data();
    void ifcTextsStayOnTheTape();
    void ifcLineTooLongAtAnySize();
    void tailPage_data();
    void tailPage();
    void tailPageSwappedRightBlockSameWidth();
    void drawerPage_data();
    void drawerPage();
    void renderedTailPage();
    void renderedIfcPage();
};

void TestLayoutFibre::ifcPage()
{
    Report r;
    const double width = LabelLayout::AddIfcPage(r, "TF 0007", "2A4S3F2P1-48", "1B6S1P1-48");
    // The return value is the paper width in millimetres, while the box geometry below is in
    // units.
    QCOMPARE(width, 66.0);
    QCOMPARE(r.pages().size(), std::size_t(1));
    const ReportPage& p = *r.pages()[0];
    checkNineMmPage(p, 66, 1);
    const auto& m = p.memos();
    QCOMPARE(m.size(), std::size_t(4));

    // The four arrays share one index, the order in which the boxes are on the page: TF number, a
    // spacer holding a single space, upper line, lower line. Other tests here pick boxes by these
    // same positions.
    const QStringList texts{"TF 0007", " ", "2A4S3F2P1-48", "1B6S1P1-48"};
    // Left, top, width and height in millimetres from the margins. The boxes follow on without
    // gaps: 0 + 23 = 23, 23 + 4 = 27, and 27 + 39 = 66. The two lines split the 7 mm height into
    // 3.5 mm each.
    const double bounds[4][4] = {{0, 0, 23, 7}, {23, 0, 4, 7}, {27, 0, 39, 3.5}, {27, 3.5, 39, 3.5}};
    const int sizes[4] = {16, 9, 9, 9};
    const THAlign aligns[4] = {haRight, haRight, haLeft, haLeft};
    for (int i = 0; i < 4; ++i) {
        const MemoView& b = *m[std::size_t(i)];
        checkBox(b, mm(bounds[i][0]), mm(bounds[i][1]), mm(bounds[i][2]), mm(bounds[i][3]));
        QCOMPARE(b.Text, texts[i]);
        QCOMPARE(b.Font.Size, sizes[i]);
        QCOMPARE(b.Font.Style, 0);
        QCOMPARE(b.HAlign, aligns[i]);
        QCOMPARE(b.VAlign, vaCenter);
        QCOMPARE(b.GapX, 1.0);
        // Wrapping is on for all four boxes when the texts fit; ifcLineTooLongAtAnySize() shows
        // the case where one box has it turned off.
        QVERIFY(b.WordWrap);
        QCOMPARE(b.Align, baNone);
        QCOMPARE(b.Frame.Typ, 0);
    }
}

void TestLayoutFibre::ifcPageIgnoresLongTfText()
{
    Report r;
    LabelLayout::AddIfcPage(r, "TF 0007", "A", "B");
    // Both pages go into the same report, so pages()[0] is the reference and pages()[1] the one
    // with the long number. The label has a fixed size: a long TF text must change neither the
    // paper width nor a box, in contrast to tail pages, which grow with their text.
    LabelLayout::AddIfcPage(r, "TF 000000000000000000000000007", "A", "B");
    const ReportPage& a = *r.pages()[0];
    const ReportPage& b = *r.pages()[1];
    QCOMPARE(b.PaperWidth.value(), 66.0);
    for (std::size_t i = 0; i < 4; ++i) {
        const MemoView& x = *a.memos()[i];
        checkBox(*b.memos()[i], x.Left, x.Top, x.Width, x.Height);
    }
}

void TestLayoutFibre::ifcTextsStayOnTheTape_data()
{
    QTest::addColumn<QString>("tf");
    QTest::addColumn<QString>("upper");
    QTest::addColumn<QString>("lower");
    QTest::addColumn<int>("tfSize");     // 0: smaller than drawn, yet set to fit
    QTest::addColumn<int>("lineSize");
    QTest::newRow("as drawn") << "TF 0007" << "2A4S3F2P1-48" << "1B6S1P1-48" << 16 << 9;
    QTest::newRow("five digits") << "TF 12345" << "2A4S3F2P1-48" << "1B6S1P1-48" << 0 << 9;
    QTest::newRow("largest TF") << "TF 2147483647" << "A" << "B" << 0 << 9;
    QTest::newRow("smallest TF") << "TF -2147483648" << "A" << "B" << 0 << 9;
    // Shelf and fibre count at the ends of their range (a count is more than 0), with a rack
    // as long as the dialog's hint.
    QTest::newRow("largest numbers") << "TF 0007" << "2A4S1C201P3S2147483647F4P1-2147483647" << "1B6S1P1-48"
                                     << 16 << 0;
    QTest::newRow("smallest numbers") << "TF 0007" << "1B6S1P1-48" << "2A4S1C201P3S-2147483648F4P1-2147483647"
                                      << 16 << 0;
}

// Whatever number a dialog was given, each text of an IFC label is one line on the tape and
// the boxes stay where they are.
void TestLayoutFibre::ifcTextsStayOnTheTape()
{
    QFETCH(QString, tf);
    QFETCH(QString, upper);
    QFETCH(QString, lower);
    QFETCH(int, tfSize);
    QFETCH(int, lineSize);
    Report r;
    // The first page has the texts as drawn and gives the reference boxes; the second one has the
    // texts of the current row.
    LabelLayout::AddIfcPage(r, "TF 0007", "2A4S3F2P1-48", "1B6S1P1-48");
    QCOMPARE(LabelLayout::AddIfcPage(r, tf, upper, lower), 66.0);
    const ReportPage& drawn = *r.pages()[0];
    const ReportPage& p = *r.pages()[1];
    checkNineMmPage(p, 66, 1);
    for (std::size_t i = 0; i < 4; ++i) {
        const MemoView& x = *drawn.memos()[i];
        checkBox(*p.memos()[i], x.Left, x.Top, x.Width, x.Height);
    }
    // The checks that follow need the laid-out lines, which exist on the prepared page; the memos
    // on the report page hold just the settings.
    const PreparedPage prepared = PreparedPage::fromPage(p);
    // The page is 66 mm wide and box positions count from the 1 mm left margin, so the tape ends
    // at 65. The line boxes reach to 66, which makes the tape's end, not the box's, the limit for
    // them; for the TF box, ending at 23, it is the box.
    const double tapeRight = mm(66 - 1);   // from the left margin
    // Box 1 is left out because it holds only the spacer's blank.
    for (std::size_t i : {0, 2, 3}) {
        const PreparedBox b = prepared.boxes[i];
        QCOMPARE(b.lines.size(), std::size_t(1));
        const LaidLine& l = b.lines[0];
        // One line alone would not prove that the text is complete, so its length must also match
        // the whole text.
        QCOMPARE(l.length, b.box.Text.size());
        QVERIFY2(l.x >= 0 && b.box.Left + l.x + l.width <= std::min(b.box.Left + b.box.Width, tapeRight),
                 qPrintable(QString("box %1: %2 + %3 past %4").arg(i).arg(l.x).arg(l.width).arg(b.box.Width)));
        // 4 is the smallest size the layout goes down to; ifcLineTooLongAtAnySize() pins it for a
        // text that does not fit even then.
        QVERIFY(b.box.Font.Size >= 4);
    }
    const auto& m = p.memos();
    if (tfSize)
        QCOMPARE(m[0]->Font.Size, tfSize);
    else
        QVERIFY(m[0]->Font.Size < 16);
    // Shrinking the font must not change the alignment: the number still ends at the right side of
    // its box.
    QCOMPARE(m[0]->HAlign, haRight);
    if (lineSize)
        QCOMPARE(m[2]->Font.Size, lineSize);
    else
        QVERIFY(m[2]->Font.Size < 9);
    // Both lines at one size, left-aligned as drawn.
    QCOMPARE(m[3]->Font.Size, m[2]->Font.Size);
    // The two lines start at the same x whatever size was chosen, so a shrunk label keeps the look
    // of the drawn one.
    QCOMPARE(m[2]->HAlign, haLeft);
    QCOMPARE(m[3]->HAlign, haLeft);
    // The spacer keeps its 9 pt even when the texts around it are made smaller.
    QCOMPARE(m[1]->Font.Size, 9);
}

// A rack no size can fit keeps the smallest size on one line and shows its beginning; the
// other line keeps the size they share.
void TestLayoutFibre::ifcLineTooLongAtAnySize()
{
    Report r;
    // Eighty wide letters are far more than 39 mm can take at 4 pt, so the search for a fitting
    // size has to end at its lower limit.
    const QString rack(80, u'W');
    LabelLayout::AddIfcPage(r, "TF 0007", rack + "S3P1-48", "1B6S1P1-48");
    const PreparedPage p = PreparedPage::fromPage(*r.pages()[0]);
    const PreparedBox upper = p.boxes[2];
    const PreparedBox lower = p.boxes[3];
    QCOMPARE(upper.box.Font.Size, 4);
    QCOMPARE(lower.box.Font.Size, 4);
    // With wrapping on, the overlong text would break into several lines in a 3.5 mm box. Turning
    // it off keeps one line, and left alignment makes it start at the gap (x = 1.0), so the end is
    // what gets lost and not the beginning.
    QVERIFY(!upper.box.WordWrap);
    QCOMPARE(upper.box.HAlign, haLeft);
    QCOMPARE(upper.lines.size(), std::size_t(1));
    QCOMPARE(upper.lines[0].x, 1.0);
    // Only the overlong line loses wrapping. The lower text fits, so its box keeps the setting
    // although it shares the 4 pt size.
    QVERIFY(lower.box.WordWrap);
    QCOMPARE(lower.lines.size(), std::size_t(1));
    checkBox(upper.box, mm(27), 0, mm(39), mm(3.5));
    // The TF number is sized on its own, apart from the two lines, and stays at 16.
    QCOMPARE(p.boxes[0].box.Font.Size, 16);
}

void TestLayoutFibre::tailPage_data()
{
    QTest::addColumn<QString>("leftUpper");
    QTest::addColumn<QString>("leftLower");
    QTest::addColumn<QString>("rightUpper");
    QTest::addColumn<QString>("rightLower");
    // Each of the first four rows makes a different text the widest, so a layout that measured
    // only one block or one row would fail on at least one of them.
    QTest::newRow("left upper widest") << "SKN-SKN OEG 0001 LONGEST" << "OEG" << "TXO 1" << "2";
    QTest::newRow("left lower widest") << "SKN" << "SKN-VOF FG-0001 LONGEST" << "TXO 1" << "2";
    QTest::newRow("right upper widest") << "SKN-SKN" << "OEG 0001" << "TXO 2A4S1C201P3" << "2A4S6F1P5";
    QTest::newRow("right lower widest") << "SKN-SKN" << "OEG 0001" << "2A4S6F1P5" << "RXI 2A4S1C201P3";
    QTest::newRow("all empty") << "" << "" << "" << "";
    QTest::newRow("one text") << "" << "" << "" << "WWWWWWWWWW";
}

void TestLayoutFibre::tailPage()
{
    QFETCH(QString, leftUpper);
    QFETCH(QString, leftLower);
    QFETCH(QString, rightUpper);
    QFETCH(QString, rightLower);
    // Both halves take the width of the widest of all four lines, which keeps the bar in the
    // middle of the label even when one side is much shorter.
    const double w = std::max({lineWidth(leftUpper), lineWidth(leftLower), lineWidth(rightUpper),
                               lineWidth(rightLower)});
    QVERIFY(w >= 2);   // an empty line still takes its gaps

    Report r;
    const double width = LabelLayout::AddTailPage(r, leftUpper, leftLower, rightUpper, rightLower);
    // In millimetres: 3 mm lead, left half, 14 mm bar segment, right half, 3 mm lead. Texts
    // needing 96 units, or 25.4 mm, would give 3 + 25.4 + 14 + 25.4 + 3 = 70.8.
    const double expected = 3 + w / units::kUnitsPerMm + 14 + w / units::kUnitsPerMm + 3;
    QVERIFY2(qAbs(width - expected) < kTol, qPrintable(QString("%1 != %2").arg(width).arg(expected)));
    const ReportPage& p = *r.pages()[0];
    checkNineMmPage(p, expected, 3);
    QCOMPARE(p.PaperWidth.value(), width);
    // The printable width is exactly the two halves and the bar segment.
    QVERIFY(qAbs(p.printableWidthUnits() - (2 * w + mm(14))) < kTol);

    const auto& m = p.memos();
    QCOMPARE(m.size(), std::size_t(5));
    const double h = mm(3.5);
    checkBox(*m[0], 0, 0, w, h);
    checkBox(*m[1], 0, h, w, h);
    checkBox(*m[2], w, 0, mm(14), 2 * h);
    checkBox(*m[3], w + mm(14), 0, w, h);
    checkBox(*m[4], w + mm(14), h, w, h);
    const QStringList texts{leftUpper, leftLower, "|", rightUpper, rightLower};
    const THAlign aligns[5] = {haRight, haRight, haCenter, haLeft, haLeft};
    for (std::size_t i = 0; i < 5; ++i) {
        QCOMPARE(m[i]->Text, texts[int(i)]);
        QCOMPARE(m[i]->HAlign, aligns[i]);
        QCOMPARE(m[i]->VAlign, vaCenter);
        QCOMPARE(m[i]->Font.Size, 9);
        QCOMPARE(m[i]->GapX, 1.0);
        // The bar's box alone may wrap. The text boxes are exactly as wide as the widest line,
        // where a tiny rounding difference could otherwise push a word onto a second row.
        QCOMPARE(m[i]->WordWrap, i == 2);
    }

    // As laid out: every line on one row, the left lines ending one gap before the bar,
    // the right lines starting one gap after it.
    const PreparedPage prepared = PreparedPage::fromPage(p);
    // Index 2 is the bar, so 0 and 1 are the left lines and 3 and 4 the right ones. Line positions
    // are relative to their own box.
    for (std::size_t i : {0, 1, 3, 4}) {
        const PreparedBox b = prepared.boxes[i];
        QCOMPARE(b.lines.size(), std::size_t(1));
        const LaidLine& l = b.lines[0];
        if (i < 2)
            QVERIFY(qAbs(l.x + l.width - (w - 1)) < kTol);
        else
            QCOMPARE(l.x, 1.0);
        // The gaps take 2 of the w units, and half a unit is allowed for differences between
        // measuring and laying out.
        QVERIFY(l.width <= w - 2 + 0.5);
    }
}

void TestLayoutFibre::tailPageSwappedRightBlockSameWidth()
{
    Report r;
    // The width depends on the widest text and not on its place, so turning the right block upside
    // down must give labels of equal length.
    const double a = LabelLayout::AddTailPage(r, "SKN-SKN", "OEG 0001", "TXO 2A4S1C201P3", "2A4S6F1P5");
    const double b = LabelLayout::AddTailPage(r, "SKN-SKN", "OEG 0001", "2A4S6F1P5", "TXO 2A4S1C201P3");
    QCOMPARE(a, b);
    QCOMPARE(r.pages().size(), std::size_t(2));
}

void TestLayoutFibre::drawerPage_data()
{
    QTest::addColumn<QString>("upper");
    QTest::addColumn<QString>("lower");
    QTest::addColumn<int>("upperAlign");
    const QString longText = "ALCATEL-LUCENT 1830 PSS-32 SHELF";
    QTest::newRow("short") << "SKN-SKN" << "OEG 0001" << int(haCenter);
    // Only a long upper text switches to left alignment; the next row shows that a long lower text
    // stays centred.
    QTest::newRow("long upper") << longText << "2A4S1C201P3" << int(haLeft);
    QTest::newRow("long lower") << "Alcatel 1531" << longText << int(haCenter);
    QTest::newRow("empty") << "" << "" << int(haCenter);
}

void TestLayoutFibre::drawerPage()
{
    QFETCH(QString, upper);
    QFETCH(QString, lower);
    QFETCH(int, upperAlign);
    Report r;
    QCOMPARE(LabelLayout::AddDrawerPage(r, upper, lower), 40.0);
    const ReportPage& p = *r.pages()[0];
    checkNineMmPage(p, 40, 1);
    const auto& m = p.memos();
    QCOMPARE(m.size(), std::size_t(2));
    // On the report page the boxes still stand at Left 0. They move when the page is prepared,
    // which is checked further down.
    checkBox(*m[0], 0, 0, mm(22), mm(3.5));
    checkBox(*m[1], 0, mm(3.5), mm(22), mm(3.5));
    QCOMPARE(m[0]->Text, upper);
    QCOMPARE(m[1]->Text, lower);
    QCOMPARE(int(m[0]->HAlign), upperAlign);
    QCOMPARE(m[1]->HAlign, haCenter);
    for (const auto& b : m) {
        QCOMPARE(b->Font.Size, 8);
        QCOMPARE(b->GapX, 2.0);
        // A text wider than 22 mm stays on one row instead of wrapping out of its 3.5 mm box.
        QVERIFY(!b->WordWrap);
        QCOMPARE(b->Align, baCenter);
        QCOMPARE(b->VAlign, vaCenter);
    }
    // The engine centres the 22 mm boxes in the 38 mm between the margins.
    const PreparedPage prepared = PreparedPage::fromPage(p);
    // The page is 40 mm wide with 1 mm margins, so 38 mm remain and (38 - 22) / 2 = 8 mm is the
    // new left edge.
    for (const PreparedBox b : prepared.boxes) {
        QVERIFY(qAbs(b.box.Left - mm(8)) < kTol);
        QCOMPARE(b.lines.size(), std::size_t(1));
    }
    if (upperAlign == haLeft)
        QCOMPARE(prepared.boxes[0].lines[0].x, 2.0);
}

void TestLayoutFibre::renderedTailPage()
{
    Report r;
    LabelLayout::AddTailPage(r, "SKN-SKN", "OEG 0001", "TXO 2A4S1C201P3", "2A4S6F1P5");
    const PreparedPage page = PreparedPage::fromPage(*r.pages()[0]);
    const QString path = savePagePng(page, 300, "layout_fibre", "tail-page-300dpi");
    // The saved PNG is read back, so the checks run on the same picture a person can open.
    const QImage image(path);
    QVERIFY(!image.isNull());
    // Pixels per unit. With 96 units to the inch, 300 dpi gives 300 / 96 = 3.125.
    const double scale = units::scaleForDpi(300);
    QVERIFY(qAbs(image.width() - page.widthUnits() * scale) <= 1);
    QVERIFY(qAbs(image.height() - page.heightUnits() * scale) <= 1);

    // The rectangle is relative to the paper and not to the margins, which is what pixel columns
    // in the image need.
    const QRectF bar = boxRectOnPage(page, page.boxes[2]);
    const int barLeft = qRound(bar.left() * scale);
    const int barRight = qRound(bar.right() * scale);
    const QRect left = inkBetween(image, 0, barLeft);
    const QRect middle = inkBetween(image, barLeft, barRight);
    const QRect right = inkBetween(image, barRight, image.width());
    QVERIFY(!left.isEmpty() && !middle.isEmpty() && !right.isEmpty());

    // Nothing reaches the tape's edges: every line lies inside the 1 mm top and bottom margins
    // and the 3 mm leads.
    const QRect all = inkBounds(image);
    QVERIFY2(all.top() > 0 && all.bottom() < image.height() - 1, qPrintable(QString::number(all.top())));
    // 3 mm are 35.4 pixels at 300 dpi, so with rounding the ink may begin at column 34 at the
    // earliest.
    QVERIFY(all.left() >= qRound(mm(3) * scale) - 1);
    QVERIFY(all.right() <= image.width() - qRound(mm(3) * scale));
    // The left block ends one gap (1 unit) before the bar segment, the right block starts
    // one gap after it; glyph side bearings add at most a unit more.
    const double gapPx = 1 * scale;
    QVERIFY2(qAbs(barLeft - gapPx - left.right()) <= 1 * scale + 1, qPrintable(QString("%1 %2").arg(barLeft).arg(left.right())));
    QVERIFY2(qAbs(right.left() - (barRight + gapPx)) <= 1 * scale + 1, qPrintable(QString("%1 %2").arg(barRight).arg(right.left())));
    // The bar sits in the middle of its segment and spans both lines.
    QVERIFY(qAbs((middle.left() + middle.right()) / 2.0 - (barLeft + barRight) / 2.0) <= 2 * scale);
    // A bar as high as a single row would look like part of one line, so it has to be taller than
    // half of the two-row block beside it.
    QVERIFY(middle.height() > left.height() / 2);
}

void TestLayoutFibre::renderedIfcPage()
{
    Report r;
    LabelLayout::AddIfcPage(r, "TF 0007", "2A4S3F2P1-48", "1B6S1P1-48");
    const PreparedPage page = PreparedPage::fromPage(*r.pages()[0]);
    const QString path = savePagePng(page, 300, "layout_fibre", "ifc-page-300dpi");
    const QImage image(path);
    const double scale = units::scaleForDpi(300);
    QVERIFY(qAbs(image.width() - mm(66) * scale) <= 1);

    const QRect all = inkBounds(image);
    QVERIFY(all.top() > 0 && all.bottom() < image.height() - 1);
    QVERIFY(all.left() > 0 && all.right() < image.width() - 1);
    // The TF number ends against its box's right gap; the two lines start at the same x.
    const int tfRight = qRound((mm(1) + mm(23) - 1) * scale);
    // The 4 extra pixels let glyphs run slightly over. The spacer box follows, so the cut does not
    // touch the two lines.
    const QRect tf = inkBetween(image, 0, tfRight + 4);
    QVERIFY(qAbs(tf.right() - tfRight) <= scale + 1);
    const int linesLeft = qRound((mm(1) + mm(27) + 1) * scale);
    // The rows meet at 1 + 3.5 = 4.5 mm, half of the 9 mm tape, so halving the image separates
    // them. The lower half takes the odd pixel row if there is one.
    const QImage upper = image.copy(0, 0, image.width(), image.height() / 2);
    const QImage lower = image.copy(0, image.height() / 2, image.width(), image.height() - image.height() / 2);
    const QRect u = inkBetween(upper, tfRight + 4, upper.width());
    const QRect l = inkBetween(lower, tfRight + 4, lower.width());
    QVERIFY(qAbs(u.left() - linesLeft) <= scale + 1);
    QVERIFY(qAbs(l.left() - linesLeft) <= scale + 1);
}

// This macro starts the tests with a QCoreApplication and no GUI application. The moc file is
// included below because the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestLayoutFibre)
#include "test_layout_fibre.moc"
