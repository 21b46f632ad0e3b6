// Tape pages and the text functions the dialogs compose their labels with.
#include "LabelLayout.h"
#include "PreparedReport.h"
#include "Renderer.h"
#include "TestFiles.h"
#include "Units.h"

#include <QImage>
#include <QtTest>

using report::units::mm;
using report::units::toMm;

namespace {

constexpr double kTol = 1e-6;   // mm; far below the 0.01 mm a label must hold

// Gives the width a label's box should have, in units of 1/96 inch. The font size and GapX must
// match those of the page's box, or the tests would compare different measures. The gap counts on
// both sides, so an empty text measures 2.
double measured(const QString& text, int fontSize)
{
    report::MemoView m;
    m.Font.Size = fontSize;
    m.HAlign = report::haLeft;
    m.VAlign = report::vaCenter;
    m.GapX = 1;
    m.Text = text;
    return m.CalcWidth();
}

} // namespace

// The text functions are tested as plain input and output. The page tests compare a page's sizes
// with measured(), then check what the prepared page and the rendered image make of them.
class TestLayoutTape : public QObject {
    Q_OBJECT
private slots:
    void incTrailingNumber_data();
    void incTrailingNumber();
    void splitAtFirstSpace_data();
    void splitAtFirstSpace();
    void orderPair_data();
    void orderPair();
    void tapePage_data();
    void tapePage();
    void emptyTextPage();
    void lengthFollowsMeasuredWidth();
    void endMargin_data();
    void endMargin();
    void pagesAppendAndDiffer();
    void renderedTextFitsItsTape();
};

void TestLayoutTape::incTrailingNumber_data()
{
    QTest::addColumn<QString>("s");
    QTest::addColumn<QString>("result");
    QTest::newRow("P1") << "P1" << "P2";
    QTest::newRow("zero kept") << "C009" << "C010";
    // All digits may change at once: 099 becomes 100 and keeps its three places.
    QTest::newRow("carry") << "C099" << "C100";
    QTest::newRow("longer never cut") << "C999" << "C1000";
    QTest::newRow("digits only") << "7" << "8";
    // Just the digits at the very end count; those further left belong to the prefix and stay as
    // they are.
    QTest::newRow("only the last run") << "2A4S1C201P3" << "2A4S1C201P4";
    QTest::newRow("minus is prefix") << "X-9" << "X-10";
    QTest::newRow("blanks dropped") << " A7 " << "A8";
    QTest::newRow("control chars dropped") << "\t\r\nA7\x01\x1f" << "A8";
    QTest::newRow("inner blank kept") << "SKN 09" << "SKN 10";
    // Control characters at either end are dropped like blanks, so the text still ends in its
    // digit.
    QTest::newRow("no digits") << "ABC" << "Error";
    QTest::newRow("empty") << "" << "Error";
    QTest::newRow("blanks only") << " \t " << "Error";
    // The number has to end the text; one followed by other characters is not looked for.
    QTest::newRow("digit before blank only") << "7 X" << "Error";
    QTest::newRow("too large") << "A99999999999" << "Error";
    // The largest number that can still be advanced: its successor is the 32-bit limit itself.
    QTest::newRow("largest successor") << "A2147483646" << "A2147483647";
    // The successor would wrap to a negative number; no sensible label reads that.
    QTest::newRow("successor overflows") << "A2147483647" << "Error";
    QTest::newRow("just too large") << "A2147483648" << "Error";
    QTest::newRow("leading zeros free") << "T0000000000000000041" << "T0000000000000000042";
    // The zeros do not make the value smaller: it is 2147483647, which has no successor in range.
    QTest::newRow("leading zeros and max") << "T002147483647" << "Error";
    QTest::newRow("all zeros") << "00" << "01";
    // Only "0" to "9" are digits; other scripts' digits and a no-break space stay text.
    QTest::newRow("arabic-indic digit") << QString::fromUtf8("A\u0663") << "Error";
    QTest::newRow("fullwidth digit") << QString::fromUtf8("A\uff17") << "Error";
    // Unlike an ordinary blank it is not dropped, so the text does not end in a digit.
    QTest::newRow("no-break space kept") << QString::fromUtf8("A7\u00a0") << "Error";
}

void TestLayoutTape::incTrailingNumber()
{
    QFETCH(QString, s);
    QFETCH(QString, result);
    QCOMPARE(LabelLayout::IncTrailingNumber(s), result);
}

