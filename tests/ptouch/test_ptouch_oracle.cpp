// The direct path's dots against a raster no one here wrote: printer-driver-ptouch's, made
// by cupsfilter from the job the CUPS path sends for the same label on a queue of that driver
// (its document and options, the driver's page size among them). The driver centres a page
// narrower than the head on it and does not clip, so the ink is compared on the printable
// pins after the best small shift, and the lengths to the driver's rounding.
#include "CupsPrinters.h"
#include "Media.h"
#include "PrintRun.h"
#include "PrintPdf.h"
#include "PtouchRaster.h"
#include "PtouchStream.h"
#include "SimpleLabelPages.h"
#include "TapeMedia.h"
#include "Units.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using namespace printing::ptouch;

namespace {

struct Match {
    double score = 0;   // shared ink over all ink on the band
    int lineShift = 0;
    int pinShift = 0;
};

// How well the driver's page covers ours, over our band, at the best shift within a few pins
// of `pinShift`.
Match bestMatch(const ptstream::Page& ours, const ptstream::Page& theirs, const TapeBand& band, bool flipLines, bool flipPins,
                int pinShift)
{
    Match best;
    for (int dl = -4; dl <= 4; ++dl) {
        for (int dp = pinShift - 3; dp <= pinShift + 3; ++dp) {
            int both = 0, any = 0;
            for (int line = 0; line < ours.lines(); ++line) {
                for (int pin = band.firstPin; pin < band.firstPin + band.pins; ++pin) {
                    const int l = flipLines ? ours.lines() - 1 - line : line;
                    const int p = flipPins ? 2 * band.firstPin + band.pins - 1 - pin : pin;
                    const bool a = ours.dot(l, p);
                    const bool b = theirs.dot(line + dl, pin + dp);
                    both += a && b;
                    any += a || b;
                }
            }
            const double score = any ? double(both) / any : 0;
            if (score > best.score)
                best = {score, dl, dp};
        }
    }
    return best;
}

} // namespace

class TestPtouchOracle : public QObject {
    Q_OBJECT

private slots:
    void sameInkAsTheDriver_data();
    void sameInkOnEveryWidth_data();
    void sameInkOnEveryWidth();
    void sameInkAsTheDriver();
};

void TestPtouchOracle::sameInkAsTheDriver_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("twelve");
    QTest::newRow("12 mm") << "FDF 01-02 / Port 17" << true;
    QTest::newRow("9 mm") << "Rack B7 L" << false;
    QTest::newRow("12 mm, short") << "E" << true;
}

struct Oracle {
    ptstream::Stream stream;
    QStringList options;   // the job's options as the driver got them
};

