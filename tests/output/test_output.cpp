// Output files: PDF and PNG export, and the prepared-output file, checked with readers we
// did not write (poppler) and with bad and hostile inputs.
#include "LabelLayout.h"
#include "PdfExport.h"
#include "PngExport.h"
#include "PreparedFile.h"
#include "Renderer.h"
#include "ReportFixtures.h"
#include "SmallDisk.h"
#include "TestFiles.h"
#include "Units.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <array>
#include <cmath>
#include <random>


using namespace report;

namespace {

// The program's output; a null string when it failed.
QString run(const QString& program, const QStringList& args)
{
    // waitForFinished is also false when the program cannot be started, so a missing tool, a run
    // over 60 seconds, a crash and a non-zero exit code take the same path. What the program wrote
    // to its error output goes into the warning.
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning() << program << args << p.readAllStandardError();
        // Null and not just empty: pdftoppm writes its picture to a file, so its callers tell
        // success from failure by isNull() and not by the text.
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput()) + QString(QLatin1String(""));
}

// Page sizes in mm as pdfinfo reads them, in page order.
QList<QSizeF> pdfPageSizes(const QString& pdf, int pages)
{
    // With a page range given, pdfinfo prints one "Page N size:" line for each page in it; without
    // one it would print a single "Page size:" line, which the expression below does not match.
    const QString out = run(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                        QString::number(pages), pdf});
    QList<QSizeF> sizes;
    static const QRegularExpression re(QStringLiteral(R"(Page\s+(\d+) size:\s+([\d.]+) x ([\d.]+) pts)"));
    for (auto it = re.globalMatch(out); it.hasNext();) {
        const auto m = it.next();
        // pdfinfo gives points, 72 to the inch of 25.4 mm: 595.276 pts wide becomes 210.0 mm. The
        // page number in the first group is not used; the order of the lines gives the page order.
        sizes << QSizeF(m.captured(2).toDouble() * 25.4 / 72, m.captured(3).toDouble() * 25.4 / 72);
    }
    return sizes;
}

// The text of each page as pdftotext reads it, in page order, with runs of blanks and line breaks
// folded into single spaces. The "-" sends the text to standard output, where run() collects it.
QStringList pdfPageTexts(const QString& pdf)
{
    QStringList pages = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).split(QLatin1Char('\f'));
    // pdftotext ends each page with a form feed, so the split leaves one empty piece after the
    // last page. Just that piece is dropped: a blank last page still counts, as "a\f\f" splits
    // into "a" and two empty pieces and keeps two.
    if (!pages.isEmpty() && pages.back().trimmed().isEmpty())
        pages.removeLast();
    for (QString& p : pages)
        p = p.simplified();
    return pages;
}

// Mean difference of grey levels (0 to 255) between two renderings, at the best of the
// offsets up to one pixel: poppler places glyphs on whole pixels and snaps thin lines, so
// its pixels may sit one off ours. A page drawn wrongly (a text missing, another font, a
// box misplaced) differs by several times the limit the test sets.
double meanDifference(const QImage& first, const QImage& second)
{
    // The loops read the scan lines as QRgb, which needs four bytes per pixel, so both pictures
    // are brought to one 32-bit format first.
    const QImage a = first.convertToFormat(QImage::Format_RGB32);
    const QImage b = second.convertToFormat(QImage::Format_RGB32);
    // The two pixels taken off keep the shifted reads inside both pictures: at a width of 100, w
    // is 98, x runs from 1 to 97 and x + dx from 0 to 98. The mean below divides by the 97 columns
    // visited. Both pictures must be at least 4 pixels wide and high, or nothing is compared.
    const int w = std::min(a.width(), b.width()) - 2;
    const int h = std::min(a.height(), b.height()) - 2;
    // 255 is the largest mean two grey pictures can have, so the first offset measured can only
    // lower it or leave it. The result is the smallest mean of the nine offsets.
    double best = 255;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            // A sheet of A4 at 200 dpi has about 3.9 million pixels, which can add up to nearly a
            // thousand million; a 32-bit sum would overflow at a somewhat higher resolution.
            long long sum = 0;
            for (int y = 1; y < h; ++y) {
                const auto* la = reinterpret_cast<const QRgb*>(a.constScanLine(y));
                const auto* lb = reinterpret_cast<const QRgb*>(b.constScanLine(y + dy));
                for (int x = 1; x < w; ++x)
                    sum += std::abs(qGray(la[x]) - qGray(lb[x + dx]));
            }
            best = std::min(best, double(sum) / (double(w - 1) * (h - 1)));
        }
    }
    return best;
}

// A folder the test cannot write to; as root, permission bits do not stop writes, so a
// folder of a read-only kernel file system stands in.
QString lockedFolder(const QTemporaryDir& tmp)
{
    const QString dir = tmp.filePath(QStringLiteral("locked"));
    QDir().mkpath(dir);
    // Owner read and search without write. The folder keeps these permissions after the call, and
    // the caller gives the write permission back.
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QFile probe(dir + QStringLiteral("/probe"));
    // Trying to create a file shows what permission bits alone cannot: whether this user is really
    // stopped. When the probe opens, it is closed and removed again before the other folder is
    // returned.
    if (!probe.open(QIODevice::WriteOnly))
        return dir;
    probe.close();
    probe.remove();
    return QStringLiteral("/sys");
}

// Five one-line labels from a single letter to a long text, so the pages have clearly different
// lengths. Tests pick pages by index: 4 is the longest text.
std::shared_ptr<const PreparedReport> tapes()
{
    return fixtures::tapeRun({QStringLiteral("SHELF 2"), QStringLiteral("SKN+001"), QStringLiteral("IP 192.168.1.91"),
                              QStringLiteral("W"), QStringLiteral("ROUTE-A TF 1234 RACK 17")});
}

} // namespace