void TestLayoutTape::splitAtFirstSpace_data()
{
    QTest::addColumn<QString>("s");
    QTest::addColumn<QString>("head");
    QTest::addColumn<QString>("tail");
    QTest::newRow("two blanks") << "SKN-SKN OEG 0001" << "SKN-SKN" << "OEG 0001";
    // Without a blank the whole text goes to the tail, and the head is left empty.
    QTest::newRow("no blank") << "ABC" << "" << "ABC";
    // The blank at position 0 is the separator, so the head is empty and the result is the same as
    // for "ABC".
    QTest::newRow("leading blank") << " ABC" << "" << "ABC";
    QTest::newRow("empty") << "" << "" << "";
    QTest::newRow("trailing blank") << "ABC " << "ABC" << "";
    // One blank is taken out as the separator; the second stays at the start of the tail.
    QTest::newRow("double blank") << "A  B" << "A" << " B";
    QTest::newRow("tab is no separator") << "A\tB" << "" << "A\tB";
}

void TestLayoutTape::splitAtFirstSpace()
{
    QFETCH(QString, s);
    QFETCH(QString, head);
    QFETCH(QString, tail);
    // Both results start with a leftover value, so a path that forgets to set one of them, for
    // instance with an empty text, is caught.
    QString h = QStringLiteral("stale"), t = QStringLiteral("stale");
    LabelLayout::SplitAtFirstSpace(s, h, t);
    QCOMPARE(h, head);
    QCOMPARE(t, tail);
}

void TestLayoutTape::orderPair_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("firstAfter");
    QTest::addColumn<QString>("secondAfter");
    QTest::newRow("swapped") << "KBTX" << "CBG" << "CBG" << "KBTX";
    QTest::newRow("in order, mixed case") << "cbg" << "KBTX" << "cbg" << "KBTX";
    // Texts that differ only in case count as equal and keep the order they came in. This row and
    // the next check both orders, since a comparison with a tie-break on case would swap one of
    // them.
    QTest::newRow("equal but case") << "CBG" << "cbg" << "CBG" << "cbg";
    QTest::newRow("equal but case reversed") << "cbg" << "CBG" << "cbg" << "CBG";
    // A byte-wise comparison would put "ABD" first.
    QTest::newRow("case ignored") << "abc" << "ABD" << "abc" << "ABD";
    QTest::newRow("letters keep case") << "KBTX" << "cbg" << "cbg" << "KBTX";
    QTest::newRow("empty first") << "" << "A" << "" << "A";
    // An empty text sorts before any other, so it moves to the front.
    QTest::newRow("empty second") << "A" << "" << "" << "A";
}

void TestLayoutTape::orderPair()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(QString, firstAfter);
    QFETCH(QString, secondAfter);
    // The two texts are ordered in place, so the same variables are read again below.
    LabelLayout::OrderPair(a, b);
    QCOMPARE(a, firstAfter);
    QCOMPARE(b, secondAfter);
}

void TestLayoutTape::tapePage_data()
{
    QTest::addColumn<bool>("twelve");
    QTest::addColumn<int>("fontSize");
    QTest::addColumn<QString>("text");
    // The box is as high as the tape less its top and bottom margins, the bottom one being 1 mm: 9
    // - 1 - 1 = 7 and 12 - 0 - 1 = 11.
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("top");
    QTest::addColumn<double>("boxHeight");
    QTest::newRow("9mm") << false << 16 << "CBG-KBTX OFSO 0001 (24)" << 9.0 << 1.0 << 7.0;
    QTest::newRow("12mm") << true << 30 << "CBG-KBTX OFSO 0001 (24)" << 12.0 << 0.0 << 11.0;
    QTest::newRow("9mm blanks kept") << false << 16 << "  SHELF 1  " << 9.0 << 1.0 << 7.0;
}

