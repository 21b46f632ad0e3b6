// Patch panel strips and cable wraps, measured on the exported PDF with poppler's readers:
// where every block and every copy lies, how long the tape is, and what is refused.
#include "CableWrapPages.h"
#include "Media.h"
#include "PatchPanelPages.h"
#include "PdfExport.h"
#include "PreparedFile.h"
#include "PreparedReport.h"
#include "Renderer.h"
#include "TestFiles.h"
#include "TapeTextFit.h"
#include "TextFind.h"
#include "Units.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <numbers>

// QFETCH and addColumn carry values through QVariant, which takes a type of one's own only once it
// is declared as a metatype. Without these two lines the data tables could not hold whole records.
Q_DECLARE_METATYPE(TRec_PatchPanel)
Q_DECLARE_METATYPE(TRec_CableWrap)

namespace {

// Poppler's tools report in PostScript points, 72 to the inch, so 72 becomes 25.4 mm.
constexpr double kPtToMm = 25.4 / 72;

// Runs a command-line tool to its end and returns what it wrote to standard output. A tool that
// cannot start, takes over a minute, crashes or exits with an error gives a warning and an empty
// string, so the callers find no words, sizes or image and their checks on counts fail.
QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning() << program << args << p.readAllStandardError();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A word as pdftotext -bbox places it, in mm from the page's top-left corner.
struct Word {
    QString text;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    double centreX() const { return (xMin + xMax) / 2; }
    double centreY() const { return (yMin + yMax) / 2; }
};

// The final "-" sends the result to standard output, where run() picks it up. Words of all pages
// come back in one list without their page, and pdftotext splits at spaces, so a text to be looked
// up here must hold none; the tables separate lines with tabs and use hyphens inside names.
QList<Word> pdfWords(const QString& pdf)
{
    const QString html = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    // The numbers match only without a sign, so a word that begins off the page's left or top edge
    // is not picked up and is missed by the counts. The text is taken as the HTML writes it, with
    // entities such as &amp; left undecoded.
    static const QRegularExpression re(
        QStringLiteral(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    QList<Word> words;
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        words << Word{m.captured(5), m.captured(1).toDouble() * kPtToMm, m.captured(2).toDouble() * kPtToMm,
                      m.captured(3).toDouble() * kPtToMm, m.captured(4).toDouble() * kPtToMm};
    }
    return words;
}

// One size for each page, in page order. Given a page range, pdfinfo prints a size line for each
// page rather than a single one for the document; the upper end of 1000 is simply more than these
// tests produce.
QList<QSizeF> pdfPageSizes(const QString& pdf)
{
    const QString out = run(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                        QStringLiteral("1000"), pdf});
    static const QRegularExpression re(QStringLiteral(R"(Page\s+\d+ size:\s+([\d.]+) x ([\d.]+) pts)"));
    QList<QSizeF> sizes;
    for (auto it = re.globalMatch(out); it.hasNext();) {
        const auto m = it.next();
        sizes << QSizeF(m.captured(1).toDouble() * kPtToMm, m.captured(2).toDouble() * kPtToMm);
    }
    return sizes;
}

// The runs of dark pixels along one row of a page rasterised by poppler: their centres and
// widths in mm.
struct Run {
    double centre = 0;
    double width = 0;
};

// Rasterises the first page only and scans the single pixel row that holds the height rowMm, which
// must lie on the page. If the tool fails the image is null and the list is empty, so a caller has
// to compare the number of runs before it indexes them.
QList<Run> darkRuns(const QString& pdf, int dpi, double rowMm)
{
    QTemporaryDir dir;
    const QString stem = dir.filePath(QStringLiteral("page"));
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"),
                                     QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, stem});
    const QImage image(stem + QStringLiteral(".png"));
    QList<Run> runs;
    if (image.isNull())
        return runs;
    const double pxMm = 25.4 / dpi;
    const int y = int(rowMm / pxMm);
    int start = -1;
    double weight = 0, moment = 0;
    // The loop goes one step past the last column, where the ink counts as 0, so that a run
    // touching the right edge is still closed and recorded.
    for (int x = 0; x <= image.width(); ++x) {
        const int ink = x < image.width() ? 255 - qGray(image.pixel(x, y)) : 0;
        // Pixels with ink of 20 or less out of 255 neither start nor extend a run and add nothing
        // to its weight, which keeps a faint fringe from widening a mark or joining two.
        if (ink > 20) {
            if (start < 0)
                start = x, weight = 0, moment = 0;
            // Two full pixels at columns 10 and 11 and one of ink 51 at column 12 weigh 561 in
            // all: a width of 561 / 255 = 2.2 pixels, or 0.093 mm at 600 dpi, with the centre near
            // 11.14. The half added to x in the moment puts each pixel's weight at its middle.
            weight += ink;
            moment += ink * (x + 0.5);
        } else if (start >= 0) {
            // Ink-weighted: the line's edges are grey where it covers part of a pixel.
            runs << Run{moment / weight * pxMm, weight / 255 * pxMm};
            start = -1;
        }
    }
    return runs;
}

// The report lives only inside this call. The build function fills it by reference, and the tests
// go on with the prepared pages alone, held by the shared pointer.
std::shared_ptr<const report::PreparedReport> prepare(const std::function<void(report::Report&)>& build)
{
    report::Report r;
    build(r);
    return r.Prepare();
}

// An empty error from exportPdf means the file was written. On failure the error text is dropped
// and the path comes back empty, so callers test the path or the page count read from it. The file
// goes when the caller's temporary directory does, so that has to outlive the reading.
QString exported(const QTemporaryDir& dir, const report::PreparedReport& prepared, const QString& name)
{
    const QString path = dir.filePath(name + QStringLiteral(".pdf"));
    const QString error = report::exportPdf(prepared, path);
    return error.isEmpty() ? path : QString();
}

