// A sheet of strips as it comes out: rendered at 300 dpi and written as a PDF page.
#include "BlockFill.h"
#include "PdfExport.h"
#include "Renderer.h"
#include "TestFiles.h"
#include "Units.h"

#include <QProcess>
#include <QtTest>


using namespace report;

namespace {

constexpr double kDpi = 300;

double px(double unitsOnPage) { return unitsOnPage * units::scaleForDpi(kDpi); }

// A sheet with RXI and TXO strips of two ports, a full RXI/TXO strip and a full tie strip.
std::shared_ptr<const PreparedReport> sampleSheet()
{
    TBlockList blocks;
    TRec_E1sGeneral e1;
    e1.SysName = "HZL+001 (HIT 7025)";
    e1.SysPos = "2A4S6";
    e1.TotalPorts = 2;
    FillE1Blocks(blocks, e1);
    e1.BlockType = 1;
    e1.TotalPorts = 4;
    FillE1Blocks(blocks, e1);
    TRec_MartisSubs subs;
    subs.Node = "NODE";
    subs.MdfPos = "MDF 1";
    subs.NumTies = 10;
    FillMartisSubsBlocks(blocks, subs);
    Report r;
    LayoutBlockSheets(r, blocks);
    return r.Prepare();
}

bool dark(const QImage& img, int x, int y) { return qGray(img.pixel(x, y)) < 128; }

} // namespace

class TestBlockSheetRender : public QObject {
    Q_OBJECT
private slots:
    void framesClosedAndAligned();
    void textsCentred();
    void pdfPageIsA4();
};

void TestBlockSheetRender::framesClosedAndAligned()
{
    const auto sheet = sampleSheet();
    const PreparedPage page = sheet->pages.front();
    const QImage img = renderPage(page, kDpi);
    savePagePng(page, kDpi, "blocks", "sheet-300dpi");
    QCOMPARE(img.width(), int(std::ceil(210 / 25.4 * kDpi)));
    QCOMPARE(img.height(), int(std::ceil(297 / 25.4 * kDpi)));

    // Every framed box: its four edges are drawn all along, at the place the geometry gives.
    int framed = 0;
    for (const auto& b : page.boxes) {
        if (b.box.Frame.Typ == 0)
            continue;
        ++framed;
        const QRectF r = boxRectOnPage(page, b);
        const int l = int(std::floor(px(r.left()))), t = int(std::floor(px(r.top())));
        const int rt = int(std::floor(px(r.right()))), bt = int(std::floor(px(r.bottom())));
        auto edgeAt = [&](int x, int y, bool vertical) {
            for (int d = -2; d <= 2; ++d)
                if (vertical ? dark(img, x + d, y) : dark(img, x, y + d))
                    return true;
            return false;
        };
        for (int y = t + 1; y < bt; ++y) {
            QVERIFY2(edgeAt(l, y, true), qPrintable(QString("left edge open at %1,%2 in '%3'").arg(l).arg(y).arg(b.box.Text)));
            QVERIFY2(edgeAt(rt, y, true), qPrintable(QString("right edge open at %1,%2").arg(rt).arg(y)));
        }
        for (int x = l + 1; x < rt; ++x) {
            QVERIFY2(edgeAt(x, t, false), qPrintable(QString("top edge open at %1,%2").arg(x).arg(t)));
            QVERIFY2(edgeAt(x, bt, false), qPrintable(QString("bottom edge open at %1,%2").arg(x).arg(bt)));
        }
    }
    QCOMPARE(framed, 24 + 24 + 22 + 24);   // RXI, TXO, RXI/TXO, tie

    // All ink lies in one column 103 mm wide starting at the left margin.
    // The frame lines straddle the box edges, so ink reaches half a line beyond them.
    const QRect ink = inkBounds(img);
    const double halfLine = px(1) / 2 + 1;
    QVERIFY2(std::abs(ink.left() - px(units::mm(10))) <= halfLine, qPrintable(QString::number(ink.left())));
    QVERIFY2(std::abs(ink.right() - px(units::mm(113))) <= halfLine, qPrintable(QString::number(ink.right())));
    // The first header's text starts a little below the top margin.
    QVERIFY(ink.top() > px(units::mm(10)) && ink.top() < px(units::mm(20)));

    // A close look at the RXI/TXO strip, for the eye.
    const QRectF strip(units::mm(10) - 2, units::mm(10) + 2 * (units::mm(10) + 3 * units::mm(3.66)) + units::mm(10) - 2,
                       units::mm(103) + 4, 3 * units::mm(3.66) + 4);
    img.copy(QRect(int(px(strip.left())), int(px(strip.top())), int(px(strip.width())), int(px(strip.height()))))
        .save(testOutputDir("blocks") + "/sheet-300dpi-rxitxo-strip.png");
}

