// A mistyped cable diameter makes a flag kilometres long: the preview draws the part in
// view only, and the exports refuse or write it, never exhausting memory.
#include "LabelLayout.h"
#include "PageView.h"
#include "PdfExport.h"
#include "PngExport.h"
#include "Renderer.h"
#include "TestFiles.h"

#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>

// Feeds labels of absurd size to the painting, PNG and PDF code and checks that each ends in a
// usable view, a null image, or an error with no file left behind. The pages come from the same
// layout functions for each test and are prepared before use. One test uses an ordinary label
// instead, to show that drawing a part of a page gives the same picture as cutting that part out
// of the whole.
class TestHugePages : public QObject {
    Q_OBJECT
private slots:
    void previewDrawsThePartInView_data();
    void previewDrawsThePartInView();
    void renderRefusesWhatWouldNotFit();
    void regionMatchesTheWholePage();
    void pngExportRefuses();
    void pdfExportWritesOrRefuses();
    void pdfTooLargeForCairoSaysSo();
};

void TestHugePages::previewDrawsThePartInView_data()
{
    QTest::addColumn<int>("diameter");
    // The second row uses the largest int, so that arithmetic on the diameter is tried at the end
    // of its range too.
    QTest::newRow("1 000 000 mm") << 1000000;
    QTest::newRow("INT_MAX mm") << std::numeric_limits<int>::max();
}

void TestHugePages::previewDrawsThePartInView()
{
    QFETCH(int, diameter);
    report::Report r;
    LabelLayout::AddCableFlagPage(r, QStringLiteral("2A4S1C201P3"), QStringLiteral("3B1S2V4"), diameter, 1, true);
    // An ordinary label follows the flag, so that there is a second page to scroll to past the
    // huge one.
    LabelLayout::AddTape9mmPage(r, QStringLiteral("SHELF 2"), 16);
    PageView view;
    view.resize(800, 400);
    view.setReport(r.Prepare());
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QImage shot = view.viewport()->grab().toImage();
    // The flag's left end with its texts is in view.
    int dark = 0;
    // Counts pixels darker than grey level 80; a viewport left blank would give none and fail the
    // check below.
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            dark += qGray(shot.pixel(x, y)) < 80;
    QVERIFY(dark > 20);
    // Painting from the middle of the flag tries offsets far from its left end, where a page drawn
    // whole would cost the most.
    view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->maximum() / 2);
    view.viewport()->repaint();
    view.scrollToPage(1);
    QCOMPARE(view.currentPage(), 1);
}

void TestHugePages::renderRefusesWhatWouldNotFit()
{
    report::Report r;
    LabelLayout::AddCableFlagPage(r, QStringLiteral("A"), QStringLiteral("B"), 1000000, 1, false);
    const auto prepared = r.Prepare();
    // A length of 1 000 000 mm is about 3.8 million pixels at 96 dpi, so a null image is the
    // expected answer.
    QVERIFY(report::renderPage(prepared->pages[0], 96).isNull());
}

void TestHugePages::regionMatchesTheWholePage()
{
    report::Report r;
    LabelLayout::AddTape9mmPage(r, QStringLiteral("IP 192.168.1.91"), 16);
    const auto prepared = r.Prepare();
    const auto page = prepared->pages[0];
    const QImage whole = report::renderPage(page, 300);
    const QRect part(40, 10, 120, 60);
    const QImage region = report::renderPageRegion(page, 300, part);
    QCOMPARE(region.size(), part.size());
    // The same pixels, give or take antialiasing.
    const QImage a = region.convertToFormat(QImage::Format_RGB32);
    const QImage b = whole.copy(part).convertToFormat(QImage::Format_RGB32);
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            worst = std::max(worst, std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))));
    // The largest difference of any one pixel counts, not the average, so a single misplaced
    // stroke fails; 8 of 255 grey levels is the room left for antialiasing.
    QVERIFY2(worst <= 8, qPrintable(QString::number(worst)));
}

void TestHugePages::pngExportRefuses()
{
    report::Report r;
    LabelLayout::AddCableFlagPage(r, QStringLiteral("A"), QStringLiteral("B"), 1000000, 1, false);
    QTemporaryDir dir;
    const QString error = report::exportPng(*r.Prepare(), dir.filePath(QStringLiteral("flag.png")), 300);
    QVERIFY(!error.isEmpty());
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

void TestHugePages::pdfExportWritesOrRefuses()
{
    report::Report r;
    LabelLayout::AddCableFlagPage(r, QStringLiteral("A"), QStringLiteral("B"), std::numeric_limits<int>::max(), 1, false);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("flag.pdf"));
    const QString error = report::exportPdf(*r.Prepare(), path);
    // Either a clear sentence and no file, or a file.
    QCOMPARE(QFile::exists(path), error.isEmpty());
    if (!error.isEmpty())
        QVERIFY(error.endsWith(u'.'));
}

void TestHugePages::pdfTooLargeForCairoSaysSo()
{
    // A million letters on one label: more than cairo can place on a PDF page.
    report::Report r;
    LabelLayout::AddTape9mmPage(r, QStringLiteral("SHELF 2"), 16);
    // The oversized label comes second, so the message has to name page 2, and the export has to
    // leave nothing behind although page 1 was fit to write.
    LabelLayout::AddTape9mmPage(r, QString(1000000, QLatin1Char('W')), 16);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("labels.pdf"));
    QCOMPARE(report::exportPdf(*r.Prepare(), path),
             QStringLiteral("Page 2 is too large for a PDF file, so \"%1\" was not written.").arg(path));
    // Hidden files are listed too, so a leftover temporary file with a leading dot is noticed.
    QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

QTEST_MAIN(TestHugePages)
#include "test_huge_pages.moc"
