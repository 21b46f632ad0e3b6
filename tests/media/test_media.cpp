// Every medium of the table as the printer names it and as the head prints it: status blocks
// (as the printer sends them and over SNMP) read back as the medium loaded, and a label of
// solid ink made for each medium decoded from the raster stream, on exactly that medium's pins.
#include "Media.h"
#include "PrintFixtures.h"
#include "PtouchModels.h"
#include "PtouchRaster.h"
#include "PtouchSnmp.h"
#include "PtouchStatus.h"
#include "PtouchStream.h"
#include "SimPrinter.h"
#include "SimTransport.h"
#include "PtouchRun.h"
#include "RunPolicy.h"
#include "SnmpAgent.h"

#include <QtTest>

using namespace printing::ptouch;

class TestMedia : public QObject {
    Q_OBJECT
private slots:
    void statusNamesTheMedium_data();
    void statusNamesTheMedium();
    void labelLiesOnItsPins_data();
    void labelLiesOnItsPins();
    void mediaAHeadDoesNotTake();
    void runOnTheLoadedTube_data();
    void runOnTheLoadedTube();
    void namesOnTheCommandLine_data();
    void namesOnTheCommandLine();
};

void TestMedia::statusNamesTheMedium_data()
{
    QTest::addColumn<int>("width");      // byte 10
    QTest::addColumn<int>("type");       // byte 11
    QTest::addColumn<QString>("medium"); // the table's name, empty for none
    QTest::addColumn<double>("widthMm");
    QTest::addColumn<QString>("text");
    QTest::newRow("3.5 mm laminated") << 4 << 0x01 << "3.5" << 3.5 << "3.5 mm laminated tape";
    QTest::newRow("6 mm non-laminated") << 6 << 0x03 << "6" << 6.0 << "6 mm non-laminated tape";
    QTest::newRow("9 mm laminated") << 9 << 0x01 << "9" << 9.0 << "9 mm laminated tape";
    QTest::newRow("12 mm flexible") << 12 << 0x14 << "12" << 12.0 << "12 mm flexible ID tape";
    QTest::newRow("18 mm laminated") << 18 << 0x01 << "18" << 18.0 << "18 mm laminated tape";
    QTest::newRow("24 mm flexible") << 24 << 0x14 << "24" << 24.0 << "24 mm flexible ID tape";
    QTest::newRow("36 mm laminated") << 36 << 0x01 << "36" << 36.0 << "36 mm laminated tape";
    QTest::newRow("5.8 mm tube") << 6 << 0x11 << "hse-5.8" << 5.8 << "5.8 mm heat-shrink 2:1 tube";
    QTest::newRow("8.8 mm tube") << 9 << 0x11 << "hse-8.8" << 8.8 << "8.8 mm heat-shrink 2:1 tube";
    QTest::newRow("11.7 mm tube") << 12 << 0x11 << "hse-11.7" << 11.7 << "11.7 mm heat-shrink 2:1 tube";
    QTest::newRow("17.7 mm tube") << 18 << 0x11 << "hse-17.7" << 17.7 << "17.7 mm heat-shrink 2:1 tube";
    QTest::newRow("23.6 mm tube") << 24 << 0x11 << "hse-23.6" << 23.6 << "23.6 mm heat-shrink 2:1 tube";
    QTest::newRow("5.2 mm 3:1 tube") << 6 << 0x17 << "hse3-5.2" << 5.2 << "5.2 mm heat-shrink 3:1 tube";
    QTest::newRow("9 mm 3:1 tube") << 9 << 0x17 << "hse3-9" << 9.0 << "9 mm heat-shrink 3:1 tube";
    QTest::newRow("11.2 mm 3:1 tube") << 12 << 0x17 << "hse3-11.2" << 11.2 << "11.2 mm heat-shrink 3:1 tube";
    // Sits in a 24 mm cassette and says so; its type makes it the 21 mm tube.
    QTest::newRow("21 mm 3:1 tube reporting 24 mm") << 24 << 0x17 << "hse3-21" << 21.0 << "21 mm heat-shrink 3:1 tube";
    // What no medium of the table is: never taken for the nearest one.
    QTest::newRow("a width no tape has") << 10 << 0x01 << "" << 10.0 << "10 mm laminated tape";
    QTest::newRow("a 3.5 mm tube") << 4 << 0x11 << "" << 3.5 << "3.5 mm heat-shrink 2:1 tape";
    QTest::newRow("a 3:1 tube in a 36 mm cassette") << 36 << 0x17 << "" << 36.0 << "36 mm heat-shrink 3:1 tape";
    QTest::newRow("the widest byte") << 255 << 0x01 << "" << 255.0 << "255 mm laminated tape";
    QTest::newRow("an unknown type") << 12 << 0x42 << "" << 12.0 << "12 mm tape";
    // Fabric tape is 0x04; 0x13 is FLe, die-cut labels: never printed as continuous tape.
    QTest::newRow("12 mm fabric") << 12 << 0x04 << "12" << 12.0 << "12 mm fabric tape";
    QTest::newRow("FLe labels") << 21 << 0x13 << "" << 21.0 << "21 mm tape";
    QTest::newRow("FLe labels of a tape's width") << 12 << 0x13 << "" << 12.0 << "12 mm tape";
    QTest::newRow("incompatible") << 12 << 0xFF << "" << 12.0 << "a tape it cannot print on";
}