// QtTest runs the private slots one by one, and a slot ending in _data fills the table of rows for
// the slot of the same name. The export tests follow one pattern: prepare a report, write it, read
// the result back with another tool or with the reader, and compare with the prepared pages. The
// export and save functions return an error message, which is empty on success.
class TestOutput : public QObject {
    Q_OBJECT
private slots:
    void pdfPagesHaveTheirOwnSizes_data();
    void pdfPagesHaveTheirOwnSizes();
    void pdfKeepsTextAndEmbedsTheFont();
    void pdfRendersLikeThePreview_data();
    void pdfRendersLikeThePreview();
    void pdfPagesDrawAsIfAlone();
    void pngAtChosenDpi_data();
    void pngAtChosenDpi();
    void pngTooLargeOrOutOfRange();
    void pngFileNames_data();
    void pngFileNames();
    void preparedFileRoundTrip();
    void earlierFilesOpen();
    void filesReadInPiecesReadAsInMemory();
    void numbersReadBackExactly();
    void boxNamesReadBackAsWritten_data();
    void boxNamesReadBackAsWritten();
    void badPreparedFiles_data();
    void badPreparedFiles();
    void unwritableFolder_data();
    void unwritableFolder();
    void fullDisk();
    void pngExportOverOldFilesFillsTheDisk();
    void fuzzSeedsAreValidFiles();
    void failingDeviceWritesNoPdf();

private:
    // One folder for the whole run, deleted with the test object. Rows of one test write the same
    // name again, so an export here often replaces an earlier file. Tests that count the files in
    // a folder make their own instead.
    QTemporaryDir FTmp;
};

// Short tapes of several lengths, full sheets, and a report that mixes tape, landscape and
// portrait pages, so a size carried over from one page to the next would show.
void TestOutput::pdfPagesHaveTheirOwnSizes_data()
{
    QTest::addColumn<std::shared_ptr<const PreparedReport>>("report");
    QTest::newRow("tape run") << tapes();
    QTest::newRow("A4 sheets") << fixtures::blockSheets(2, 36, 20);
    QTest::newRow("mixed") << fixtures::everyProperty();
}

void TestOutput::pdfPagesHaveTheirOwnSizes()
{
    QFETCH(std::shared_ptr<const PreparedReport>, report);
    const QString pdf = FTmp.filePath(QStringLiteral("sizes.pdf"));
    QCOMPARE(exportPdf(*report, pdf), QString());
    const QList<QSizeF> sizes = pdfPageSizes(pdf, int(report->pages.size()));
    // The counts must agree before the loop uses the index for both lists.
    QCOMPARE(sizes.size(), qsizetype(report->pages.size()));
    for (int i = 0; i < sizes.size(); ++i) {
        const PreparedPage p = report->pages[std::size_t(i)];
        // 0.005 mm is about 0.014 pt, so a writer that rounds to whole points fails: the 90.25 mm
        // page is 255.83 pt, and 256 pt would read as 90.31 mm.
        QVERIFY2(std::abs(sizes[i].width() - p.paperWidth.value()) < 0.005 && std::abs(sizes[i].height() - p.paperHeight.value()) < 0.005,
                 qPrintable(QStringLiteral("page %1: %2 x %3 mm, expected %4 x %5 mm").arg(i + 1)
                                .arg(sizes[i].width(), 0, 'f', 4).arg(sizes[i].height(), 0, 'f', 4)
                                .arg(p.paperWidth.value(), 0, 'f', 4).arg(p.paperHeight.value(), 0, 'f', 4)));
    }
}

void TestOutput::pdfKeepsTextAndEmbedsTheFont()
{
    const auto report = fixtures::everyProperty();
    const QString pdf = FTmp.filePath(QStringLiteral("text.pdf"));
    QCOMPARE(exportPdf(*report, pdf), QString());
    const QStringList texts = pdfPageTexts(pdf);
    QCOMPARE(texts.size(), qsizetype(report->pages.size()));
    for (std::size_t i = 0; i < report->pages.size(); ++i) {
        // The words as composed; pdftotext orders boxes by where they are on the page.
        QString composed;
        for (const PreparedBox b : report->pages[i].boxes)
            composed += b.box.Text + QLatin1Char(' ');
        // simplified() turns line breaks into blanks, so "TF 12\r\nROUTE-A" gives the words TF, 12
        // and ROUTE-A. Sorting both lists drops the reading order but keeps repeats, so a word
        // missing, doubled or garbled still fails.
        QStringList expected = composed.simplified().split(QLatin1Char(' '));
        QStringList got = texts[qsizetype(i)].split(QLatin1Char(' '));
        expected.sort();
        got.sort();
        QVERIFY2(got == expected, qPrintable(got.join(QLatin1Char('|')) + QStringLiteral(" vs ") + expected.join(QLatin1Char('|'))));
    }
    const QString fonts = run(QStringLiteral("pdffonts"), {pdf});
    QVERIFY2(fonts.contains(QLatin1String("LiberationSans")), qPrintable(fonts));
    // The first two lines pdffonts prints are the column titles and a row of dashes.
    for (const QString& line : fonts.split(QLatin1Char('\n')).mid(2)) {
        if (line.trimmed().isEmpty())
            continue;
        const QStringList cols = line.simplified().split(QLatin1Char(' '));
        // Counted from the end, because a type such as "CID TrueType" holds a blank and moves the
        // columns after it. The last five fields are emb, sub, uni and the two numbers of the
        // object ID.
        QVERIFY2(cols.size() >= 5 && cols[cols.size() - 5] == QLatin1String("yes"), qPrintable(line));   // emb
    }
}

// The page column counts from 0: the longest tape, the single sheet, and the third page of
// everyProperty(), which holds the bold two-line box.
void TestOutput::pdfRendersLikeThePreview_data()
{
    QTest::addColumn<std::shared_ptr<const PreparedReport>>("report");
    QTest::addColumn<int>("page");
    QTest::newRow("tape") << tapes() << 4;
    QTest::newRow("A4 sheet") << fixtures::blockSheets(1, 36, 20) << 0;
    QTest::newRow("two-line bold") << fixtures::everyProperty() << 2;
}