namespace {

// The CUPS path's job for the label on a queue of the driver for `model` ("PT-P700"), through
// that driver.
Oracle driverRaster(const report::PreparedReport& prepared, const QString& model)
{
    Oracle none;
    none.stream.error = QStringLiteral("not made");
    const QString driver = QStringLiteral("/usr/lib/cups/driver/ptouch");
    if (!QFile::exists(driver)) {
        none.stream.error = QStringLiteral("printer-driver-ptouch is not installed (scripts/packages.d/test-printing.txt)");
        return none;
    }
    QTemporaryDir dir;
    QProcess cat;
    cat.start(driver, {QStringLiteral("cat"), QStringLiteral("ptouch:0/ppd/ptouch-driver/Brother-%1-ptouch-pt.ppd").arg(model)});
    cat.waitForFinished(20000);
    const QByteArray ppd = cat.readAllStandardOutput();
    if (!ppd.contains(model.toLatin1())) {
        none.stream.error = QString::fromLatin1(ppd.left(200));
        return none;
    }
    QFile ppdFile(dir.filePath(QStringLiteral("driver.ppd")));
    if (!ppdFile.open(QIODevice::WriteOnly))
        return none;
    ppdFile.write(ppd);
    ppdFile.close();
    // A local queue of the driver takes each page's own size in one job.
    printing::PrinterInfo queue;
    queue.name = model;
    queue.sizePerPageInOneJob = true;
    if (!printing::cups::readDriverFile(ppdFile.fileName(), queue)) {
        none.stream.error = QStringLiteral("libcups cannot read the driver file of the ") + model;
        return none;
    }
    printing::PrintSettings settings;
    settings.pages = {0};
    QString error;
    const std::vector<printing::JobDocument> docs = printing::buildJobs(prepared, queue, settings, &error);
    if (docs.size() != 1) {
        none.stream.error = error;
        return none;
    }
    QFile pdfFile(dir.filePath(QStringLiteral("label.pdf")));
    if (!pdfFile.open(QIODevice::WriteOnly))
        return none;
    pdfFile.write(docs[0].data);
    pdfFile.close();
    QStringList args{QStringLiteral("-p"), ppdFile.fileName(), QStringLiteral("-m"), QStringLiteral("printer/foo"), QStringLiteral("-e"),
                     QStringLiteral("-i"), QString::fromLatin1(docs[0].format)};
    Oracle out;
    for (const auto& [key, value] : docs[0].options) {
        out.options << QString::fromLatin1(key + '=' + value);
        args << QStringLiteral("-o") << out.options.back();
    }
    QProcess filter;
    filter.setWorkingDirectory(dir.path());
    filter.start(QStringLiteral("cupsfilter"), args << pdfFile.fileName());
    filter.waitForFinished(60000);
    const QByteArray theirsData = filter.readAllStandardOutput();
    if (theirsData.isEmpty()) {
        none.stream.error = QString::fromLocal8Bit(filter.readAllStandardError().right(2000));
        return none;
    }
    out.stream = ptstream::decode(theirsData);
    return out;
}

// Our raster of the same label against the driver's: as long, told the printer as the same
// width, the same ink on our band, and worse turned or mirrored, so that a likeness of shapes
// does not pass for the same place. The driver centres every page on the head; on the 128-pin
// heads so do the references, on the 560-pin heads they put each band 16 pins further from
// pin 0 than from the other end, and the ink is compared at that shift.
void compareWithDriver(const report::PreparedReport& prepared, double tape, const QString& model = QStringLiteral("PT-P700"),
                       bool driverFits = true)
{
    const Oracle oracle = driverRaster(prepared, model);
    const ptstream::Stream& theirs = oracle.stream;
    QVERIFY2(theirs.error.isEmpty(), qPrintable(theirs.error));
    QCOMPARE(int(theirs.pages.size()), 1);

    const Model& m = *modelNamed(model);
    const auto band = tapeBand(m, report::Mm(tape));
    QVERIFY(band);
    QVERIFY2(theirs.pages[0].widthMm == band->widthMm,
             qPrintable(QStringLiteral("the driver told %1 mm, the printer reports %2 mm (%3)")
                            .arg(theirs.pages[0].widthMm).arg(band->widthMm).arg(oracle.options.join(' '))));
    const int referenceShift = int(std::lround((m.headPins - band->pins) / 2.0 - band->firstPin));
    QString error;
    const Job job = encodeJob(prepared, {0}, m, report::Mm(tape), {}, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const ptstream::Stream ours = ptstream::decode(job.start + job.pages[0]);
    QVERIFY2(ours.error.isEmpty(), qPrintable(ours.error));

    if (!driverFits) {
        // A page wider than the head: the driver keeps one edge of it and drops the other, so
        // it prints off centre (pins 0 to 99 for ink across the band). The references centre
        // the band on the head: ink across it lies evenly on both sides.
        const ptstream::Page& p = ours.pages[0];
        QVERIFY(std::abs(p.firstPin() - (m.headPins - 1 - p.lastPin())) <= 1);
        QVERIFY(theirs.pages[0].firstPin() + theirs.pages[0].lastPin() < p.firstPin() + p.lastPin() - 10);
        return;
    }
    // Lengths: the driver rounds the page to its lines too.
    QVERIFY2(std::abs(ours.pages[0].lines() - theirs.pages[0].lines()) <= 1,
             qPrintable(QStringLiteral("%1 lines here, %2 from the driver").arg(ours.pages[0].lines()).arg(theirs.pages[0].lines())));
    const Match same = bestMatch(ours.pages[0], theirs.pages[0], *band, false, false, referenceShift);
    // Small text differs most: 78 % of a 9 mm label's ink is shared (87-97 % through cups-filters'
    // pdftopdf, which a queue of the driver does not run for this job's document).
    QVERIFY2(same.score > 0.75, qPrintable(QStringLiteral("ink agrees only %1 (shift %2 lines, %3 pins)")
                                              .arg(same.score).arg(same.lineShift).arg(same.pinShift)));
    qInfo("%d lines here, %d from the driver; ink agrees %.3f at a shift of %d lines, %d pins",
          ours.pages[0].lines(), theirs.pages[0].lines(), same.score, same.lineShift, same.pinShift);
    for (const auto& [lines, pins] : {std::pair(true, false), std::pair(false, true), std::pair(true, true)}) {
        const Match other = bestMatch(ours.pages[0], theirs.pages[0], *band, lines, pins, referenceShift);
        qInfo("flipped lines %d, pins %d: %.3f", int(lines), int(pins), other.score);
        QVERIFY2(other.score < same.score - 0.2, qPrintable(QStringLiteral("flipped (%1, %2) agrees %3, as placed %4")
                                                                .arg(lines).arg(pins).arg(other.score).arg(same.score)));
    }
}

} // namespace

void TestPtouchOracle::sameInkAsTheDriver()
{
    QFETCH(QString, text);
    QFETCH(bool, twelve);
    report::Report rep;
    LabelLayout::AddSimpleLabelPages(rep, {text}, twelve ? LabelLayout::TapeWidth::Tape12mm : LabelLayout::TapeWidth::Tape9mm, 2);
    const auto prepared = rep.Prepare();
    compareWithDriver(*prepared, twelve ? 12 : 9);
}

void TestPtouchOracle::sameInkOnEveryWidth_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("medium");
    QTest::addColumn<bool>("driverFits");   // the driver's page for it no wider than the head
    // The sizes the driver's PPD offers for the PT-P700 (tz-4 ... tz-24, hs-6 ... hs-24) and
    // the PT-P900W (the same and tz-36, all within its 560 pins).
    const QString p700 = QStringLiteral("PT-P700"), p900w = QStringLiteral("PT-P900W");
    for (const char* name : {"3.5", "6", "18", "hse-5.8", "hse-8.8", "hse-11.7", "hse-17.7"})
        QTest::newRow(qPrintable(p700 + u' ' + QLatin1String(name))) << p700 << QString::fromLatin1(name) << true;
    QTest::newRow("PT-P700 24") << p700 << QStringLiteral("24") << false;
    QTest::newRow("PT-P700 hse-23.6") << p700 << QStringLiteral("hse-23.6") << false;
    for (const char* name : {"3.5", "9", "24", "36", "hse-5.8", "hse-23.6"})
        QTest::newRow(qPrintable(p900w + u' ' + QLatin1String(name))) << p900w << QString::fromLatin1(name) << true;
}