void TestMedia::statusNamesTheMedium()
{
    QFETCH(int, width);
    QFETCH(int, type);
    QFETCH(QString, medium);
    QFETCH(double, widthMm);
    QFETCH(QString, text);
    const QByteArray block = SimPrinter::status(0x68, width, type, 0, 0x00);
    SnmpAgent agent(block);
    QVERIFY(agent.port());
    const auto overSnmp = snmpStatus(QStringLiteral("127.0.0.1"), agent.port(), 2000);
    QVERIFY2(overSnmp, "The SNMP agent did not answer");
    for (const auto& status : {parseStatus(block), overSnmp}) {
        QVERIFY(status);
        const report::Medium* loaded = loadedMedium(*status);
        QCOMPARE(loaded ? QString::fromLatin1(loaded->name) : QString(), medium);
        QCOMPARE(status->tapeWidth().value(), widthMm);
        QVERIFY2(tapeText(*status).startsWith(text), qPrintable(tapeText(*status)));
        // Only a medium the table holds is one to print on.
        QCOMPARE(isReady(*status), loaded != nullptr);
    }
}

void TestMedia::labelLiesOnItsPins_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("medium");
    for (const char* model : {"PT-P750W", "PT-P900W"}) {
        for (const report::Medium& m : report::media()) {
            // A page is made for the first medium of its size: the 9 mm 3:1 tube's page is 9 mm tape's.
            if (m.pins(modelNamed(QString::fromLatin1(model))->headPins).taken() && report::mediumOfPaper(m.paperHeight) == &m)
                QTest::addRow("%s %s", model, m.name) << QString::fromLatin1(model) << QString::fromLatin1(m.name);
        }
    }
}