void TestOutput::pdfRendersLikeThePreview()
{
    QFETCH(std::shared_ptr<const PreparedReport>, report);
    QFETCH(int, page);
    const QString pdf = FTmp.filePath(QStringLiteral("render.pdf"));
    QCOMPARE(exportPdf(*report, pdf), QString());
    const QString prefix = FTmp.filePath(QStringLiteral("poppler"));
    // pdftoppm counts pages from 1.
    const QString n = QString::number(page + 1);
    // With -singlefile the picture is named prefix.png, without a page number, which is the name
    // loaded below. The 200 dpi must be the same as in the renderPage call, or the sizes cannot
    // match.
    QVERIFY(!run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("200"), QStringLiteral("-f"), n,
                                              QStringLiteral("-l"), n, QStringLiteral("-singlefile"), QStringLiteral("-png"),
                                              pdf, prefix}).isNull());
    const QImage theirs(prefix + QStringLiteral(".png"));
    QVERIFY(!theirs.isNull());
    const QImage ours = renderPage(report->pages[std::size_t(page)], 200);
    // Both pictures are saved before the first comparison, so that they are there to look at when
    // one of the checks below fails.
    theirs.save(testOutputDir(QStringLiteral("output")) + QStringLiteral("/pdftoppm-%1.png").arg(QTest::currentDataTag()));
    ours.save(testOutputDir(QStringLiteral("output")) + QStringLiteral("/ours-%1.png").arg(QTest::currentDataTag()));
    // The two renderers may round a fraction of a pixel in different directions, so one pixel of
    // difference in size is accepted.
    QVERIFY(std::abs(theirs.width() - ours.width()) <= 1);
    QVERIFY(std::abs(theirs.height() - ours.height()) <= 1);
    const QRect a = inkBounds(theirs, 128), b = inkBounds(ours, 128);
    // Guards the comparison: two blank pictures would agree with each other.
    QVERIFY(!b.isEmpty());
    QVERIFY2(std::abs(a.left() - b.left()) <= 1 && std::abs(a.top() - b.top()) <= 1 && std::abs(a.right() - b.right()) <= 1
                 && std::abs(a.bottom() - b.bottom()) <= 1,
             qPrintable(QStringLiteral("ink %1,%2 %3x%4 vs ours %5,%6 %7x%8").arg(a.x()).arg(a.y()).arg(a.width())
                            .arg(a.height()).arg(b.x()).arg(b.y()).arg(b.width()).arg(b.height())));
    // The mean spreads an error over the whole page, most of which is white, so the outer edges of
    // the ink are checked on their own first. This last check is for what lies between those
    // edges.
    const double difference = meanDifference(ours, theirs);
    QVERIFY2(difference < 8, qPrintable(QString::number(difference)));
}

// One PDF's pages are drawn by one painter that keeps fonts, buffers and box views from page
// to page; each page must come out as it does in a PDF of its own. The pages follow each
// other so that each meets what the one before left: the same baseline, another face and
// size, a turned box, a code, a text outside Latin-1 after a longer Latin-1 one, an empty box.
void TestOutput::pdfPagesDrawAsIfAlone()
{
    report::Report r;
    LabelLayout::AddTape9mmPage(r, QStringLiteral("SHELF 2"), 16);
    LabelLayout::AddTape9mmPage(r, QStringLiteral("SKN+001"), 16);
    LabelLayout::AddTape9mmPage(r, QStringLiteral("ROUTE-A TF 1234 RACK 17"), 16);
    LabelLayout::AddTape12mmPage(r, QStringLiteral("Ørsted €"), 14);
    LabelLayout::AddCableFlagPage(r, QStringLiteral("R1-01"), QStringLiteral("S1-01"), 6, 2, false);
    LabelLayout::AddTape9mmPage(r, QStringLiteral("P1"), 12, 1, LabelLayout::TCodeKind::QR);
    report::ReportPage* turned = r.AddPage();
    turned->SetOrientation(report::poLandscape);
    turned->PaperWidth = report::Mm(30);
    turned->PaperHeight = report::Mm(12);
    report::MemoView* across = turned->AddMemo();
    across->SetBounds(0, 0, report::units::mm(8), report::units::mm(10));
    across->Rotation = 90;
    across->Font.Style = report::fsBold;
    across->Text = QStringLiteral("W12");
    report::MemoView* along = turned->AddMemo();
    along->SetBounds(report::units::mm(9), 0, report::units::mm(15), report::units::mm(10));
    along->Text = QStringLiteral("W12 \U0001F600");
    // The empty box: it gets a place on the page but no text.
    turned->AddMemo()->SetBounds(report::units::mm(25), 0, report::units::mm(2), report::units::mm(2));
    LabelLayout::AddCableFlagPage(r, QStringLiteral("R1-02"), QStringLiteral("S1-02"), 6, 2, true);
    const auto whole = r.Prepare();
    const auto every = fixtures::everyProperty();
    // The pages of both reports go into one list, so the same pages serve for the joint PDF and
    // for the PDFs of one page each.
    std::vector<PreparedPage> pages(whole->pages.begin(), whole->pages.end());
    pages.insert(pages.end(), every->pages.begin(), every->pages.end());
    PreparedReport all;
    for (const PreparedPage& page : pages)
        all.pages.push_back(page);

    const QString pdf = FTmp.filePath(QStringLiteral("together.pdf"));
    QCOMPARE(exportPdf(all, pdf), QString());
    // Draws one page of a PDF at 150 dpi; the page number counts from 1. A failed run gives a null
    // picture, so an old file under the same name is not taken for the result.
    const auto rendered = [this](const QString& file, int page, const QString& name) {
        const QString prefix = FTmp.filePath(name);
        const QString n = QString::number(page);
        if (run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-f"), n,
                                             QStringLiteral("-l"), n, QStringLiteral("-singlefile"), QStringLiteral("-png"),
                                             file, prefix}).isNull())
            return QImage();
        return QImage(prefix + QStringLiteral(".png"));
    };
    // Each round overwrites alone.pdf and both pictures. That works because a QImage made from a
    // file name has read the file by the time it is constructed.
    for (std::size_t i = 0; i < pages.size(); ++i) {
        PreparedReport alone;
        alone.pages.push_back(pages[i]);
        const QString single = FTmp.filePath(QStringLiteral("alone.pdf"));
        QCOMPARE(exportPdf(alone, single), QString());
        const QImage together = rendered(pdf, int(i) + 1, QStringLiteral("together"));
        const QImage own = rendered(single, 1, QStringLiteral("alone"));
        // Two null pictures compare equal, so a failed rendering has to be caught before the
        // comparison. The blank check after it does the same for a page on which nothing was
        // drawn.
        QVERIFY2(!together.isNull() && !own.isNull(), qPrintable(QStringLiteral("page %1 not rendered").arg(i + 1)));
        QVERIFY2(!inkBounds(own, 128).isEmpty(), qPrintable(QStringLiteral("page %1 is blank").arg(i + 1)));
        // Here the pictures must match exactly, with no allowance as in meanDifference: both come
        // from the same renderer at the same resolution, so a difference can only come from the
        // PDFs.
        QVERIFY2(together == own, qPrintable(QStringLiteral("page %1 differs from its PDF of its own").arg(i + 1)));
    }
}