void TestPtouchOracle::sameInkOnEveryWidth()
{
    QFETCH(QString, model);
    QFETCH(QString, medium);
    QFETCH(bool, driverFits);
    const report::Medium* m = report::mediumNamed(medium);
    QVERIFY(m);
    // A page of the medium with ink that is told apart turned or mirrored: an L of two thick
    // lines inside the band, its upright at the label's start and its foot along the bottom.
    using report::units::mm;
    const double paper = m->paperHeight.value(), line = std::min(1.0, m->printable.value() / 4), length = 30;
    const double inset = (paper - m->printable.value()) / 2 + line / 2 + 0.1;
    report::Report rep;
    report::ReportPage* page = rep.AddPage();
    page->SetOrientation(report::poLandscape);
    page->PaperWidth = report::Mm(length);
    page->PaperHeight = report::Mm(paper);
    page->LeftMargin = page->TopMargin = page->RightMargin = page->BottomMargin = report::Mm(0);
    report::MemoView* ell = page->AddMemo();
    ell->SetBounds(mm(3), mm(inset), mm(length * 2 / 3), mm(paper - 2 * inset));
    ell->Frame.Typ = report::ftLeft | report::ftBottom;
    ell->Frame.Width = mm(line);
    const auto prepared = rep.Prepare();
    compareWithDriver(*prepared, paper, model, driverFits);
}

QTEST_GUILESS_MAIN(TestPtouchOracle)
#include "test_ptouch_oracle.moc"