void TestLayoutTape::tapePage()
{
    QFETCH(bool, twelve);
    QFETCH(int, fontSize);
    QFETCH(QString, text);
    QFETCH(double, height);
    QFETCH(double, top);
    QFETCH(double, boxHeight);

    report::Report rep;
    // No end margin is given, so this also covers the default of 1 mm.
    if (twelve)
        LabelLayout::AddTape12mmPage(rep, text, fontSize);
    else
        LabelLayout::AddTape9mmPage(rep, text, fontSize);
    QCOMPARE(rep.pages().size(), std::size_t(1));
    const report::ReportPage& page = *rep.pages().front();
    const double w = measured(text, fontSize);
    // The gaps alone make 2, so a width above that shows that the text itself was measured and the
    // comparisons below mean something.
    QVERIFY(w > 2);

    QCOMPARE(page.orientation(), report::poLandscape);
    QCOMPARE(page.PaperHeight.value(), height);
    // The width turns from 1/96 inch into millimetres, and each end adds 4 mm: 1 mm of margin and
    // 3 mm of blank. A text of 100 units gives 26.46 + 8 = 34.46 mm.
    QVERIFY(std::abs(page.PaperWidth.value() - (w / (96.0 / 25.4) + 4 + 4)) < kTol);
    QCOMPARE(page.LeftMargin.value(), 1.0);
    QCOMPARE(page.RightMargin.value(), 1.0);
    QCOMPARE(page.TopMargin.value(), top);
    QCOMPARE(page.BottomMargin.value(), 1.0);

    QCOMPARE(page.memos().size(), std::size_t(1));
    const report::MemoView& box = *page.memos().front();
    // Left counts from the margin, not from the edge of the tape: 3 mm here and 1 mm of margin
    // make the 4 mm at each end.
    QVERIFY(std::abs(box.Left - mm(3)) < kTol);
    QCOMPARE(box.Top, 0.0);
    // Compared exactly, because the box must take its width from the same measurement as
    // measured().
    QCOMPARE(box.Width, w);
    QVERIFY(std::abs(box.Height - mm(boxHeight)) < kTol);
    QCOMPARE(box.Font.Size, fontSize);
    QCOMPARE(box.Font.Style, 0);
    QCOMPARE(box.Frame.Typ, 0);
    QCOMPARE(box.Align, report::baCenter);
    QCOMPARE(box.HAlign, report::haCenter);
    QCOMPARE(box.VAlign, report::vaCenter);
    QCOMPARE(box.GapX, 1.0);
    QVERIFY(box.WordWrap);
    // Blanks at the ends are part of the label. They are kept here, although IncTrailingNumber()
    // drops them.
    QCOMPARE(box.Text, text);

    // The box fills the printable height, and centring leaves 3 mm either side of it.
    QVERIFY(std::abs(toMm(page.printableHeightUnits()) - boxHeight) < kTol);
    // Preparing the page applies the centring, which works out Left anew. The result must agree
    // with the 3 mm set on the box, here within a wider tolerance.
    const report::PreparedPage prepared = report::PreparedPage::fromPage(page);
    QCOMPARE(prepared.boxes.size(), std::size_t(1));
    QVERIFY(std::abs(prepared.boxes.front().box.Left - mm(3)) < 1e-4);
    // Word wrap is on, so a box even slightly too narrow would break the text into a second line.
    QCOMPARE(prepared.boxes.front().lines.size(), std::size_t(1));
}

// An empty text still makes a valid page: 2 units of gap are 0.53 mm, and with 4 mm at each end
// the label is 8.53 mm long on either tape.
void TestLayoutTape::emptyTextPage()
{
    report::Report rep;
    LabelLayout::AddTape9mmPage(rep, QString(), 16);
    LabelLayout::AddTape12mmPage(rep, QString(), 30);
    QCOMPARE(rep.pages().size(), std::size_t(2));
    for (const auto& page : rep.pages()) {
        QCOMPARE(page->memos().front()->Width, 2.0);
        QVERIFY(std::abs(page->PaperWidth.value() - (2 / (96.0 / 25.4) + 8)) < kTol);
        QCOMPARE(QString::number(page->PaperWidth.value(), 'f', 2), QStringLiteral("8.53"));
    }
}

void TestLayoutTape::lengthFollowsMeasuredWidth()
{
    // Longer texts make longer labels, and the same text is as long on both tapes at the
    // same font size.
    report::Report rep;
    LabelLayout::AddTape9mmPage(rep, QStringLiteral("D2"), 16);
    LabelLayout::AddTape9mmPage(rep, QStringLiteral("PTB FIB 1-12 (0 KM)"), 16);
    LabelLayout::AddTape12mmPage(rep, QStringLiteral("PTB FIB 1-12 (0 KM)"), 16);
    const auto& p = rep.pages();
    QVERIFY(p[0]->PaperWidth.value() < p[1]->PaperWidth.value());
    // The tape's height must not enter into the length, so the two widths are equal to the last
    // bit.
    QCOMPARE(p[1]->PaperWidth.value(), p[2]->PaperWidth.value());
    QCOMPARE(p[1]->PaperHeight.value(), 9.0);
    QCOMPARE(p[2]->PaperHeight.value(), 12.0);
    // 100 units of text make a 34.46 mm label.
    QCOMPARE(QString::number(100 / (96.0 / 25.4) + 4 + 4, 'f', 2), QStringLiteral("34.46"));
}