void TestOutput::pngAtChosenDpi_data()
{
    QTest::addColumn<int>("dpi");
    QTest::newRow("96") << 96;
    QTest::newRow("180 (Brother)") << 180;
    QTest::newRow("300") << 300;
    QTest::newRow("600") << 600;
}

void TestOutput::pngAtChosenDpi()
{
    QFETCH(int, dpi);
    const auto report = tapes();
    // A folder of its own, because the number of files in it is compared below.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("labels.png"));
    QCOMPARE(exportPng(*report, path, dpi), QString());
    const QStringList names = report::pngFileNames(path, int(report->pages.size()));
    // One file per page and nothing else. With five pages the names run from labels-1.png to
    // labels-5.png, and labels.png itself must not exist.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), names.size());
    for (int i = 0; i < names.size(); ++i) {
        const QImage image(names[i]);
        const PreparedPage p = report->pages[std::size_t(i)];
        // A part of a pixel gets a whole one: 12 mm at 180 dpi is 85.04 and becomes 86. Taking off
        // 1e-6 keeps a rounding error in the division from adding a pixel where the size is a
        // whole number.
        QCOMPARE(image.width(), int(std::ceil(p.paperWidth.value() / 25.4 * dpi - 1e-6)));
        QCOMPARE(image.height(), int(std::ceil(p.paperHeight.value() / 25.4 * dpi - 1e-6)));
        // PNG stores its resolution in whole dots per metre, so 300 dpi becomes 11811 (300 /
        // 0.0254 = 11811.02).
        QCOMPARE(image.dotsPerMeterX(), int(std::lround(dpi / 0.0254)));
        QCOMPARE(image.dotsPerMeterY(), int(std::lround(dpi / 0.0254)));
        // The file may load in another pixel format than the renderer uses, and pictures of
        // different formats can compare unequal with the same colours, so both sides are converted
        // first.
        QCOMPARE(image.convertToFormat(QImage::Format_RGB32), renderPage(p, dpi).convertToFormat(QImage::Format_RGB32));
    }
}

void TestOutput::pngTooLargeOrOutOfRange()
{
    // A 3 m label at 2400 dpi would be a 280 000 x 1 000 pixel image: refused, nothing written.
    report::Report r;
    report::ReportPage* page = r.AddPage();
    page->SetOrientation(poLandscape);
    // Paper of 3000 mm is valid in itself; it is the resolution that decides whether the page can
    // be exported.
    page->PaperWidth = report::Mm(3000);
    page->PaperHeight = report::Mm(12);
    const auto long_ = r.Prepare();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.png"));
    QCOMPARE(exportPng(*long_, path, 2400),
             QStringLiteral("Page 1 is too large to export at 2400 dpi; choose a lower resolution."));
    // The same page at a resolution below the range gets the message about the range and not the
    // one about its size.
    QCOMPARE(exportPng(*long_, path, 10), QStringLiteral("The resolution must be between 36 and 2400 dpi."));
    QVERIFY(QDir(dir.path()).isEmpty());
    // The page refused above goes through at 96 dpi with 11339 pixels of width (3000 / 25.4 * 96 =
    // 11338.58, rounded up). As the only page it keeps the chosen name without a number.
    QCOMPARE(exportPng(*long_, path, 96), QString());
    QCOMPARE(QImage(path).width(), int(std::ceil(3000 / 25.4 * 96 - 1e-6)));
}

// The number goes before the last dot, so "a.b.png" becomes "a.b-01.png". It is filled with zeros
// to the digits of the page count: 3 pages need one digit, 10 pages need two, which keeps the
// files in page order when sorted by name.
void TestOutput::pngFileNames_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("one page keeps the name") << "/x/labels.png" << 1 << QStringList{"/x/labels.png"};
    QTest::newRow("numbered") << "/x/labels.png" << 3
                              << QStringList{"/x/labels-1.png", "/x/labels-2.png", "/x/labels-3.png"};
    QTest::newRow("zero-filled") << "/x/a.b.png" << 10 << QStringList{"/x/a.b-01.png", "/x/a.b-02.png", "/x/a.b-03.png",
                                                                      "/x/a.b-04.png", "/x/a.b-05.png", "/x/a.b-06.png",
                                                                      "/x/a.b-07.png", "/x/a.b-08.png", "/x/a.b-09.png",
                                                                      "/x/a.b-10.png"};
}

void TestOutput::pngFileNames()
{
    QFETCH(QString, path);
    QFETCH(int, pages);
    QFETCH(QStringList, expected);
    QCOMPARE(report::pngFileNames(path, pages), expected);
}

// Saves, opens and saves again. The opened report must equal the first one, and the second file
// must have the same bytes as the first, so opening and saving a file again does not change it.
void TestOutput::preparedFileRoundTrip()
{
    const auto report = fixtures::everyProperty();
    const QString first = FTmp.filePath(QStringLiteral("first.tgp"));
    const QString second = FTmp.filePath(QStringLiteral("second.tgp"));
    QCOMPARE(savePreparedFile(*report, first), QString());
    const PreparedFileResult opened = openPreparedFile(first);
    QVERIFY2(opened.ok(), qPrintable(opened.message));
    QVERIFY(*opened.report == *report);   // every property of every page, box and line
    QCOMPARE(savePreparedFile(*opened.report, second), QString());
    QFile a(first), b(second);
    QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    QCOMPARE(a.readAll(), b.readAll());
    // And it draws the same.
    for (std::size_t i = 0; i < report->pages.size(); ++i)
        QCOMPARE(renderPage(opened.report->pages[i], 150), renderPage(report->pages[i], 150));
}