// The ink of each column of an image, summed down the rows: the weight a column carries.
QList<double> inkColumns(const QImage& image)
{
    QList<double> columns(image.width(), 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            columns[x] += 255 - qGray(image.pixel(x, y));
    return columns;
}

// The ink-weighted centre, in mm, of the columns from `fromMm` to `toMm`.
double inkCentre(const QList<double>& columns, int dpi, double fromMm, double toMm)
{
    const double pxMm = 25.4 / dpi;
    double weight = 0, moment = 0;
    // Rounding the start up and the end down keeps only pixels that lie wholly inside the span. At
    // 4800 dpi a start of 0.3 mm is 56.7 pixels, so the sum begins at column 57. The last test
    // stops at the image's edge when the span reaches beyond it.
    for (int x = int(std::ceil(fromMm / pxMm)); x < int(toMm / pxMm) && x < columns.size(); ++x) {
        weight += columns[x];
        moment += columns[x] * (x + 0.5) * pxMm;
    }
    // No ink in the span gives -1, which is no position on a page; it also avoids dividing by
    // zero. Where only one of two drawings has ink, the difference between their centres is then
    // far beyond any tolerance used here.
    return weight > 0 ? moment / weight : -1;
}

// A region of a page, in pixels at `dpi`, as poppler draws the PDF through cairo.
QImage popplerRegion(const QString& pdf, int dpi, const QRect& region)
{
    QTemporaryDir dir;
    const QString stem = dir.filePath(QStringLiteral("page"));
    run(QStringLiteral("pdftocairo"),
        {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-x"), QString::number(region.x()), QStringLiteral("-y"),
         QString::number(region.y()), QStringLiteral("-W"), QString::number(region.width()), QStringLiteral("-H"),
         QString::number(region.height()), QStringLiteral("-gray"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
         pdf, stem});
    // The image is read into memory before the temporary directory is removed at the end of the
    // function. If pdftocairo wrote nothing, the image is null, and the caller has to test for
    // that.
    return QImage(stem + QStringLiteral(".png"));
}

// A record's tape choice for a medium of the table by its command-line name ("24", "hse-5.8").
int medium(const char* name)
{
    const report::Medium* m = report::mediumNamed(QString::fromLatin1(name));
    const int index = m ? choiceIndex(TMediaChoice::TapesAndTubes, *m) : -1;
    // A name that is not in the table, or is not offered as a choice, is a mistake in the test
    // itself, so it ends the whole program instead of failing one row.
    if (index < 0)
        qFatal("No medium %s among the choices", name);
    return index;
}

// Fields that are not passed, such as Numbered, First and Step, keep the record's own defaults.
// Tape is an index into the choices and not a width: 0 is the 9 mm tape and 1 the 12 mm one, as
// the refusal messages below show; other media are looked up with medium().
TRec_PatchPanel strip(int count, double pitch, int group, double gap, double lead, double tail, int tape = 0)
{
    TRec_PatchPanel r;
    r.Count = count;
    r.Pitch = pitch;
    r.Group = group;
    r.GroupGap = gap;
    r.Lead = lead;
    r.Tail = tail;
    r.Tape = std::uint8_t(tape);
    return r;
}

} // namespace

// Qt Test calls the private slots in the order they are declared and runs a test once for each row
// that the slot of the same name with _data has added. The geometry tests build a record, check
// that it is accepted, export it and measure the PDF; the refusal tests stop at the check's answer
// or at the prepared pages. No state is kept between slots.
class TestLayoutRack : public QObject {
    Q_OBJECT
private slots:
    void stripGeometry_data();
    void stripGeometry();
    void typedStripsLandOnTheirPlaces_data();
    void typedStripsLandOnTheirPlaces();
    void stripRefusals_data();
    void stripRefusals();
    void wrapGeometry_data();
    void wrapGeometry();
    void wrapRefusals_data();
    void wrapRefusals();
    void sleeveGeometry_data();
    void sleeveGeometry();
    void turnedBoxesSaveAndOpen();
    void pictures();
};

void TestLayoutRack::stripGeometry_data()
{
    QTest::addColumn<TRec_PatchPanel>("rec");
    QTest::addColumn<QString>("typed");   // typed ports, one a line; empty: numbered
    QTest::newRow("24 ports in groups of 6, even pitch") << strip(24, 16, 6, 0, 0, 0) << QString();
    // Worked length: 48 x 13.5 = 648 mm of blocks, 48 / 8 = 6 groups with 5 gaps of 5 mm between
    // them, 7.25 mm lead and 3 mm tail, 683.25 mm in all.
    QTest::newRow("48 ports in groups of 8, gaps, lead and tail, 12 mm")
        << strip(48, 13.5, 8, 5, 7.25, 3, 1) << QString();
    QTest::newRow("the narrowest pitch, no groups, longest ends") << strip(12, 5, 0, 0, 50, 50) << QString();
    QTest::newRow("96 ports, groups of 12, 2 mm apart") << strip(96, 10, 12, 2, 0, 0) << QString();
    // 19 x 50 mm and two ends of 25 mm make exactly 1000 mm, the longest strip that is accepted,
    // so this row also measures the far end of the longest page.
    QTest::newRow("the widest pitch") << strip(19, 50, 0, 0, 25, 25) << QString();
    // Ten ports in groups of four make three groups, the last of two ports. Only the two gaps
    // between groups count: 190.5 + 2 x 3.5 + 2 = 199.5 mm.
    QTest::newRow("a last group cut short") << strip(10, 19.05, 4, 3.5, 1, 1) << QString();
    // With typed texts the number of ports comes from the lines of text, so Count may stay 0 here,
    // a value that is refused on a numbered strip.
    TRec_PatchPanel typed = strip(0, 20, 3, 4, 2, 2, 1);
    typed.Numbered = false;
    QTest::newRow("typed, two lines on 12 mm") << typed << QStringLiteral("SW1\tGE1\nSW1\tGE2\nSW2\tGE1\nUPLINK\nX\tY");
    QTest::newRow("numbered on 3.5 mm") << strip(12, 10, 6, 2, 1, 1, medium("3.5")) << QString();
    QTest::newRow("numbered on 36 mm") << strip(8, 25, 4, 0, 0, 0, medium("36")) << QString();
    // A row stores its own copy of the record, so changing the tape here leaves the 12 mm row
    // above as it was added.
    typed.Tape = std::uint8_t(medium("24"));
    QTest::newRow("typed, three lines on 24 mm") << typed << QStringLiteral("SW1\tGE1\tVLAN20\nSW1\tGE2\nUPLINK\nX\tY\tZ");
    typed.Tape = std::uint8_t(medium("18"));
    QTest::newRow("typed, two lines on 18 mm") << typed << QStringLiteral("SW1\tGE1\nSW1\tGE2");
}

// The expected places are worked out here from the record's numbers alone, not asked of the layout
// code, so that an error in the layout cannot hide by being in the expectation too.
// typedStripsLandOnTheirPlaces takes them from patchPanelBlockCentreMm instead.
void TestLayoutRack::stripGeometry()
{
    QFETCH(TRec_PatchPanel, rec);
    QFETCH(QString, typed);
    if (!typed.isEmpty())
        rec.PortTexts = typed;
    const auto refused = CheckPatchPanel(rec);
    QVERIFY2(!refused, qPrintable(refused ? refused->message : QString()));
    const QStringList texts = patchPanelPortTexts(rec);
    const int ports = int(texts.size());

    QTemporaryDir dir;
    const auto prepared = prepare([&](report::Report& r) { AddPatchPanelPages(r, rec); });
    QCOMPARE(prepared->pages.size(), std::size_t(1));
    const QString pdf = exported(dir, *prepared, QStringLiteral("strip"));
    QVERIFY(!pdf.isEmpty());

    // The length: lead, the blocks, the gaps between groups, the tail.
    const int groups = rec.Group > 0 ? (ports + rec.Group - 1) / rec.Group : 1;
    // There is one gap fewer than there are groups, and the group count is rounded up so that a
    // short last group counts in full. Without grouping there is one group and so no gap, whatever
    // GroupGap says.
    const double length = rec.Lead + ports * rec.Pitch + (groups - 1) * rec.GroupGap + rec.Tail;
    const QList<QSizeF> sizes = pdfPageSizes(pdf);
    QCOMPARE(sizes.size(), 1);
    QVERIFY2(std::abs(sizes[0].width() - length) < 0.01, qPrintable(QString::number(sizes[0].width())));
    QVERIFY(std::abs(sizes[0].height() - LabelLayout::tapeBand(rec.Tape).paperHeight) < 0.01);

    // Every port's text centred over its port.
    const QList<Word> words = pdfWords(pdf);
    int seen = 0;
    for (int i = 0; i < ports; ++i) {
        // Port i has i / Group whole groups before it, by integer division, and each brings one
        // gap. On the 48-port strip port index 8 opens the second group: 7.25 + 8.5 x 13.5 + 5 =
        // 127 mm.
        const double centre = rec.Lead + (i + 0.5) * rec.Pitch + (rec.Group > 0 ? i / rec.Group : 0) * rec.GroupGap;
        const QStringList lines = texts[i].split(u'\t');
        for (const QString& line : lines) {
            // The same text can stand on several ports, as SW1 does, so a word is matched by its
            // text and by lying within half a pitch of this port. The next check then holds it to
            // 0.05 mm.
            const auto w = std::find_if(words.begin(), words.end(), [&](const Word& w) {
                return w.text == line && std::abs(w.centreX() - centre) < rec.Pitch / 2;
            });
            QVERIFY2(w != words.end(), qPrintable(QStringLiteral("no word %1 over port %2").arg(line).arg(i + 1)));
            QVERIFY2(std::abs(w->centreX() - centre) <= 0.05,
                     qPrintable(QStringLiteral("port %1 at %2 mm, not %3").arg(i + 1).arg(w->centreX()).arg(centre)));
            // Whole inside its block: never over the neighbour's.
            QVERIFY(w->xMin >= centre - rec.Pitch / 2 && w->xMax <= centre + rec.Pitch / 2);
            ++seen;
        }
    }
    // Each expected line was found once, so equal totals mean that the PDF holds no further word,
    // such as a text drawn twice or one outside the ports.
    QCOMPARE(seen, int(words.size()));

    // The marks, on a row above the texts: a thin one between two blocks of a group, a
    // heavy one in the middle of each gap between groups.
    const double row = LabelLayout::tapeBand(rec.Tape).topMargin + 0.35;
    // At 600 dpi a pixel is 0.042 mm, and weighing grey edges places a mark more finely than that,
    // which the tolerances of 0.05 and 0.06 mm below rely on.
    const QList<Run> runs = darkRuns(pdf, 600, row);
    // One mark stands between each pair of neighbours and none at the strip's ends. This has to
    // hold before the loop, which indexes the runs by port.
    QCOMPARE(runs.size(), ports - 1);
    for (int i = 0; i + 1 < ports; ++i) {
        const bool groupEnd = rec.Group > 0 && (i + 1) % rec.Group == 0;
        // The right edge of block i, counting only the gaps before its own group. On the 48-port
        // strip the eighth block ends at 7.25 + 8 x 13.5 = 115.25 mm, and as it ends a group its
        // mark belongs half a gap further on, at 117.75 mm. With a gap of 0 the heavy mark sits on
        // the edge itself.
        const double blockEnd = rec.Lead + (i + 1) * rec.Pitch + (rec.Group > 0 ? i / rec.Group : 0) * rec.GroupGap;
        const double at = groupEnd ? blockEnd + rec.GroupGap / 2 : blockEnd;
        const double width = report::units::toMm(groupEnd ? LabelLayout::kPanelGroupMarkUnits : LabelLayout::kPanelSeparatorUnits);
        QVERIFY2(std::abs(runs[i].centre - at) <= 0.05,
                 qPrintable(QStringLiteral("mark %1 at %2 mm, not %3").arg(i + 1).arg(runs[i].centre).arg(at)));
        QVERIFY2(std::abs(runs[i].width - width) <= 0.06,
                 qPrintable(QStringLiteral("mark %1 %2 mm wide, not %3").arg(i + 1).arg(runs[i].width).arg(width)));
    }
}

// The rows mix short and long texts and long strips, because an error in centring can grow with
// the width of a text or with the distance along the strip. Count stays 0 throughout, as the typed
// lines decide the number of ports.
void TestLayoutRack::typedStripsLandOnTheirPlaces_data()
{
    QTest::addColumn<TRec_PatchPanel>("rec");
    QTest::addColumn<QString>("typed");
    QTest::newRow("a rack's uplinks at 19.05 mm") << strip(0, 19.05, 0, 0, 3.2, 0)
                                                  << QStringLiteral("UP1\nUP2\nSRV1\nSRV2\nFW\nRTR\nMGT\nSP");
    QTest::newRow("widths from one letter to the block's, 12 mm")
        << strip(0, 25, 0, 0, 2, 2, 1)
        << QStringLiteral("A\nWWWW\nGE0/1\nMGT\nP\nSRV-CORE\nii\nMMMMM\nFW2\n7\nBACKUP\nG");
    QTest::newRow("the longest first, then short ones") << strip(0, 50, 0, 0, 0, 0)
                                                        << QStringLiteral("SRV-CORE-SWITCH-01\nA\nB2\nC33\nD444\nE5555");
    // 24 blocks of 12.7 mm are 304.8 mm; three gaps of 4 mm and 1 mm at each end bring the strip
    // to 318.8 mm.
    QTest::newRow("narrow blocks in groups") << strip(0, 12.7, 6, 4, 1, 1)
                                             << QStringLiteral("P01\nP02\nP03\nP04\nP05\nP06\nP07\nP08\nP09\nP10\nP11\nP12\n"
                                                               "P13\nP14\nP15\nP16\nP17\nP18\nP19\nP20\nP21\nP22\nP23\nP24");
    QTest::newRow("two lines a block, 12 mm") << strip(0, 20, 0, 0, 0, 0, 1)
                                              << QStringLiteral("SW1\tGE1/0/1\nSW1\tGE1/0/2\nSW2\tTE1/1\nSW2\tTE1/2\n"
                                                                "CORE\tMGMT\nFW\tWAN1\nFW\tWAN2\nRTR\tLTE");
}

void TestLayoutRack::typedStripsLandOnTheirPlaces()
{
    // In the PDF every text lies where the preview puts it, however far along the strip:
    // pdftotext's word boxes centred over their ports, and the ink poppler draws where ours is.
    QFETCH(TRec_PatchPanel, rec);
    QFETCH(QString, typed);
    // The rows leave the record numbered, the default; the texts take effect only once numbering
    // is turned off, so this has to come before the check.
    rec.Numbered = false;
    rec.PortTexts = typed;
    const auto refused = CheckPatchPanel(rec);
    QVERIFY2(!refused, qPrintable(refused ? refused->message : QString()));
    const QStringList texts = patchPanelPortTexts(rec);
    QTemporaryDir dir;
    const auto prepared = prepare([&](report::Report& r) { AddPatchPanelPages(r, rec); });
    const QString pdf = exported(dir, *prepared, QStringLiteral("strip"));
    QVERIFY(!pdf.isEmpty());

    // Five times tighter than the 0.05 mm of stripGeometry, and used both for the word boxes and
    // for the ink.
    constexpr double kWithin = 0.01;
    const QList<Word> words = pdfWords(pdf);
    int seen = 0;
    for (int i = 0; i < int(texts.size()); ++i) {
        const double centre = patchPanelBlockCentreMm(rec, i);
        for (const QString& line : texts[i].split(u'\t')) {
            const auto w = std::find_if(words.begin(), words.end(), [&](const Word& w) {
                return w.text == line && std::abs(w.centreX() - centre) < rec.Pitch / 2;
            });
            QVERIFY2(w != words.end(), qPrintable(QStringLiteral("no word %1 over port %2").arg(line).arg(i + 1)));
            QVERIFY2(std::abs(w->centreX() - centre) <= kWithin,
                     qPrintable(QStringLiteral("%1 over port %2 is %3 mm off its centre")
                                    .arg(line).arg(i + 1).arg(w->centreX() - centre, 0, 'f', 4)));
            ++seen;
        }
    }
    QCOMPARE(seen, int(words.size()));

    // The ink of each block, clear of the marks between blocks, as poppler draws the PDF and
    // as our renderer draws the page: on a band through the middle of each line of text, so
    // finely that a glyph's snap to a pixel stays small.
    constexpr int kDpi = 4800;
    // About 0.0053 mm to a pixel, so a shift of one whole pixel still stays within the 0.01 mm
    // allowed.
    const double pxMm = 25.4 / kDpi;
    // The distinct heights at which words are centred. Exact comparison is enough, since words on
    // one line come from the same printed coordinates and so give equal numbers; a strip with two
    // lines a block gives a row for each.
    QList<double> rows;
    for (const Word& w : words)
        if (!rows.contains(w.centreY()))
            rows << w.centreY();
    for (const double row : rows) {
        // In pieces: cairo draws no surface wider than 32767 pixels.
        const int width = int(prepared->pages[0].paperWidth.value() / pxMm);
        // The pieces are taken from left to right and appended, so that an index in these lists is
        // a pixel column of the whole page, which is what inkCentre expects.
        QList<double> drawnInk, ourInk;
        // The first strip is 8 x 19.05 + 3.2 = 155.6 mm long, which is 29404 pixels: one piece of
        // 16000 and a last one of 13404, cut short so that it does not run past the page.
        for (int x = 0; x < width; x += 16000) {
            // The band reaches 0.3 mm above and below the middle of the line and is 113 pixels
            // high. Both renderers get the same rectangle at the same resolution, so their columns
            // can be compared one to one.
            const QRect piece(x, int((row - 0.3) / pxMm), std::min(16000, width - x), int(0.6 / pxMm));
            const QImage drawn = popplerRegion(pdf, kDpi, piece);
            const QImage ours = report::renderPageRegion(prepared->pages[0], kDpi, piece);
            QVERIFY(!drawn.isNull() && !ours.isNull());
            drawnInk << inkColumns(drawn);
            ourInk << inkColumns(ours);
        }
        for (int i = 0; i < int(texts.size()); ++i) {
            // Taking 0.3 mm off each side leaves the marks on the block's edges out of the sum;
            // their ink would pull both centres towards them and hide a shift of the text. A 19.05
            // mm block is measured over 18.45 mm.
            const double from = patchPanelBlockCentreMm(rec, i) - rec.Pitch / 2 + 0.3;
            const double to = patchPanelBlockCentreMm(rec, i) + rec.Pitch / 2 - 0.3;
            const double off = inkCentre(drawnInk, kDpi, from, to) - inkCentre(ourInk, kDpi, from, to);
            QVERIFY2(std::abs(off) <= kWithin, qPrintable(QStringLiteral("the ink of port %1 (%2) is %3 mm off")
                                                              .arg(i + 1).arg(texts[i]).arg(off, 0, 'f', 4)));
        }
    }
}

// Rows come in pairs around a limit where they can: the last value accepted, then the first one
// refused. An accepted row gives 0 as its field, which the test does not look at.
void TestLayoutRack::stripRefusals_data()
{
    QTest::addColumn<TRec_PatchPanel>("rec");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("message");   // empty: accepted
    const auto f = [](TPanelField x) { return int(x); };
    // 50 x 20 mm is 1000 mm, so the limit itself is allowed. The next row adds half a millimetre
    // of tail and is refused, and the blame goes to Count although the tail tipped it over.
    QTest::newRow("1 m exactly") << strip(50, 20, 0, 0, 0, 0) << 0 << QString();
    QTest::newRow("over 1 m") << strip(50, 20, 0, 0, 0, 0.5) << f(TPanelField::Count)
                              << "The strip would be 1000.5 mm long, longer than the 1 m the tape printers take";
    // The blocks alone take 960 mm and would pass; 96 / 6 = 16 groups bring 15 gaps of 3 mm, which
    // makes 1005 mm.
    QTest::newRow("over 1 m by the gaps") << strip(96, 10, 6, 3, 0, 0) << f(TPanelField::Count)
                                          << "The strip would be 1005 mm long, longer than the 1 m the tape printers take";
    QTest::newRow("no ports") << strip(0, 16, 6, 0, 0, 0) << f(TPanelField::Count) << "Count must be from 1 to 96";
    QTest::newRow("97 ports") << strip(97, 5, 0, 0, 0, 0) << f(TPanelField::Count) << "Count must be from 1 to 96";
    QTest::newRow("pitch 5") << strip(4, 5, 0, 0, 0, 0) << 0 << QString();
    QTest::newRow("pitch under 5") << strip(4, 4.99, 0, 0, 0, 0) << f(TPanelField::Pitch) << "Pitch must be from 5 to 50 mm";
    QTest::newRow("pitch over 50") << strip(4, 50.01, 0, 0, 0, 0) << f(TPanelField::Pitch) << "Pitch must be from 5 to 50 mm";
    // A group may be larger than the number of ports: only its own range of 0 to 48 is checked,
    // and the four ports then form a single group.
    QTest::newRow("group 48") << strip(4, 10, 48, 0, 0, 0) << 0 << QString();
    QTest::newRow("group 49") << strip(4, 10, 49, 0, 0, 0) << f(TPanelField::Group) << "Group must be from 0 (none) to 48 ports";
    QTest::newRow("negative gap") << strip(4, 10, 2, -1, 0, 0) << f(TPanelField::GroupGap) << "Group gap must be from 0 to 50 mm";
    QTest::newRow("lead 50") << strip(4, 10, 0, 0, 50, 50) << 0 << QString();
    QTest::newRow("lead over 50") << strip(4, 10, 0, 0, 50.01, 0) << f(TPanelField::Lead) << "Lead must be from 0 to 50 mm";
    QTest::newRow("tail under 0") << strip(4, 10, 0, 0, 0, -0.01) << f(TPanelField::Tail) << "Tail must be from 0 to 50 mm";
    // On a numbered strip the texts grow out of First, so that field is blamed for a text that
    // does not fit, whereas the typed rows below blame Ports.
    TRec_PatchPanel wide = strip(12, 5, 0, 0, 0, 0);
    wide.First = QStringLiteral("PORT-01");
    QTest::newRow("too wide even small") << wide << f(TPanelField::First)
                                         << "Port 1 (PORT-01) is too wide for its 5 mm block even at 6 points";
    TRec_PatchPanel typed = strip(0, 12, 0, 0, 0, 0);
    typed.Numbered = false;
    // Only the third port has two lines, so the message must name that port. It shows the tab
    // between the lines as a space.
    typed.PortTexts = QStringLiteral("A1\nA2\nA3\tB3");
    QTest::newRow("two lines on 9 mm") << typed << f(TPanelField::Ports)
                                       << "Port 3 (A3 B3) has two lines, which 9 mm tape does not take";
    typed.Tape = 1;
    QTest::newRow("two lines on 12 mm") << typed << 0 << QString();
    typed.PortTexts = QStringLiteral("A1\nA2\tB2\tC2");
    QTest::newRow("three lines") << typed << f(TPanelField::Ports) << "Port 2 (A2 B2 C2) has more than two lines";
    // A copy, so that the rows on other media leave the typed record on its 12 mm tape for the
    // rows that follow.
    TRec_PatchPanel other = typed;
    other.PortTexts = QStringLiteral("A1\tB1");
    other.Tape = std::uint8_t(medium("6"));
    QTest::newRow("two lines on 6 mm") << other << f(TPanelField::Ports) << "Port 1 (A1 B1) has two lines, which 6 mm tape does not take";
    other.PortTexts = QStringLiteral("A1\tB1\tC1\nA2");
    other.Tape = std::uint8_t(medium("18"));
    QTest::newRow("three lines on 18 mm") << other << 0 << QString();
    other.PortTexts = QStringLiteral("A1\nA2\tB2\tC2\tD2");
    other.Tape = std::uint8_t(medium("24"));
    QTest::newRow("four lines on 24 mm") << other << f(TPanelField::Ports) << "Port 2 (A2 B2 C2 D2) has more than three lines";
    typed.PortTexts = QStringLiteral("A1\nTHE LONGEST NAME OF ALL\nA3");
    QTest::newRow("typed too wide") << typed << f(TPanelField::Ports)
                                    << "Port 2 (THE LONGEST NAME OF ALL) is too wide for its 12 mm block even at 6 points";
    typed.PortTexts.clear();
    QTest::newRow("no typed ports") << typed << f(TPanelField::Ports) << "Port Texts needs at least one port";
    // One record serves two rows: Step goes back to 1 before First loses its number, so that each
    // row has a single thing wrong with it.
    TRec_PatchPanel step = strip(3, 10, 0, 0, 0, 0);
    step.Step = 0;
    QTest::newRow("step 0") << step << f(TPanelField::Step) << "Step must not be 0";
    step.Step = 1;
    step.First = QStringLiteral("PORT");
    QTest::newRow("no number") << step << f(TPanelField::First) << "First Text must end in a number";
}

// An empty message marks a row that has to be accepted. Such a record is also laid out, which ties
// the two together: what the check lets through must not then break the limits of a label.
void TestLayoutRack::stripRefusals()
{
    QFETCH(TRec_PatchPanel, rec);
    QFETCH(int, field);
    QFETCH(QString, message);
    const auto failed = CheckPatchPanel(rec);
    if (message.isEmpty()) {
        QVERIFY2(!failed, qPrintable(failed ? failed->message : QString()));
        // What is accepted lays out within a label's limits.
        const auto prepared = prepare([&](report::Report& r) { AddPatchPanelPages(r, rec); });
        QVERIFY(report::preparedLimitProblem(*prepared).isEmpty());
        return;
    }
    // QVERIFY leaves the function when it fails, so the result can be read in the lines below.
    QVERIFY(failed);
    QCOMPARE(failed->message, message);
    QCOMPARE(int(failed->field), field);
}

void TestLayoutRack::wrapGeometry_data()
{
    QTest::addColumn<double>("diameter");
    QTest::addColumn<double>("overlap");
    QTest::addColumn<int>("tape");
    QTest::addColumn<QString>("text");
    QTest::newRow("thinnest cable") << 2.0 << 0.0 << 0 << QStringLiteral("A1");
    QTest::newRow("6 mm, 5 mm overlap") << 6.0 << 5.0 << 0 << QStringLiteral("2A4S1");
    QTest::newRow("two lines on 12 mm") << 8.5 << 10.0 << 1 << QStringLiteral("FIBRE\tC201");
    QTest::newRow("thickest cable, longest overlap") << 40.0 << 20.0 << 1 << QStringLiteral("MAINS-7");
    QTest::newRow("a long text, small") << 12.0 << 3.0 << 1 << QStringLiteral("C201P3");
    QTest::newRow("a port name in two lines on 24 mm") << 10.0 << 5.0 << medium("24") << QStringLiteral("SRV-RACK12\tPORT-48");
    QTest::newRow("three lines on 36 mm") << 14.0 << 5.0 << medium("36") << QStringLiteral("ODF-03\tTRAY4\tFIBRE12");
    QTest::newRow("short on 6 mm") << 6.0 << 5.0 << medium("6") << QStringLiteral("A7");
}

// The expected number of copies comes from cableWrapFit, the expected spacing from the
// circumference. What the PDF shows is compared with both, so the layout has to draw as many
// copies as the fit promises and share the round equally among them.
void TestLayoutRack::wrapGeometry()
{
    QFETCH(double, diameter);
    QFETCH(double, overlap);
    QFETCH(int, tape);
    QFETCH(QString, text);
    TRec_CableWrap rec;
    rec.Texts = text;
    rec.Diameter = diameter;
    rec.Overlap = overlap;
    rec.Tape = std::uint8_t(tape);
    const auto refused = CheckCableWrap(rec);
    QVERIFY2(!refused, qPrintable(refused ? refused->message : QString()));
    const LabelLayout::TWrapFit fit = LabelLayout::cableWrapFit(text, diameter, rec.Tape);
    QVERIFY(fit.copies >= 2);

    QTemporaryDir dir;
    const auto prepared = prepare([&](report::Report& r) { AddCableWrapPages(r, rec); });
    const QString pdf = exported(dir, *prepared, QStringLiteral("wrap"));
    const QList<QSizeF> sizes = pdfPageSizes(pdf);
    QCOMPARE(sizes.size(), 1);
    // The page is one turn round the cable and the overlap. For a 6 mm cable with 5 mm overlap
    // that is 18.85 + 5 = 23.85 mm.
    const double round = std::numbers::pi * diameter;
    QVERIFY2(std::abs(sizes[0].width() - (round + overlap)) < 0.01, qPrintable(QString::number(sizes[0].width())));

    // Each copy whole, across the tape, on the part that goes round; evenly spaced.
    const QStringList lines = text.split(u'\t');
    const QList<Word> words = pdfWords(pdf);
    // Every copy carries each line once, so two lines give twice as many words as there are
    // copies.
    QCOMPARE(int(words.size()), fit.copies * int(lines.size()));
    QList<double> centres;
    for (const Word& w : words) {
        QVERIFY2(lines.contains(w.text), qPrintable(w.text));
        QVERIFY(w.yMax - w.yMin > w.xMax - w.xMin);   // turned: longer across than along
        // Held to the circumference and not to the page's width: a word reaching into the overlap
        // would be on the page but not on the part that goes round.
        QVERIFY(w.xMin >= 0 && w.xMax <= round);
        QVERIFY(w.yMin >= 0 && w.yMax <= sizes[0].height());
        // Turned lines lie side by side along the tape, so the two lines of one copy have
        // different centres. Only the first line is followed; mixing them would spoil the spacing
        // measured below.
        if (w.text == lines.front())
            centres << w.centreX();
    }
    // The distances are taken between neighbours, so the centres must be in order along the tape;
    // the order in which pdftotext lists words is not relied on.
    std::sort(centres.begin(), centres.end());
    QCOMPARE(int(centres.size()), fit.copies);
    // Equal shares of the round also make the step from the last copy to the first, across the
    // closing edge, the same as all the others.
    const double share = round / fit.copies;
    for (int k = 1; k < centres.size(); ++k)
        QVERIFY2(std::abs(centres[k] - centres[k - 1] - share) <= 0.05,
                 qPrintable(QStringLiteral("copy %1 %2 mm after the one before, not %3")
                                .arg(k + 1).arg(centres[k] - centres[k - 1]).arg(share)));
}

void TestLayoutRack::wrapRefusals_data()
{
    QTest::addColumn<TRec_CableWrap>("rec");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("message");
    const auto wrap = [](const QString& texts, double d, double o, int tape = 0) {
        TRec_CableWrap r;
        r.Texts = texts;
        r.Diameter = d;
        r.Overlap = o;
        r.Tape = std::uint8_t(tape);
        return r;
    };
    const auto f = [](TWrapField x) { return int(x); };
    // The newline at the end does not count as a further, empty wrap, while an empty line between
    // two texts is refused, as the row after next shows.
    QTest::newRow("two wraps") << wrap("A1\nA2\n", 6, 5) << 0 << QString();
    QTest::newRow("no text") << wrap("", 6, 5) << f(TWrapField::Texts) << "Texts needs a value";
    QTest::newRow("an empty line") << wrap("A1\n\nA3", 6, 5) << f(TWrapField::Texts) << "Line 2 is empty; a wrap needs a text";
    QTest::newRow("diameter 2") << wrap("A", 2, 0) << 0 << QString();
    QTest::newRow("diameter under 2") << wrap("A", 1.99, 0) << f(TWrapField::Diameter) << "Cable diameter must be from 2 to 40 mm";
    QTest::newRow("diameter over 40") << wrap("A", 40.01, 0) << f(TWrapField::Diameter) << "Cable diameter must be from 2 to 40 mm";
    QTest::newRow("overlap 20") << wrap("A", 10, 20) << 0 << QString();
    QTest::newRow("overlap over 20") << wrap("A", 10, 20.01) << f(TWrapField::Overlap) << "Overlap must be from 0 to 20 mm";
    QTest::newRow("too long across") << wrap("A1\nABCDEFG", 10, 5) << f(TWrapField::Texts)
                                     << "Line 2 (ABCDEFG) is too long to go across 9 mm tape even at 6 points";
    QTest::newRow("12 mm takes it") << wrap("A1\nABCDEF", 10, 5, 1) << 0 << QString();
    QTest::newRow("too long across 12 mm") << wrap("ABCDEFGHIJ", 10, 5, 1) << f(TWrapField::Texts)
                                           << "Line 1 (ABCDEFGHIJ) is too long to go across 12 mm tape even at 6 points";
    QTest::newRow("three lines") << wrap("A\tB\tC", 10, 5, 1) << f(TWrapField::Texts) << "Line 1 (A B C) has more than two lines";
    // A 2 mm cable is 6.28 mm round, which leaves 3.14 mm for each of two copies, too little for
    // two lines side by side. The text itself would go across the tape, so the diameter is blamed.
    QTest::newRow("two lines not twice round") << wrap("ABC\tDEF", 2, 5, 1) << f(TWrapField::Diameter)
                                               << "Line 1 (ABC DEF) does not fit twice round a 2 mm cable even at 6 points";
    QTest::newRow("24 mm takes a long text") << wrap("ABCDEFGHIJ", 10, 5, medium("24")) << 0 << QString();
    QTest::newRow("three lines on 24 mm") << wrap("A\tB\tC", 12, 5, medium("24")) << 0 << QString();
    QTest::newRow("four lines on 24 mm") << wrap("A\tB\tC\tD", 12, 5, medium("24")) << f(TWrapField::Texts)
                                         << "Line 1 (A B C D) has more than three lines";
    QTest::newRow("too long across 3.5 mm") << wrap("ABC", 10, 5, medium("3.5")) << f(TWrapField::Texts)
                                            << "Line 1 (ABC) is too long to go across 3.5 mm tape even at 6 points";
    // On a tube the cable has to lie within the diameters the tube shrinks onto. The message names
    // both the range that is needed and that of the loaded tube, and Tape is blamed, since
    // changing the tube is the way out.
    QTest::newRow("a tube too thin for the cable") << wrap("C01", 6, 5, medium("hse-5.8")) << f(TWrapField::Tape)
        << "A 6 mm cable needs a tube for 3.6 to 7.0 mm; the loaded 5.8 mm tube shrinks onto 1.7 to 3.2 mm";
    QTest::newRow("a tube too wide for the cable") << wrap("C01", 3, 5, medium("hse-17.7")) << f(TWrapField::Tape)
        << "A 3 mm cable needs a tube for 1.7 to 3.2 mm; the loaded 17.7 mm tube shrinks onto 5.5 to 11.0 mm";
    // The upper end of the range belongs to it: 3.2 mm is accepted on a tube for 1.7 to 3.2 mm.
    QTest::newRow("a tube at the end of its range") << wrap("C01", 3.2, 5, medium("hse-5.8")) << 0 << QString();
    QTest::newRow("no tube for the cable") << wrap("C01", 30, 5, medium("hse-23.6")) << f(TWrapField::Tape)
        << "No tube the printers take shrinks onto a 30 mm cable (they shrink onto 1.7 to 15.0 mm); "
           "the loaded 23.6 mm tube shrinks onto 7.4 to 15.0 mm";
    // The same 30 mm cable that is refused on the tube above is accepted here, because a medium
    // without listed diameters gives nothing to check it against.
    QTest::newRow("a 3:1 tube, no diameters listed") << wrap("C01", 30, 5, medium("hse3-21")) << 0 << QString();
    QTest::newRow("two lines on the narrowest tube") << wrap("C01\tA", 2.5, 5, medium("hse-5.8")) << f(TWrapField::Texts)
        << "Line 1 (C01 A) has more lines than go across 5.8 mm heat-shrink 2:1 tube even at 6 points";
    // Here the expected text is only a part of the message. wrapRefusals recognises such a row by
    // its first word, so a message meant to match in full must not begin with "longer".
    QTest::newRow("a sleeve longer than a tube label") << wrap(QString(60, u'W'), 10, 5, medium("hse-23.6"))
                                                       << f(TWrapField::Texts) << QString("longer than the 500 mm");
}

void TestLayoutRack::wrapRefusals()
{
    QFETCH(TRec_CableWrap, rec);
    QFETCH(int, field);
    QFETCH(QString, message);
    const auto failed = CheckCableWrap(rec);
    if (message.isEmpty()) {
        QVERIFY2(!failed, qPrintable(failed ? failed->message : QString()));
        // What is accepted lays out within a label's limits.
        const auto prepared = prepare([&](report::Report& r) { AddCableWrapPages(r, rec); });
        QVERIFY(report::preparedLimitProblem(*prepared).isEmpty());
        return;
    }
    QVERIFY(failed);
    // A sentence whose length is measured is known by its end.
    if (message.startsWith(u"longer"))
        QVERIFY2(failed->message.contains(message), qPrintable(failed->message));
    else
        QCOMPARE(failed->message, message);
    QCOMPARE(int(failed->field), field);
}

// On a tube a wrap is a sleeve: the text along the tube, centred on it, the sleeve as long as
// the text and its ends.
void TestLayoutRack::sleeveGeometry_data()
{
    QTest::addColumn<int>("tape");
    QTest::addColumn<double>("diameter");
    QTest::addColumn<QString>("text");
    QTest::newRow("5.8 mm tube") << medium("hse-5.8") << 2.5 << QStringLiteral("C0124");
    QTest::newRow("two lines on 11.7 mm tube") << medium("hse-11.7") << 6.0 << QStringLiteral("SRV1\tGE2");
    QTest::newRow("three lines on 23.6 mm tube") << medium("hse-23.6") << 12.0 << QStringLiteral("RACK4\tSRV1\tGE2");
    QTest::newRow("3:1 tube") << medium("hse3-9") << 4.0 << QStringLiteral("MAINS-7");
}

void TestLayoutRack::sleeveGeometry()
{
    QFETCH(int, tape);
    QFETCH(double, diameter);
    QFETCH(QString, text);
    TRec_CableWrap rec;
    // Two equal lines ask for two sleeves, each on a page of its own, which shows that every line
    // of Texts gets the same treatment.
    rec.Texts = text + u'\n' + text;
    rec.Diameter = diameter;
    rec.Tape = std::uint8_t(tape);
    const auto refused = CheckCableWrap(rec);
    QVERIFY2(!refused, qPrintable(refused ? refused->message : QString()));
    const report::Medium& tube = LabelLayout::choiceTape(rec.Tape);
    // The rest holds for tubes only; on flat tape the same record would give a wrap with turned
    // copies.
    QVERIFY(tube.tube());

    QTemporaryDir dir;
    const auto prepared = prepare([&](report::Report& r) { AddCableWrapPages(r, rec); });
    const QString pdf = exported(dir, *prepared, QStringLiteral("sleeve"));
    const QList<QSizeF> sizes = pdfPageSizes(pdf);
    QCOMPARE(sizes.size(), 2);
    const LabelLayout::TSleeveFit fit = LabelLayout::cableSleeveFit(text, tube);
    QVERIFY(fit.fontSize >= LabelLayout::kMinTapeFontSize);
    // The text is measured at the size the fit chose and converted from layout units to
    // millimetres. The sleeve has to be 4 mm longer than that, and the loop below also holds it to
    // the medium's shortest label.
    const double textMm = LabelLayout::textWidthUnits(LabelLayout::tabbedText(text), fit.fontSize, 1) / report::units::kUnitsPerMm;
    for (const QSizeF& size : sizes) {
        QVERIFY2(std::abs(size.height() - tube.paperHeight.value()) < 0.01, qPrintable(QString::number(size.height())));
        QVERIFY2(std::abs(size.width() - (textMm + 4)) < 0.01, qPrintable(QString::number(size.width())));
        QVERIFY(size.width() >= report::minLabelLength(tube).value());
    }
    // Every line once a sleeve, along the tube and inside the band.
    const QStringList lines = text.split(u'\t');
    const QList<Word> words = pdfWords(pdf);
    // The printable band is centred across the tube, so half of what it leaves over lies on each
    // side.
    const double margin = (tube.paperHeight.value() - tube.printable.value()) / 2;
    // pdfWords joins the words of both pages, hence the factor of two.
    QCOMPARE(int(words.size()), 2 * int(lines.size()));
    for (const Word& w : words) {
        QVERIFY2(lines.contains(w.text), qPrintable(w.text));
        // A single letter can be taller than it is wide even when it is not turned, so only longer
        // words tell the direction.
        QVERIFY(w.xMax - w.xMin > w.yMax - w.yMin || w.text.size() == 1);   // along, not turned
        // The 0.3 mm leeway is there because pdftotext makes its boxes from the font's ascent and
        // descent, which can reach beyond the ink.
        QVERIFY2(w.yMin >= margin - 0.3 && w.yMax <= tube.paperHeight.value() - margin + 0.3,
                 qPrintable(QStringLiteral("%1 from %2 to %3 mm").arg(w.text).arg(w.yMin).arg(w.yMax)));
    }
}

void TestLayoutRack::turnedBoxesSaveAndOpen()
{
    TRec_CableWrap rec;
    // Two wraps give two pages, the second with two lines. Drawing and searching are tested on
    // that second page, where both the turn and the order of the lines matter.
    rec.Texts = QStringLiteral("A1\nB2\tC3");
    rec.Tape = 1;
    const auto prepared = prepare([&](report::Report& r) { AddCableWrapPages(r, rec); });
    QVERIFY(report::preparedLimitProblem(*prepared).isEmpty());
    const QByteArray bytes = report::serializePrepared(*prepared);
    QVERIFY(bytes.contains("\"rotation\":90"));
    const report::PreparedFileResult opened = report::parsePrepared(bytes, QStringLiteral("wraps.tgp"));
    QVERIFY2(opened.ok(), qPrintable(opened.message));
    QCOMPARE(opened.report->pages.size(), prepared->pages.size());
    for (std::size_t p = 0; p < prepared->pages.size(); ++p)
        for (std::size_t b = 0; b < prepared->pages[p].boxes.size(); ++b) {
            QCOMPARE(opened.report->pages[p].boxes[b].box.Rotation, 90);
            QCOMPARE(opened.report->pages[p].boxes[b].lines, prepared->pages[p].boxes[b].lines);
        }
    // Writing the opened report again must give the same bytes, so a field that is lost or altered
    // in reading shows here even if no other check looks at it.
    QCOMPARE(report::serializePrepared(*opened.report), bytes);
    // Drawn the same from the file as from the run.
    QCOMPARE(report::renderPage(opened.report->pages[1], 300), report::renderPage(prepared->pages[1], 300));

    // Found text is marked where it is drawn: across the tape, inside its copy's box, over
    // the ink.
    const report::TextHit hit = report::findText(*prepared, QStringLiteral("C3"), {});
    // C3 is the second line of the second wrap, so the hit has to carry the right page, box and
    // line. Its page and box numbers are used as indices below, which is why it must be valid
    // first.
    QVERIFY(hit.valid());
    const report::PreparedPage page = prepared->pages[std::size_t(hit.page)];
    const std::vector<QRectF> rects = report::hitRects(page, hit);
    QCOMPARE(rects.size(), std::size_t(1));
    const QRectF box = report::boxRectOnPage(page, page.boxes[std::size_t(hit.box)]);
    // Text that runs across the tape gives a mark that is higher than it is wide; a mark computed
    // as if the box were not turned would lie flat.
    QVERIFY(rects[0].height() > rects[0].width());
    QVERIFY2(box.contains(rects[0]), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(rects[0].x()).arg(rects[0].y())
                                                     .arg(rects[0].width()).arg(rects[0].height())));
    // Page rectangles are in units of 1/96 inch, so at 600 dpi each is 6.25 pixels. Rounding the
    // cut outwards to whole pixels keeps the ink on its edge.
    const double dpi = 600, scale = dpi / 96;
    const QImage image = report::renderPage(page, dpi);
    const QRect ink = inkBounds(image.copy(QRectF(rects[0].topLeft() * scale, rects[0].size() * scale).toAlignedRect()));
    QVERIFY(!ink.isEmpty());

    // Only a quarter turn is known.
    QByteArray turned = bytes;
    // The change is made on a copy and in every box of the file. The data stays well formed and
    // only the angle is wrong, so it must be the reader's check of the angle that calls the file
    // damaged.
    turned.replace("\"rotation\":90", "\"rotation\":45");
    QCOMPARE(report::parsePrepared(turned, QStringLiteral("w.tgp")).problem, report::PreparedFileResult::Problem::Damaged);
    // A strip's boxes are not turned, and its file carries no such key.
    const auto strip = prepare([](report::Report& r) { AddPatchPanelPages(r, TRec_PatchPanel{}); });
    QVERIFY(!report::serializePrepared(*strip).contains("rotation"));
}