void TestLayoutTape::endMargin_data()
{
    QTest::addColumn<int>("margin");
    // The lead is the blank from the end of the tape to the box: the margin plus a fixed 3 mm, so
    // 0, 1 and 5 give 3, 4 and 8.
    QTest::addColumn<double>("lead");
    QTest::newRow("none") << 0 << 3.0;
    QTest::newRow("default") << 1 << 4.0;
    QTest::newRow("five") << 5 << 8.0;
}

void TestLayoutTape::endMargin()
{
    QFETCH(int, margin);
    QFETCH(double, lead);
    const QString text = QStringLiteral("SHELF 2");
    report::Report rep;
    LabelLayout::AddTape9mmPage(rep, text, 16, margin);
    const report::ReportPage& page = *rep.pages().front();
    const double w = measured(text, 16);
    // The lead counts once at each end, so a margin of 5 lengthens the label by 8 mm against the
    // default of 1.
    QVERIFY(std::abs(page.PaperWidth.value() - (toMm(w) + 2 * lead)) < kTol);
    QCOMPARE(page.LeftMargin.value(), double(margin));
    QCOMPARE(page.RightMargin.value(), double(margin));
    // Seen from the margin the box does not move; a larger margin shifts the printable area, not
    // the box within it.
    QVERIFY(std::abs(report::PreparedPage::fromPage(page).boxes.front().box.Left - mm(3)) < 1e-4);
}

void TestLayoutTape::pagesAppendAndDiffer()
{
    report::Report rep;
    LabelLayout::AddTape9mmPage(rep, QStringLiteral("A"), 16);
    LabelLayout::AddTape9mmPage(rep, QStringLiteral("A much longer label text"), 16);
    QCOMPARE(rep.pages().size(), std::size_t(2));
    QCOMPARE(rep.pages()[0]->memos().front()->Text, QStringLiteral("A"));
    QVERIFY(rep.pages()[0]->PaperWidth.value() < rep.pages()[1]->PaperWidth.value());
    // Pages and boxes get their own names within a report, even when the same function adds them
    // one after the other.
    QVERIFY(rep.pages()[0]->Name != rep.pages()[1]->Name);
    QVERIFY(rep.pages()[0]->memos().front()->Name != rep.pages()[1]->memos().front()->Name);
}

void TestLayoutTape::renderedTextFitsItsTape()
{
    // The ink of the text lies clear of the 4 mm leads, centred, on both tapes.
    const double dpi = 600;
    const double pxPerMm = dpi / 25.4;
    report::Report rep;
    LabelLayout::AddTape9mmPage(rep, QStringLiteral("CBG-KBTX OFSO 0001 (24)"), 16);
    LabelLayout::AddTape12mmPage(rep, QStringLiteral("SKN+001 Wg"), 30);
    // The report is prepared once, and the rendered pages are taken from that result, so this test
    // covers the path from label text to pixels.
    const auto prepared = rep.Prepare();
    int i = 0;
    for (const report::PreparedPage page : prepared->pages) {
        const QImage image = report::renderPage(page, dpi);
        // The pages are also saved as pictures, numbered in the order they were added, so that
        // they can be looked at.
        savePagePng(page, dpi, QStringLiteral("layout_tape"), QStringLiteral("tape%1").arg(i++));
        // A tape's size seldom comes to whole pixels, so the image may differ by one from the
        // exact value.
        QVERIFY(std::abs(image.width() - page.paperWidth.value() * pxPerMm) <= 1);
        QVERIFY(std::abs(image.height() - page.paperHeight.value() * pxPerMm) <= 1);
        const QRect ink = inkBounds(image);
        // An image without ink would have no bounds to compare, so this has to hold before the
        // positions are checked.
        QVERIFY(!ink.isEmpty());
        // At 600 dpi, 4 mm are about 94.5 pixels. Two pixels are allowed for rounding and for the
        // soft edges of the letters. A failure prints the position in millimetres.
        QVERIFY2(ink.left() >= 4 * pxPerMm - 2, qPrintable(QString::number(ink.left() / pxPerMm)));
        QVERIFY(ink.right() <= image.width() - 4 * pxPerMm + 2);
        // Vertically the 30-point text of 12 mm tape fills the tape; descenders may reach
        // into the bottom margin, which the tape still has.
        QVERIFY(ink.top() >= page.topMargin.value() * pxPerMm - 2);
        // Centred: the blank before and after the text are alike.
        QVERIFY(std::abs(ink.left() - (image.width() - 1 - ink.right())) < 0.5 * pxPerMm);
    }
}

// A core application without a GUI is enough: the pages are drawn into images, and no window is
// opened.
QTEST_GUILESS_MAIN(TestLayoutTape)
#include "test_layout_tape.moc"