void TestOutput::earlierFilesOpen()
{
    // Earlier versions wrote the same JSON indented, and other writers may escape freely
    // or add keys of their own.
    const auto report = fixtures::everyProperty();
    const QByteArray compact = serializePrepared(*report);
    const QByteArray indented = QJsonDocument::fromJson(compact).toJson(QJsonDocument::Indented);
    // Makes sure the text really is laid out over several lines; otherwise the test would read the
    // compact form a second time.
    QVERIFY(indented.contains("\n    \"pages\": [\n"));
    PreparedFileResult r = parsePrepared(indented, QStringLiteral("earlier.tgp"));
    QVERIFY2(r.ok(), qPrintable(r.message));
    QVERIFY(*r.report == *report);
    // The layout of the file read leaves no trace: written again, the report gives the compact
    // bytes.
    QCOMPARE(serializePrepared(*r.report), compact);

    QByteArray escaped = compact;
    // An unknown key ahead of the format name, whose value nests an object and an array and holds
    // a string, a null, a boolean and a number with an exponent. The reader has to skip all of it
    // to reach the keys it knows.
    escaped.replace("\"format\":", "\"comment\":{\"by\":[\"hand\",null,true,-1.5e3]},\"format\":");
    // Puts an unknown key before each name, with a simple escape and a surrogate pair in its
    // value, so skipped strings contain escapes too.
    escaped.replace("\"name\":\"", "\"note\":\"\\u00e9\\ud83d\\ude00\",\"name\":\"");
    escaped.replace("SKN+001", "\\u0053KN\\/001");
    r = parsePrepared(escaped, QStringLiteral("escaped.tgp"));
    QVERIFY2(r.ok(), qPrintable(r.message));
    QCOMPARE(r.report->pages.front().boxes.front().box.Text.left(7), QStringLiteral("SKN/001"));
}

void TestOutput::filesReadInPiecesReadAsInMemory()
{
    // A file is read through a window of a few hundred KiB: every kind of token (keys,
    // long numbers, escapes, UTF-8 of every length) must read the same wherever the window
    // ends in it. Blanks before the file move one page's tokens across the window's end.
    report::Report model;
    for (int i = 0; i < 360; ++i) {
        report::MemoView* m = model.AddPage()->AddMemo();
        m->SetBounds(0, 0, 600, 300);
        // One line holds a quote, a backslash, a control character and characters of two, three
        // and four bytes in UTF-8. The page number makes each page's text different, so pages
        // mixed up by the reader would be noticed.
        const QString line = QStringLiteral("Q\"%1\\ \u00e9\u20ac\U0001F600\u0001/ ").arg(i).repeated(4);
        m->Text = line + u'\n' + line + u'\n' + line;
    }
    const auto report = model.Prepare();
    const QByteArray bytes = serializePrepared(*report);
    // Keeps the file between 262144 and 327680 bytes, about 730 to 910 bytes for each of the 360
    // pages. If the format or the text above changes so much that this fails, the number of pages
    // has to be adjusted.
    QVERIFY2(bytes.size() > 256 * 1024 && bytes.size() < 320 * 1024, qPrintable(QString::number(bytes.size())));
    // The distance from the start of the first page to the start of the second. If the key is not
    // found, both searches give -1 and the length is 0, which the next check refuses.
    const qsizetype pageLength = bytes.indexOf("{\"boxes\"", bytes.indexOf("{\"boxes\"") + 1) - bytes.indexOf("{\"boxes\"");
    QVERIFY(pageLength > 100);
    const QString path = FTmp.filePath(QStringLiteral("pieces.tgp"));
    // Moving the file by one byte at a time over the length of a whole page brings each position
    // within a page to any fixed point in the file once. That means several hundred files written
    // and opened.
    for (qsizetype shift = 0; shift <= pageLength; ++shift) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // JSON allows blanks before its first token, so the report read must stay the same for
        // each shift.
        f.write(QByteArray(shift, ' ') + bytes);
        f.close();
        const PreparedFileResult r = openPreparedFile(path);
        QVERIFY2(r.ok(), qPrintable(QStringLiteral("shifted by %1: %2").arg(shift).arg(r.message)));
        QVERIFY2(*r.report == *report, qPrintable(QStringLiteral("shifted by %1").arg(shift)));
    }
    // A text longer than the window, and a file cut short past the window's end.
    report::Report r;
    report::MemoView* m = r.AddPage()->AddMemo();
    m->SetBounds(0, 0, 500, 200000);
    // 6000 lines of 50 euro signs take at least 900000 bytes in UTF-8, as each sign needs three.
    // The quote and the line break in each line add escapes along the way.
    for (int i = 0; i < 6000; ++i)
        m->Text += QString(50, QChar(0x20AC)) + QStringLiteral("\"\n");
    const auto longText = r.Prepare();
    QCOMPARE(savePreparedFile(*longText, path), QString());
    PreparedFileResult opened = openPreparedFile(path);
    QVERIFY2(opened.ok(), qPrintable(opened.message));
    QVERIFY(*opened.report == *longText);
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Two bytes short at the very end: the reader has gone through nearly all pages before it
    // finds out, and must still return no report instead of the pages it has.
    f.write(bytes.left(bytes.size() - 2));
    f.close();
    opened = openPreparedFile(path);
    QCOMPARE(opened.message, QStringLiteral("The file \"pieces.tgp\" is damaged or incomplete and was not opened."));
    QVERIFY(!opened.report);
}

