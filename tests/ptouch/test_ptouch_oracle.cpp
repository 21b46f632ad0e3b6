// The direct path's dots against a raster no one here wrote: printer-driver-ptouch's, made
// by cupsfilter from the PDF page the CUPS path sends for the same label. The driver centres
// the page on the head and does not clip, so the ink is compared on the printable pins after
// the best small shift, and the lengths to the driver's rounding.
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

// How well the driver's page covers ours, over our band, at the best shift.
Match bestMatch(const ptstream::Page& ours, const ptstream::Page& theirs, const TapeBand& band, bool flipLines, bool flipPins)
{
    Match best;
    for (int dl = -4; dl <= 4; ++dl) {
        for (int dp = -3; dp <= 3; ++dp) {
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

void TestPtouchOracle::sameInkAsTheDriver()
{
    QFETCH(QString, text);
    QFETCH(bool, twelve);
    const QString driver = QStringLiteral("/usr/lib/cups/driver/ptouch");
    QVERIFY2(QFile::exists(driver), "printer-driver-ptouch is not installed (scripts/packages.d/test-printing.txt)");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QProcess cat;
    cat.start(driver, {QStringLiteral("cat"), QStringLiteral("ptouch:0/ppd/ptouch-driver/Brother-PT-P700-ptouch-pt.ppd")});
    QVERIFY(cat.waitForFinished(20000));
    const QByteArray ppd = cat.readAllStandardOutput();
    QVERIFY2(ppd.contains("PT-P700"), ppd.left(200).constData());
    QFile ppdFile(dir.filePath(QStringLiteral("p700.ppd")));
    QVERIFY(ppdFile.open(QIODevice::WriteOnly));
    ppdFile.write(ppd);
    ppdFile.close();

    report::Report rep;
    LabelLayout::AddSimpleLabelPages(rep, {text}, twelve ? LabelLayout::TapeWidth::Tape12mm : LabelLayout::TapeWidth::Tape9mm, 2);
    const auto prepared = rep.Prepare();
    const double tape = twelve ? 12 : 9;
    const auto label = printing::tapeLabelOf(prepared->pages[0]);
    QVERIFY(label);

    // The CUPS path's page for the label, through the driver.
    const QByteArray pdf = printing::tapePdf(*prepared, {0}, report::Mm(tape), printing::tapeSpecFor(report::Mm(tape))->printable, printing::Turn::Plus90);
    QFile pdfFile(dir.filePath(QStringLiteral("label.pdf")));
    QVERIFY(pdfFile.open(QIODevice::WriteOnly));
    pdfFile.write(pdf);
    pdfFile.close();
    const QSizeF pt = printing::tapePageSizePt(report::Mm(tape), label->length);
    QProcess filter;
    filter.setWorkingDirectory(dir.path());
    filter.start(QStringLiteral("cupsfilter"),
                 {QStringLiteral("-p"), ppdFile.fileName(), QStringLiteral("-m"), QStringLiteral("printer/foo"), QStringLiteral("-e"),
                  QStringLiteral("-o"), QStringLiteral("PageSize=Custom.%1x%2").arg(pt.width(), 0, 'f', 3).arg(pt.height(), 0, 'f', 3),
                  QStringLiteral("-o"), QStringLiteral("pdftops-renderer=gs"), pdfFile.fileName()});
    QVERIFY(filter.waitForFinished(60000));
    const QByteArray theirsData = filter.readAllStandardOutput();
    QVERIFY2(!theirsData.isEmpty(), filter.readAllStandardError().right(2000).constData());
    const ptstream::Stream theirs = ptstream::decode(theirsData);
    QVERIFY2(theirs.error.isEmpty(), qPrintable(theirs.error));
    QCOMPARE(int(theirs.pages.size()), 1);

    const Model& m = *modelNamed(QStringLiteral("PT-P700"));
    const auto band = tapeBand(m, report::Mm(tape));
    QString error;
    const Job job = encodeJob(*prepared, {0}, m, tape, {}, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const ptstream::Stream ours = ptstream::decode(job.start + job.pages[0]);
    QVERIFY2(ours.error.isEmpty(), qPrintable(ours.error));

    // Lengths: the driver rounds the page to its lines too.
    QVERIFY2(std::abs(ours.pages[0].lines() - theirs.pages[0].lines()) <= 1,
             qPrintable(QStringLiteral("%1 lines here, %2 from the driver").arg(ours.pages[0].lines()).arg(theirs.pages[0].lines())));
    const Match same = bestMatch(ours.pages[0], theirs.pages[0], *band, false, false);
    QVERIFY2(same.score > 0.8, qPrintable(QStringLiteral("ink agrees only %1 (shift %2 lines, %3 pins)")
                                              .arg(same.score).arg(same.lineShift).arg(same.pinShift)));
    qInfo("%d lines here, %d from the driver; ink agrees %.3f at a shift of %d lines, %d pins",
          ours.pages[0].lines(), theirs.pages[0].lines(), same.score, same.lineShift, same.pinShift);
    // And not merely because text looks alike any way round: turned or mirrored fits worse.
    for (const auto& [lines, pins] : {std::pair(true, false), std::pair(false, true), std::pair(true, true)}) {
        const Match other = bestMatch(ours.pages[0], theirs.pages[0], *band, lines, pins);
        qInfo("flipped lines %d, pins %d: %.3f", int(lines), int(pins), other.score);
        QVERIFY2(other.score < same.score - 0.2, qPrintable(QStringLiteral("flipped (%1, %2) agrees %3, as placed %4")
                                                                .arg(lines).arg(pins).arg(other.score).arg(same.score)));
    }
}

QTEST_GUILESS_MAIN(TestPtouchOracle)
#include "test_ptouch_oracle.moc"