void TestMedia::labelLiesOnItsPins()
{
    QFETCH(QString, model);
    QFETCH(QString, medium);
    const Model* printer = modelNamed(model);
    const report::Medium* m = report::mediumNamed(medium);
    QVERIFY(printer && m);
    // A page of the medium's size, all of it ink: the head prints the band and nothing else.
    report::Report rep;
    const double paper = m->paperHeight.value();
    addFramedTapePage(rep, 20, paper, paper);
    const auto prepared = rep.Prepare();
    JobOptions options;
    options.mediaType = report::statusTypeOf(m->kind);
    QString error;
    const Job job = encodeJob(*prepared, {0}, *printer, m->paperHeight, options, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QByteArray stream = job.start;
    for (const QByteArray& p : job.pages)
        stream += p;
    const ptstream::Stream s = ptstream::decode(stream);
    QVERIFY2(s.error.isEmpty(), qPrintable(s.error));
    QCOMPARE(int(s.pages.size()), 1);
    const ptstream::Page& page = s.pages.front();
    const report::HeadPins pins = m->pins(printer->headPins);
    QCOMPARE(page.bytesPerLine * 8, printer->headPins);
    QCOMPARE(page.widthMm, m->statusWidth);
    QCOMPARE(page.mediaType, options.mediaType);
    QCOMPARE(page.firstPin(), pins.first);
    QCOMPARE(page.lastPin(), pins.first + pins.count - 1);
    // Every pin of the band inked on a line in the middle of the label: no gap, no edge lost.
    const int line = page.lines() / 2;
    for (int pin = pins.first; pin < pins.first + pins.count; ++pin)
        QVERIFY2(page.dot(line, pin), qPrintable(QStringLiteral("pin %1 blank").arg(pin)));
    // The band is inside the medium, centred on it within a pin.
    const double dotMm = 25.4 / printer->dpi;
    QVERIFY(pins.count * dotMm <= m->width.value());
    QVERIFY(m->printable.value() <= pins.count * dotMm + 1e-9);
}

void TestMedia::mediaAHeadDoesNotTake()
{
    // 36 mm tape is wider than a 128-pin head: refused in a sentence, nothing encoded.
    report::Report rep;
    addFramedTapePage(rep, 20, 36, 1);
    const auto prepared = rep.Prepare();
    QString error;
    const Job job = encodeJob(*prepared, {0}, *modelNamed(QStringLiteral("PT-P750W")), report::Mm(36), {}, &error);
    QCOMPARE(error, QStringLiteral("The PT-P750W cannot print on 36 mm tape."));
    QVERIFY(job.pages.empty());
}

void TestMedia::runOnTheLoadedTube_data()
{
    QTest::addColumn<double>("labelMm");   // what the labels were made for
    QTest::addColumn<bool>("halfCut");
    QTest::addColumn<QString>("message");  // empty: printed
    const QString printer = QStringLiteral("The PT-P750W on USB has 5.8 mm heat-shrink 2:1 tube loaded, ");
    QTest::newRow("labels for the tube") << 5.8 << false << "";
    QTest::newRow("half cut on the tube") << 5.8 << true << printer + "which cannot be half cut; nothing was printed.";
    // The tube sits in a 6 mm cassette and reports 6 mm: labels for 6 mm tape are not for it.
    QTest::newRow("labels for 6 mm tape") << 6.0 << false
                                          << printer + "but these labels are for 6 mm tape; nothing was printed.";
}

void TestMedia::runOnTheLoadedTube()
{
    QFETCH(double, labelMm);
    QFETCH(bool, halfCut);
    QFETCH(QString, message);
    report::Report rep;
    addFramedTapePage(rep, 30, labelMm, labelMm);
    addFramedTapePage(rep, 40, labelMm, labelMm);
    const auto prepared = rep.Prepare();
    SimPrinter printer;
    printer.modelCode = 0x68;   // PT-P750W, which half-cuts tape
    printer.widthMm = 6;
    printer.statusAnswer = SimPrinter::status(0x68, 6, 0x11, 0, 0x00);
    SimTransport link(printer, QStringLiteral("the PT-P750W on USB"));
    RunRequest r;
    r.report = prepared.get();
    r.order = {0, 1};
    r.options.halfCut = halfCut;
    r.waits.statusMs = 300;
    r.waits.stallMs = 500;
    r.waits.pageMs = 800;
    r.waits.mmPerSecond = 1000;
    const RunOutcome out = printRun(link, r);
    QCOMPARE(out.message, message);
    const ptstream::Stream s = ptstream::decode(printer.received());
    if (!message.isEmpty()) {
        QVERIFY(s.pages.empty());
        return;
    }
    QVERIFY(out.ok);
    QCOMPARE(int(s.pages.size()), 2);
    for (const ptstream::Page& p : s.pages) {
        QCOMPARE(p.mediaType, 0x11);
        QCOMPARE(p.widthMm, 6);
        QCOMPARE(p.firstPin(), 50);
        QCOMPARE(p.lastPin(), 50 + 28 - 1);
    }
}

void TestMedia::namesOnTheCommandLine_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("medium");
    QTest::newRow("a width") << "24" << "24";
    QTest::newRow("with its unit") << "3.5mm" << "3.5";
    QTest::newRow("with a blank") << " 12 mm " << "12";
    QTest::newRow("a tube") << "HSe-11.7" << "hse-11.7";
    QTest::newRow("a 3:1 tube") << "hse3-21" << "hse3-21";
    QTest::newRow("no such width") << "10" << "";
    QTest::newRow("a tube's cassette width") << "hse-12" << "";
    QTest::newRow("nothing") << "" << "";
    QTest::newRow("a unit alone") << "mm" << "";
}

void TestMedia::namesOnTheCommandLine()
{
    QFETCH(QString, typed);
    QFETCH(QString, medium);
    const report::Medium* m = report::mediumNamed(typed);
    QCOMPARE(m ? QString::fromLatin1(m->name) : QString(), medium);
}

QTEST_GUILESS_MAIN(TestMedia)
#include "test_media.moc"