void TestOutput::numbersReadBackExactly()
{
    // Places are written in their shortest exact form, up to 17 digits; each must read back
    // as the same double, whether it is read the quick way or the long one.
    std::mt19937_64 random(29);
    // The shift leaves the upper 53 of 64 bits, as many as a double holds, so the conversion is
    // exact and the division by 2^53 rounds nothing.
    const auto fraction = [&] { return std::ldexp(double(random() >> 11), -53); };   // [0, 1), 53 bits
    report::Report model;
    for (int page = 0; page < 20; ++page) {
        report::ReportPage* p = model.AddPage();
        for (int i = 0; i < 100; ++i) {
            // The scale changes from box to box, so left edges run from below 0.0001 up to 400 and
            // are written with different numbers of digits and leading zeros. Width and height
            // start at 1 and so stay above zero.
            const double scale = std::array{1e-4, 1e-2, 1.0, 100.0, 400.0}[std::size_t(i % 5)];
            p->AddMemo()->SetBounds(fraction() * scale, fraction() * 300, 1 + fraction() * 500, 1 + fraction());
        }
    }
    const auto report = model.Prepare();
    const QString path = FTmp.filePath(QStringLiteral("numbers.tgp"));
    QCOMPARE(savePreparedFile(*report, path), QString());
    const PreparedFileResult opened = openPreparedFile(path);
    QVERIFY2(opened.ok(), qPrintable(opened.message));
    for (std::size_t i = 0; i < report->pages.size(); ++i) {
        const auto& want = report->pages[i].boxes;
        const auto& got = opened.report->pages[i].boxes;
        QCOMPARE(got.size(), want.size());
        for (std::size_t k = 0; k < want.size(); ++k) {
            // The places are compared with == and no tolerance, since a last digit that is off is
            // what this test looks for. The message prints 17 digits, enough to tell any two
            // doubles apart.
            const BoxRef w = want.place(k), g = got.place(k);
            const QRectF a(w.left, w.top, w.width, w.height), b(g.left, g.top, g.width, g.height);
            QVERIFY2(a.x() == b.x() && a.y() == b.y() && a.width() == b.width() && a.height() == b.height(),
                     qPrintable(QStringLiteral("page %1 box %2: %3 %4 %5 %6 read as %7 %8 %9 %10")
                                    .arg(i).arg(k)
                                    .arg(a.x(), 0, 'g', 17).arg(a.y(), 0, 'g', 17).arg(a.width(), 0, 'g', 17).arg(a.height(), 0, 'g', 17)
                                    .arg(b.x(), 0, 'g', 17).arg(b.y(), 0, 'g', 17).arg(b.width(), 0, 'g', 17).arg(b.height(), 0, 'g', 17)));
        }
    }
    // Comes last because it can only say that something differs, while the loop above names the
    // page and the box.
    QVERIFY(*opened.report == *report);
}

void TestOutput::boxNamesReadBackAsWritten_data()
{
    // Names the report numbers are kept as numbers once read: only those, exactly.
    QTest::addColumn<QString>("name");
    // Taken as a number, "Memo07" would come back as "Memo7", so a leading zero has to keep the
    // name as text. The others try a long number, a sign, a letter after the digits, a small first
    // letter, a character outside ASCII and another prefix.
    for (const char* name : {"Memo7", "Memo0", "Memo999999999", "Memo1234567890", "Memo07", "Memo", "memo7",
                             "Memo-7", "Memo7a", "Memo\xe2\x82\xac", "Page3", ""})
        QTest::newRow(name[0] ? name : "empty") << QString::fromUtf8(name);
}

void TestOutput::boxNamesReadBackAsWritten()
{
    QFETCH(QString, name);
    report::Report model;
    report::ReportPage* page = model.AddPage();
    page->AddMemo()->Name = name;
    page->AddMemo()->Text = QStringLiteral("second");
    const auto report = model.Prepare();
    const QString path = FTmp.filePath(QStringLiteral("names.tgp"));
    QCOMPARE(savePreparedFile(*report, path), QString());
    const PreparedFileResult opened = openPreparedFile(path);
    QVERIFY2(opened.ok(), qPrintable(opened.message));
    // The name is checked on its own before the whole report, so that a failure shows the two
    // names.
    QCOMPARE(opened.report->pages.front().boxes.front().box.Name.toString(), name);
    QVERIFY(*opened.report == *report);
    QCOMPARE(serializePrepared(*opened.report), serializePrepared(*report));
}