void TestBlockSheetRender::textsCentred()
{
    const auto sheet = sampleSheet();
    const PreparedPage page = sheet->pages.front();
    const QImage img = renderPage(page, kDpi);
    int checked = 0;
    for (const auto& b : page.boxes) {
        if (b.box.Frame.Typ == 0 || b.box.Text.isEmpty())
            continue;
        const QRectF r = boxRectOnPage(page, b);
        // The inside of the box, clear of its frame lines.
        const QRect inside(QPoint(int(px(r.left())) + 4, int(px(r.top())) + 4),
                           QPoint(int(px(r.right())) - 4, int(px(r.bottom())) - 4));
        const QRect text = inkBounds(img.copy(inside));
        QVERIFY2(!text.isEmpty(), qPrintable(b.box.Text));
        const double dx = (text.left() + text.right()) / 2.0 - (inside.width() - 1) / 2.0;
        QVERIFY2(std::abs(dx) <= 2.5, qPrintable(QString("'%1' off centre by %2 px").arg(b.box.Text).arg(dx)));
        // Vertically: cap-height text sits around the middle (descenders and the font's own
        // ascent allow a little more).
        const double dy = (text.top() + text.bottom()) / 2.0 - (inside.height() - 1) / 2.0;
        QVERIFY2(std::abs(dy) <= 6, qPrintable(QString("'%1' off middle by %2 px").arg(b.box.Text).arg(dy)));
        // And the text stays inside its box.
        QVERIFY(text.left() > 0 && text.right() < inside.width() - 1);
        ++checked;
    }
    QVERIFY(checked > 40);
}

void TestBlockSheetRender::pdfPageIsA4()
{
    const auto sheet = sampleSheet();
    const PreparedPage page = sheet->pages.front();
    const QString path = testOutputDir("blocks") + "/sheet.pdf";
    // Through the program's own PDF export, as the user gets it.
    PreparedReport one;
    one.pages.push_back(page);
    QCOMPARE(exportPdf(one, path), QString());

    QProcess info;
    info.start("pdfinfo", {"-box", path});
    QVERIFY(info.waitForFinished());
    const QString out = QString::fromLocal8Bit(info.readAllStandardOutput());
    const QRegularExpression size("Page size:\\s+([0-9.]+) x ([0-9.]+) pts");
    const auto m = size.match(out);
    QVERIFY2(m.hasMatch(), qPrintable(out));
    QVERIFY(std::abs(m.captured(1).toDouble() / 72 * 25.4 - 210) < 0.01);
    QVERIFY(std::abs(m.captured(2).toDouble() / 72 * 25.4 - 297) < 0.01);
    QVERIFY2(out.contains("(A4)"), qPrintable(out));

    QProcess text;
    text.start("pdftotext", {"-layout", path, "-"});
    QVERIFY(text.waitForFinished());
    const QString words = QString::fromUtf8(text.readAllStandardOutput());
    for (const char* t : {"RXI T&P Labels", "HZL+001 (HIT 7025)", "1/1", "1/2", "RXI/TXO T&P Labels", "T&P Subs Ties"})
        QVERIFY2(words.contains(t), t);
}

QTEST_GUILESS_MAIN(TestBlockSheetRender)
#include "test_blocksheet_render.moc"