void TestLayoutRack::pictures()
{
    // To look at: a strip in groups with gaps and a wrap of two lines.
    TRec_PatchPanel panel = strip(16, 12, 4, 4, 3, 3, 0);
    const auto s = prepare([&](report::Report& r) { AddPatchPanelPages(r, panel); });
    QVERIFY(!savePagePng(s->pages[0], 600, QStringLiteral("layout_rack"), QStringLiteral("strip")).isEmpty());
    TRec_CableWrap wrap;
    wrap.Texts = QStringLiteral("FIBRE\tC201");
    wrap.Diameter = 10;
    wrap.Tape = 1;
    const auto w = prepare([&](report::Report& r) { AddCableWrapPages(r, wrap); });
    const QImage image = report::renderPage(w->pages[0], 600);
    // The ink of every copy lies on the round, none on the overlap.
    const double round = std::numbers::pi * wrap.Diameter;
    const QRect ink = inkBounds(image);
    // For a 10 mm cable the round is 31.4 mm, or 742 pixels at 600 dpi, and the last inked column
    // has to lie before it. The overlap is left at the record's default and begins there.
    QVERIFY(ink.right() * 25.4 / 600 < round);
    QVERIFY(!savePagePng(w->pages[0], 600, QStringLiteral("layout_rack"), QStringLiteral("wrap")).isEmpty());
}

// Starts a QCoreApplication, so the tests need no display. The class is defined in a source file
// and not in a header, so the moc output has to be included after it, or the slots would have no
// meta-object code to be found by.
QTEST_GUILESS_MAIN(TestLayoutRack)
#include "test_layout_rack.moc"