// Each row gives the bytes of a file, the kind of problem and the exact message. The messages
// contain "bad.tgp", so the test must write the bytes under that name. Damaged means the file was
// recognised as ours but cannot be used, Foreign that it was not recognised.
void TestOutput::badPreparedFiles_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("problem");
    QTest::addColumn<QString>("message");
    using P = PreparedFileResult::Problem;
    const QByteArray good = serializePrepared(*fixtures::everyProperty());
    const QString damaged = QStringLiteral("The file \"bad.tgp\" is damaged or incomplete and was not opened.");
    const QString foreign = QStringLiteral("The file \"bad.tgp\" is not a Tagwright prepared output file.");
    // Changes the first place where the text occurs in a copy of the valid file, so each row has a
    // single defect. A text that is not found stops the run; otherwise a change of the format
    // would leave the file intact and the row would no longer test its defect.
    auto replaced = [&](const char* from, const char* to) {
        QByteArray d = good;
        const qsizetype at = d.indexOf(from);
        if (at < 0)
            qFatal("the fixture file holds no %s", from);
        return d.replace(at, qsizetype(qstrlen(from)), to);
    };
    QTest::newRow("truncated") << good.left(good.size() / 2) << int(P::Damaged) << damaged;
    // 60 bytes are enough to recognise the format, so the result is Damaged and not Foreign.
    QTest::newRow("cut after the header") << good.left(60) << int(P::Damaged) << damaged;
    QTest::newRow("damaged byte") << replaced("\"paperWidth\"", "\"paperWidth\"}") << int(P::Damaged) << damaged;
    QTest::newRow("negative font size") << replaced("\"fontSize\":14", "\"fontSize\":-14") << int(P::Damaged) << damaged;
    // The added line claims 900 where no text in the fixture is nearly that long. A reader that
    // believed it would go past the end of the text.
    QTest::newRow("line past its text") << replaced("\"lines\":[", "\"lines\":[[0,900,0,0,0],")
                                        << int(P::Damaged) << damaged;
    QTest::newRow("page too large") << replaced("\"paperHeight\":12", "\"paperHeight\":1e300") << int(P::Damaged) << damaged;
    // Keys are told apart by case: "wordwrap" is an unknown key that is skipped, and the required
    // "wordWrap" is then missing.
    QTest::newRow("field missing") << replaced("\"wordWrap\"", "\"wordwrap\"") << int(P::Damaged) << damaged;
    // A 0 is not accepted for false.
    QTest::newRow("wrong type") << replaced("\"bold\":false", "\"bold\":0") << int(P::Damaged) << damaged;
    QTest::newRow("no pages") << QByteArray("{\"format\": \"Tagwright prepared output\", \"pages\": [], \"version\": 1}")
                              << int(P::Damaged) << QStringLiteral("The file \"bad.tgp\" holds no pages.");
    QTest::newRow("future version") << replaced("\"version\":1", "\"version\":3") << int(P::FutureVersion)
                                    << QStringLiteral("The file \"bad.tgp\" was written by a newer version of Tagwright "
                                                      "(format 3) and cannot be opened by this one.");
    // The number is valid JSON but far too large for a version, so the message leaves it out. The
    // row after this one has a large version that is still named.
    QTest::newRow("far future version") << replaced("\"version\":1", "\"version\":1e308") << int(P::FutureVersion)
                                        << QStringLiteral("The file \"bad.tgp\" was written by a newer version of Tagwright "
                                                          "and cannot be opened by this one.");
    QTest::newRow("largest version still said") << replaced("\"version\":1", "\"version\":999999999") << int(P::FutureVersion)
                                                << QStringLiteral("The file \"bad.tgp\" was written by a newer version of Tagwright "
                                                                  "(format 999999999) and cannot be opened by this one.");
    // A repeated key is refused; neither the first nor the last value wins.
    QTest::newRow("key twice") << replaced("\"bold\":false", "\"bold\":false,\"bold\":true") << int(P::Damaged) << damaged;
    QTest::newRow("lone surrogate") << replaced("\"name\":\"", "\"name\":\"\\ud800") << int(P::Damaged) << damaged;
    // The bytes C0 AF are an overlong form of "/", which UTF-8 forbids.
    QTest::newRow("invalid UTF-8") << replaced("\"name\":\"", "\"name\":\"\xc0\xaf") << int(P::Damaged) << damaged;
    // A tab inside a JSON string must be written as an escape; here it stands as the raw byte.
    QTest::newRow("control character") << replaced("\"name\":\"", "\"name\":\"\t") << int(P::Damaged) << damaged;
    // The largest double is about 1.8e308, so 1e999 has no finite value.
    QTest::newRow("number out of range") << replaced("\"fontSize\":14", "\"fontSize\":1e999") << int(P::Damaged) << damaged;
    QTest::newRow("leading zero") << replaced("\"fontSize\":14", "\"fontSize\":014") << int(P::Damaged) << damaged;
    QTest::newRow("text after the end") << good + "{}" << int(P::Damaged) << damaged;
    // A hundred arrays inside each other under a key the reader would otherwise skip: unknown
    // values have a limit of depth too.
    QTest::newRow("unknown key nested too deep") << replaced("\"bold\":false", "\"bold\":false,\"x\":" + QByteArray(100, '[') + QByteArray(100, ']'))
                                                 << int(P::Damaged) << damaged;
    // A code is format 2 and made of exactly its three keys.
    QByteArray coded;
    {
        report::Report model;
        report::MemoView* box = model.AddPage()->AddMemo();
        box->SetBounds(0, 0, 20, 20);
        // The smallest useful code: two by two modules with one of them dark. Its presence makes
        // the writer use version 2, which the replacement for the first row below relies on.
        report::CodeModules modules(2, 2);
        modules.setDark(0, 0);
        box->Code = report::CodeRef(std::move(modules));
        coded = serializePrepared(*model.Prepare());
    }
    auto codedReplaced = [&](const char* from, const char* to) {
        QByteArray d = coded;
        const qsizetype at = d.indexOf(from);
        if (at < 0)
            qFatal("the coded fixture holds no %s", from);
        return d.replace(at, qsizetype(qstrlen(from)), to);
    };
    // The content is valid and just the version is lowered, so this shows that a code is accepted
    // only from version 2 on.
    QTest::newRow("code in a version 1 file") << codedReplaced("\"version\":2", "\"version\":1") << int(P::Damaged) << damaged;
    // Stricter than the rest of the file, where unknown keys are skipped, as earlierFilesOpen()
    // checks.
    QTest::newRow("unknown key in a code") << codedReplaced("\"columns\":", "\"colour\":1,\"columns\":") << int(P::Damaged) << damaged;
    QTest::newRow("code key twice") << codedReplaced("\"rows\":2", "\"rows\":2,\"rows\":2") << int(P::Damaged) << damaged;
    QTest::newRow("empty") << QByteArray() << int(P::Foreign) << foreign;
    // The length is given because the data holds zero bytes: without it the array would end after
    // the first 8 of the 16 bytes.
    QTest::newRow("PNG") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << int(P::Foreign) << foreign;
    QTest::newRow("other JSON") << QByteArray("{\"format\": \"something else\", \"version\": 1}") << int(P::Foreign) << foreign;
    QTest::newRow("JSON array") << QByteArray("[1, 2, 3]") << int(P::Foreign) << foreign;
}

void TestOutput::badPreparedFiles()
{
    QFETCH(QByteArray, data);
    QFETCH(int, problem);
    QFETCH(QString, message);
    const QString path = FTmp.filePath(QStringLiteral("bad.tgp"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
    f.close();
    const PreparedFileResult r = openPreparedFile(path);
    QCOMPARE(int(r.problem), problem);
    QCOMPARE(r.message, message);
    // A file that fails hands over no report, not even the pages read before the problem.
    QVERIFY(!r.report);
}

void TestOutput::unwritableFolder_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("PDF") << "pdf";
    QTest::newRow("PNG") << "png";
    QTest::newRow("prepared") << "tgp";
}

void TestOutput::unwritableFolder()
{
    QFETCH(QString, kind);
    const auto report = tapes();
    QTemporaryDir tmp;
    const QString folder = lockedFolder(tmp);
    const QString path = folder + QStringLiteral("/Labels.") + kind;
    QString error;
    if (kind == QLatin1String("pdf"))
        error = exportPdf(*report, path);
    else if (kind == QLatin1String("png"))
        error = exportPng(*report, path, 300);
    else
        error = savePreparedFile(*report, path);
    // The three writers must give the same message, with the folder in it and not the file. The
    // folder is either the locked one or the one that stands in for it.
    QCOMPARE(error, QStringLiteral("The folder \"%1\" cannot be written to; choose another folder.").arg(folder));
    QVERIFY(QDir(folder).entryList({QStringLiteral("Labels*")}, QDir::Files).isEmpty());

    // Nothing creates "gone", and the export must not create it either but name it in its message.
    const QString missing = tmp.filePath(QStringLiteral("gone/Labels.pdf"));
    QCOMPARE(exportPdf(*report, missing),
             QStringLiteral("The folder \"%1\" does not exist.").arg(tmp.filePath(QStringLiteral("gone"))));
    // lockedFolder() took the write permission away; it is given back before the temporary folder
    // is cleaned up. The path is built from tmp because the folder used above may be another one.
    QFile::setPermissions(tmp.filePath(QStringLiteral("locked")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void TestOutput::fullDisk()
{
    // A small RAM disk that fills up.
    const SmallDisk mountPoint(64);
    TW_REQUIRE_SMALL_DISK(mountPoint);
    // More than twice the 64 KiB of the disk, so the PDF cannot fit.
    const auto report = fixtures::blockSheets(20, 36, 20);   // about 140 KiB as PDF
    const QString pdf = mountPoint.filePath(QStringLiteral("Labels.pdf"));
    QCOMPARE(exportPdf(*report, pdf),
             QStringLiteral("There is not enough room on the disk for \"%1\", so it was not written.").arg(pdf));
    // With 20 pages the names have two digits, and the message names the file of the first page,
    // Labels-01.png, instead of the name that was chosen.
    const QString png = mountPoint.filePath(QStringLiteral("Labels.png"));
    QCOMPARE(exportPng(*report, png, 600),
             QStringLiteral("There is not enough room on the disk for \"%1\", so it was not written.")
                 .arg(report::pngFileNames(png, 20).front()));
    // No partial file under the chosen name, and no temporary file left behind.
    QCOMPARE(QDir(mountPoint.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestOutput::pngExportOverOldFilesFillsTheDisk()
{
    // Three pages over the files of an earlier export, with room for about one and a half
    // of the new ones: the export fails and every old file stays as it was.
    const auto report = fixtures::blockSheets(3, 36, 20);
    const QString probe = FTmp.filePath(QStringLiteral("probe.png"));
    QCOMPARE(exportPng(*fixtures::blockSheets(1, 36, 20), probe, 300), QString());
    // The size of a page is measured and not assumed, since it depends on how well the picture
    // compresses.
    const qint64 onePage = QFileInfo(probe).size();
    // The disk size is in KiB. With a page of 100 KiB this gives 150 + 16 = 166: the first new
    // page fits, the second does not. So the failure comes when one page is already written, which
    // is when an old file could be lost.
    const SmallDisk mountPoint((onePage * 3 / 2) / 1024 + 16);
    TW_REQUIRE_SMALL_DISK(mountPoint);
    const QString path = mountPoint.filePath(QStringLiteral("Labels.png"));
    const QStringList names = report::pngFileNames(path, 3);
    for (int i = 0; i < names.size(); ++i) {
        QFile old(names[i]);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // Each old file says which page it was, so the check below also notices files that were
        // swapped.
        old.write(QByteArray("an earlier export, page ") + QByteArray::number(i + 1));
    }
    const QString error = exportPng(*report, path, 300);
    QVERIFY2(error.startsWith(QStringLiteral("There is not enough room on the disk")), qPrintable(error));
    // Hidden files are listed too, so a temporary file left behind by the failed export would show
    // up.
    QCOMPARE(QDir(mountPoint.path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{QStringLiteral("Labels-1.png"), QStringLiteral("Labels-2.png"), QStringLiteral("Labels-3.png")}));
    for (int i = 0; i < names.size(); ++i) {
        QFile old(names[i]);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("an earlier export, page ") + QByteArray::number(i + 1));
    }
    // With room again the new pages replace the old ones.
    QFile::remove(names[2]);
    // Room for about four pages, enough for the three new ones while the small old files are still
    // there.
    QVERIFY(mountPoint.resize(onePage * 4 / 1024 + 64));
    QCOMPARE(exportPng(*report, path, 300), QString());
    for (const QString& name : names)
        QVERIFY(QImage(name).width() > 1000);
    QCOMPARE(QDir(mountPoint.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

void TestOutput::failingDeviceWritesNoPdf()
{
    // A device that takes a little and then refuses, as a full disk does.
    class Failing : public QBuffer {
    protected:
        qint64 writeData(const char* data, qint64 len) override
        {
            // A write that would take the buffer past 4096 bytes is refused as a whole: with 4000
            // bytes stored, 96 more are accepted and 97 are not. Returning -1 is how a QIODevice
            // reports an error.
            if (buffer().size() + len > 4096)
                return -1;
            return QBuffer::writeData(data, len);
        }
    } device;
    device.open(QIODevice::WriteOnly);
    // The sheet has 720 framed cells and needs more than 4096 bytes, so the refusal comes in the
    // middle of writing. writePdf must report it through its result.
    QVERIFY(!writePdf(*fixtures::blockSheets(1, 36, 20), device));
}

void TestOutput::fuzzSeedsAreValidFiles()
{
    // The reader's fuzzer starts from these; they must stay files that open.
    const QDir seeds(qEnvironmentVariable("TW_SOURCE_DIR") + QStringLiteral("/fuzz/corpus/prepared_file"));
    const QStringList files = seeds.entryList({QStringLiteral("*.tgp")}, QDir::Files);
    // With a wrong folder the list is empty and the loop would pass without opening a file, so an
    // empty list counts as a failure.
    QVERIFY(!files.isEmpty());
    for (const QString& f : files) {
        const PreparedFileResult r = openPreparedFile(seeds.filePath(f));
        QVERIFY2(r.ok(), qPrintable(f + QStringLiteral(": ") + r.message));
    }
}

// Provides main() with an application object and runs the slots. The test class is declared in a
// .cpp file, so the moc output has to be included after it; without that its meta-object would be
// missing when linking.
QTEST_MAIN(TestOutput)
#include "test_output.moc"
