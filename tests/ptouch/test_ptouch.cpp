// The direct P-touch path: model names, status reader, raster encoder read back by a decoder,
// and whole runs against a simulated printer in process and on a loopback TCP port.
#include "PrintFixtures.h"
#include "PtRaster.h"
#include "PtouchDevice.h"
#include "PtouchModels.h"
#include "PtouchRaster.h"
#include "PtouchRun.h"
#include "PtouchStatus.h"
#include "PtouchSnmp.h"
#include "PtouchStream.h"
#include "PtouchTcp.h"
#include "SimPrinter.h"
#include "SimTransport.h"
#include "SimpleLabelPages.h"
#include "TcpPrinter.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QTcpServer>
#include <QtTest>

#include <cmath>

using namespace printing::ptouch;

namespace {

// Rounds a length to the nearest raster line, 25.4 mm to the inch: 30 mm is 212.6 lines at 180 dpi
// and gives 213, and 425.2 at 360 dpi gives 425. The line counts expected below go through this,
// so a driver that truncates would come out one short.
int linesFor(double mm, int dpi)
{
    return int(std::lround(mm * dpi / 25.4));
}

// Lays out one run of plain text labels on 12 mm tape, or on 9 mm when `twelve` is false. The
// caller holds the returned pointer for as long as a RunRequest uses it, because the request takes
// the bare pointer from get().
std::shared_ptr<const report::PreparedReport> textRun(const QStringList& lines, bool twelve = true)
{
    report::Report rep;
    LabelLayout::AddSimpleLabelPages(rep, lines, twelve ? LabelLayout::TapeWidth::Tape12mm : LabelLayout::TapeWidth::Tape9mm, 1);
    return rep.Prepare();
}

// For names fixed in a test. A missing name ends the whole process, so the dereference below is
// not reached with null; tests that take the name from a data row check it with QVERIFY2 instead
// and lose just that row.
const Model& model(const char* name)
{
    const Model* m = modelNamed(QString::fromLatin1(name));
    if (!m)
        qFatal("Model doesn't exist: %s", name);
    return *m;
}

// Short waits for runs that are meant to fail. They show up in the expected messages, 300 ms as
// "0.3 s" and 400 ms as "0.4 s", so a change here needs the same change in the rows of
// runStopsBeforeTapeMoves and runFailsMidway.
Waits quick()
{
    Waits w;
    w.statusMs = 300;
    w.stallMs = 300;
    w.pageMs = 400;
    w.mmPerSecond = 1000;
    return w;
}

} // namespace

// Qt Test runs the private slots in the order declared. A slot ending in _data fills a table, and
// the slot of the same name without the ending runs once per row. The class has no fields, so a
// test sets up its own simulated printer and link and leaves nothing for the next one.
class TestPtouch : public QObject {
    Q_OBJECT

private slots:
    void modelNames();
    void bands_data();
    void bands();

    void statusBlock();
    void statusRefusesOtherBlocks_data();
    void statusRefusesOtherBlocks();
    void statusErrors_data();
    void statusErrors();

    void packBitsRoundTrip();
    void packBitsNeverGrowsPastALiteral();

    void encodedJob_data();
    void encodedJob();
    void inkStaysOnPrintablePins_data();
    void inkStaysOnPrintablePins();
    void orientation();
    void refusesWhatCannotPrint_data();
    void refusesWhatCannotPrint();

    void runPrintsAndFollowsEachPage();
    void runStopsBeforeTapeMoves_data();
    void runStopsBeforeTapeMoves();
    void confirmedOtherTapeUsesItsBand();
    void runFailsMidway_data();
    void runFailsMidway();

    void deviceAddresses_data();
    void deviceAddresses();

    void tcpPrintsWithoutWaitingForStatus();
    void tcpFailures_data();
    void tcpFailures();
    void tcpUnreachable();

    void snmpAnswers_data();
    void snmpAnswers();
    void snmpStatusFromSnmpd();
};

void TestPtouch::modelNames()
{
    // The name asked for is the beginning of PT-P750W, so this fails if the lookup ever accepts a
    // prefix.
    QCOMPARE(modelNamed(QStringLiteral("PT-P750")), nullptr);
    QCOMPARE(modelNamed(QString()), nullptr);
    QCOMPARE(modelWithMassStorageId(0x2064), modelNamed(QStringLiteral("PT-P700")));
    QCOMPARE(modelWithMassStorageId(0x2065), modelNamed(QStringLiteral("PT-P750W")));
    // Id 0 has to find nothing, so that a device without a usable id is not taken for a printer.
    QCOMPARE(modelWithMassStorageId(0), nullptr);
    // Each row distinct: no id answers for two models.
    for (const Model& a : models())
        for (const Model& b : models())
            if (&a != &b) {
                // Rows are told apart by address, which needs models() to hand out the same
                // storage in both loops. From two copies a row would meet its own twin here and
                // fail.
                QVERIFY(a.statusCode != b.statusCode);
                QVERIFY(a.usbProductId != b.usbProductId);
            }
}

// The band is the stretch of print head pins that lie over the printable part of the tape, given
// as its first pin and its number of pins.
void TestPtouch::bands_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<double>("tape");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("pins");
    QTest::newRow("P700 9 mm") << "PT-P700" << 9.0 << 39 << 50;
    QTest::newRow("P700 12 mm") << "PT-P700" << 12.0 << 29 << 70;
    // On the 128-pin head the band sits in the middle: 52 pins free, 24 used, 52 free. The 24 mm
    // tape of the next row uses the full head.
    QTest::newRow("P750W 3.5 mm") << "PT-P750W" << 3.5 << 52 << 24;
    QTest::newRow("P750W 24 mm") << "PT-P750W" << 24.0 << 0 << 128;
    // At 360 dpi the same tape covers about twice the pins, 106 against 50 for 9 mm, but that is
    // still about 7 mm of print height in both cases.
    QTest::newRow("P900W 9 mm") << "PT-P900W" << 9.0 << 235 << 106;
    QTest::newRow("P900W 12 mm") << "PT-P900W" << 12.0 << 213 << 150;
    QTest::newRow("P950NW 36 mm") << "PT-P950NW" << 36.0 << 61 << 454;
}

void TestPtouch::bands()
{
    QFETCH(QString, model);
    QFETCH(double, tape);
    QFETCH(int, first);
    QFETCH(int, pins);
    const Model* m = modelNamed(model);
    QVERIFY2(m, qPrintable("Model doesn't exist: " + model));
    const auto band = tapeBand(*m, report::Mm(tape));
    QVERIFY(band);
    QCOMPARE(band->firstPin, first);
    QCOMPARE(band->pins, pins);
    // A band reaching past the head would make the encoder set dots outside the bytes of a raster
    // line.
    QVERIFY(band->firstPin + band->pins <= m->headPins);
    // The band is no wider than the tape.
    QVERIFY(band->pins * 25.4 / m->dpi <= tape + 0.1);
    // 36 mm is a real tape width, but too wide for this head, so the answer depends on the model
    // and not just on the width.
    QVERIFY(!tapeBand(*modelNamed(QStringLiteral("PT-P700")), report::Mm(36)));
    // 10 mm is not a tape width for the models in the table. The lookup gives nothing and does not
    // settle for the 9 or 12 mm band nearby.
    QVERIFY(!tapeBand(*m, report::Mm(10)));
}

void TestPtouch::statusBlock()
{
    // A real printer's answer: 9 mm laminated, black on white.
    QByteArray real = QByteArray::fromHex("802042306a300000000009010000000000000000000000000000000000000000");
    // Bytes 24 and 25 carry the tape colour and the text colour. The hex string has zeros there,
    // so they are filled in to get "black on white" from tapeText.
    real[24] = 0x01;
    real[25] = 0x08;
    const auto s = parseStatus(real);
    QVERIFY(s);
    // The fields come from fixed places in the 32 bytes: the model code 0x6a is byte 4, the width
    // 9 is byte 10 and the laminated kind 0x01 is byte 11.
    QCOMPARE(s->modelCode, 0x6a);
    QCOMPARE(s->widthMm, 9);
    QCOMPARE(s->errors, 0u);
    QCOMPARE(s->type, StatusType::Reply);
    QCOMPARE(tapeText(*s), QStringLiteral("9 mm laminated tape, black on white"));
    QCOMPARE(statusLine(QStringLiteral("PT-P750W"), *s), QStringLiteral("PT-P750W: 9 mm laminated tape, black on white, ready"));

    const auto narrow = parseStatus(SimPrinter::status(0x68, 4, 0x03, 0, 0x01, 0x06, 0x04));
    QVERIFY(narrow);
    QCOMPARE(narrow->type, StatusType::Completed);
    // The block has whole millimetres, so 3.5 mm tape is reported as 4. tapeWidth() turns that
    // back into the real width, and this is the value to compare with a label's tape.
    QCOMPARE(narrow->tapeWidth(), report::Mm(3.5));
    QCOMPARE(tapeText(*narrow), QStringLiteral("3.5 mm non-laminated tape, red on yellow"));

    QByteArray phase = SimPrinter::status(0x68, 12, 0x11, 0, 0x06);
    // Byte 19 says whether the printer is in its printing phase, and bytes 20 and 21 hold the
    // phase number with the high byte first: 0x01 and 0x02 make 0x0102, or 258. Swapped bytes
    // would read 0x0201.
    phase[19] = 0x01;
    phase[20] = 0x01;
    phase[21] = 0x02;
    const auto p = parseStatus(phase);
    QVERIFY(p);
    QVERIFY(p->printingPhase);
    QCOMPARE(p->phaseNumber, 0x0102);
    // For kind 0x11 the reported 12 stands for an 11.7 mm tube. The first 28 characters are
    // exactly the width and the kind; the colours after them are left out of the comparison.
    QCOMPARE(tapeText(*p).left(28), QStringLiteral("11.7 mm heat-shrink 2:1 tube"));
}

void TestPtouch::statusRefusesOtherBlocks_data()
{
    QTest::addColumn<QByteArray>("data");
    const QByteArray good = SimPrinter::status(0x67, 12, 1, 0, 0);
    QTest::newRow("empty") << QByteArray();
    // A status block has exactly 32 bytes. One less and one more are both refused, so a reader on
    // a stream has to collect a whole block before it parses.
    QTest::newRow("short") << good.left(31);
    QTest::newRow("long") << good + '\0';
    QByteArray header = good;
    // Byte 3 is 0x30 in a real answer. One wrong header byte is enough to refuse a block that is
    // otherwise in order.
    header[3] = 0x31;
    QTest::newRow("other header") << header;
    // The length is right here, so the header check alone has to refuse it.
    QTest::newRow("zeros") << QByteArray(32, '\0');
}

void TestPtouch::statusRefusesOtherBlocks()
{
    QFETCH(QByteArray, data);
    QVERIFY(!parseStatus(data));
}

// The error flags travel as plain unsigned numbers, a type the test table knows without
// registration. The expected lines also fix the wording that users see.
void TestPtouch::statusErrors_data()
{
    QTest::addColumn<unsigned>("errors");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("line");
    // With width 0 the line says "no tape" where the other rows describe the tape.
    QTest::newRow("no tape") << unsigned(NoMedia) << 0 << "PT-P700: no tape, not ready: there is no tape in it";
    QTest::newRow("cover") << unsigned(CoverOpen) << 12 << "PT-P700: 12 mm laminated tape, black on white, not ready: its cover is open";
    QTest::newRow("hot") << unsigned(Overheating) << 9 << "PT-P700: 9 mm laminated tape, black on white, not ready: its print head is overheated; let it cool down";
    QTest::newRow("wrong") << unsigned(WrongMedia) << 9 << "PT-P700: 9 mm laminated tape, black on white, not ready: the loaded tape is not the one the labels were sent for";
    QTest::newRow("jam") << unsigned(CutterJam) << 9 << "PT-P700: 9 mm laminated tape, black on white, not ready: its cutter is jammed";
    // Weak batteries are reported by the printer but do not stop it, so the line still ends in
    // "ready" and blocking() is false.
    QTest::newRow("batteries only") << unsigned(WeakBatteries) << 9 << "PT-P700: 9 mm laminated tape, black on white, ready";
}

void TestPtouch::statusErrors()
{
    QFETCH(unsigned, errors);
    QFETCH(int, width);
    QFETCH(QString, line);
    const auto s = parseStatus(SimPrinter::status(0x67, width, 1, errors, 0x00));
    QVERIFY(s);
    QCOMPARE(statusLine(QStringLiteral("PT-P700"), *s), line);
    // Batteries are the one error in the table that must not block. A new row with another
    // harmless flag needs this condition widened.
    QCOMPARE(s->blocking(), errors != unsigned(WeakBatteries));
}

void TestPtouch::packBitsRoundTrip()
{
    auto* rng = QRandomGenerator::global();
    for (int round = 0; round < 2000; ++round) {
        // 16 bytes hold a line of 128 pins and 70 bytes one of 560, so both short and long lines
        // are packed: 667 of the 2000 rounds use the long one.
        const int size = round % 3 == 0 ? 70 : 16;
        QByteArray line(size, '\0');
        // Mostly runs, as label lines are; some noise.
        for (int i = 0; i < size; ++i)
            line[i] = rng->bounded(4) == 0 ? char(rng->bounded(256)) : (i > 0 ? line[i - 1] : char(0xFF));
        const QByteArray packed = packBits(line.constData(), int(line.size()));
        // Read back by the reader the driver's output is checked with.
        const auto back = ptraster::unpackBits(packed);
        // The reader gives an empty result for data it cannot unpack, so this comes before the
        // dereference on the next line.
        QVERIFY(back);
        QCOMPARE(*back, line);
    }
    // A run is stored as one minus its length, then the byte: 16 zeros give -15, which is 0xF1,
    // then 00. A round trip alone would also pass for a packer that stores everything literally.
    QCOMPARE(packBits(QByteArray(16, '\0').constData(), 16), QByteArray::fromHex("f100"));
}

void TestPtouch::packBitsNeverGrowsPastALiteral()
{
    QByteArray worst;
    for (int i = 0; i < 16; ++i)
        worst.append(char(i % 2 ? 0xAA : 0x55));
    // Bytes 3, 4 and 5 are now all 0xAA, a short run in the middle of a line that does not
    // otherwise repeat. Splitting there costs 4 bytes for the first three, 2 for the run and 11
    // for the last ten, 17 in all, no better than one literal.
    worst[4] = worst[5] = worst[3];
    const QByteArray packed = packBits(worst.constData(), 16);
    // The limit is one length byte plus the 16 bytes of the line. A packer that breaks up literals
    // for shorter runs would exceed it.
    QVERIFY(packed.size() <= 17);
    QCOMPARE(*ptraster::unpackBits(packed), worst);
}

// A row has one character in `cuts` for each label sent, copies included, so two lengths in three
// copies need six characters. A new row must keep to this or the comparison at the end fails.
void TestPtouch::encodedJob_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<double>("tape");
    QTest::addColumn<QList<double>>("lengths");
    QTest::addColumn<int>("copies");
    QTest::addColumn<int>("cut");          // Cut
    QTest::addColumn<int>("every");
    QTest::addColumn<bool>("halfCut");
    QTest::addColumn<bool>("chain");
    QTest::addColumn<double>("margin");
    QTest::addColumn<QString>("cuts");     // after each label: x a full cut, - none
    // The odd lengths check the rounding: at 180 dpi 31.33 mm is 222.0 lines and 31.55 mm is
    // 223.6, so 222 and 224 are expected.
    QTest::newRow("P700 12 mm every label") << "PT-P700" << 12.0 << QList<double>{30.0, 31.33, 31.55, 85.0} << 1 << int(Cut::EveryLabel) << 1 << false << false << 2.0 << "xxxx";
    QTest::newRow("P700 9 mm at end, copies") << "PT-P700" << 9.0 << QList<double>{20.0, 40.0} << 3 << int(Cut::AtEnd) << 1 << false << false << 3.0 << "-----x";
    // Five labels cut after every second one: cuts follow labels 2 and 4, and the last label gets
    // one too although it does not complete a pair.
    QTest::newRow("P750W every 2, half cut, chain") << "PT-P750W" << 12.0 << QList<double>{25.0, 25.1, 25.2, 25.3, 25.4} << 1 << int(Cut::EveryN) << 2 << true << true << 2.0 << "-x-xx";
    QTest::newRow("E550W one label") << "PT-E550W" << 9.0 << QList<double>{12.7} << 1 << int(Cut::EveryLabel) << 1 << true << false << 2.0 << "x";
    QTest::newRow("P900W 12 mm at 360 dpi") << "PT-P900W" << 12.0 << QList<double>{30.0, 64.2, 4.4} << 2 << int(Cut::EveryN) << 3 << true << false << 5.0 << "--x--x";
    QTest::newRow("P950NW 9 mm") << "PT-P950NW" << 9.0 << QList<double>{50.0} << 2 << int(Cut::AtEnd) << 1 << false << true << 2.0 << "-x";
    // The margin asked for is under kMinMarginMm, and encodeJob raises it without an error.
    QTest::newRow("margin below the minimum") << "PT-P710BT" << 12.0 << QList<double>{30.0} << 1 << int(Cut::EveryLabel) << 1 << false << false << 0.5 << "x";
}

// Encodes one framed run, decodes the bytes again and compares each page with what the row asked
// for. Two separate decoders read the stream, so a mistake shared by the encoder and one of them
// can still show.
void TestPtouch::encodedJob()
{
    QFETCH(QString, model);
    QFETCH(double, tape);
    QFETCH(QList<double>, lengths);
    QFETCH(int, copies);
    QFETCH(int, cut);
    QFETCH(int, every);
    QFETCH(bool, halfCut);
    QFETCH(bool, chain);
    QFETCH(double, margin);
    QFETCH(QString, cuts);
    const Model* m = modelNamed(model);
    QVERIFY2(m, qPrintable("Model doesn't exist: " + model));
    const auto band = tapeBand(*m, report::Mm(tape));
    QVERIFY(band);
    const auto rep = framedRun(std::vector<double>(lengths.begin(), lengths.end()), tape);
    JobOptions o;
    o.cut = Cut(cut);
    o.cutEvery = every;
    o.halfCut = halfCut;
    o.chain = chain;
    o.margin = report::Mm(margin);
    // The order is a list of label indexes with whole sets repeated: three labels in two copies
    // give 0 1 2 0 1 2. Copies are therefore ordinary pages to the encoder.
    const std::vector<int> order = inOrder(int(lengths.size()), copies);
    QString error;
    const Job job = encodeJob(*rep, order, *m, report::Mm(tape), o, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QByteArray stream = job.start;
    for (const QByteArray& p : job.pages)
        stream += p;

    const ptstream::Stream s = ptstream::decode(stream);
    QVERIFY2(s.error.isEmpty(), qPrintable(s.error));
    // The zeros in front let a printer that was left in the middle of a command finish it
    // harmlessly, before the initialisation that starts the job.
    QVERIFY(s.leadingZeros >= 100);
    QCOMPARE(s.initialisations, 1);   // one job, copies included
    QVERIFY(s.ended);
    QCOMPARE(int(s.pages.size()), int(order.size()));
    const int count = int(order.size());
    QString cutsSeen;
    for (int i = 0; i < count; ++i) {
        const ptstream::Page& p = s.pages[std::size_t(i)];
        // Looks the length up through the order, since page i of the stream may be a copy of an
        // earlier label.
        const double len = lengths[order[std::size_t(i)]];
        QCOMPARE(p.lines(), linesFor(len, m->dpi));   // the label's length to one line
        QCOMPARE(p.declaredLines, p.lines());
        QCOMPARE(p.bytesPerLine, m->bytesPerLine());
        QVERIFY(p.rasterMode);
        // The page carries the width in whole millimetres as the printer reports it, which is why
        // the band's widthMm is compared and not `tape`.
        QCOMPARE(p.widthMm, band->widthMm);
        // Flag 0x04 marks the width field as valid; without it the printer need not hold the tape
        // against the job.
        QVERIFY(p.infoFlags & 0x04);
        // 0 is the first page, 1 one in between and 2 the last. A job of one label counts as first
        // and gets 0, so its end shows in `last`, checked on the next line.
        QCOMPARE(p.kind, i == 0 ? 0 : i + 1 == count ? 2 : 1);
        QCOMPARE(p.last, i + 1 == count);
        // Bit 0x40 of the mode asks for a cut after this label.
        cutsSeen += p.mode & 0x40 ? u'x' : u'-';
        // This stays 1 even in the rows that cut every 2 or 3 labels: the driver does the counting
        // and sets or leaves out the cut bit page by page.
        QCOMPARE(p.cutEvery, 1);
        QCOMPARE(bool(p.advanced & 0x04), halfCut);
        // The printer's bit means "no chain printing", so it is the opposite of the option. 0x04
        // above it has the same sense as the option.
        QCOMPARE(bool(p.advanced & 0x08), !chain);
        // The margin is sent in dots and not in millimetres: 2 mm at 180 dpi is 14, and 5 mm at
        // 360 dpi is 71.
        QCOMPARE(p.marginDots, linesFor(std::max(margin, kMinMarginMm), m->dpi));
        QVERIFY(p.packed);
        QVERIFY(p.packedLines);
        // The frame inks both edges of the band and nothing beyond.
        QCOMPARE(p.firstPin(), band->firstPin);
        // lastPin() is the last inked pin itself, so one is taken off: 12 mm tape on the PT-P700
        // ends at 29 + 70 - 1 = 98.
        QCOMPARE(p.lastPin(), band->firstPin + band->pins - 1);
    }
    QCOMPARE(cutsSeen, cuts);
    // Lengths are kept per page sent, not per label of the report, so copies have their own
    // entries.
    QCOMPARE(int(job.lengths.size()), count);

    // The reader the CUPS path is checked with understands the same stream.
    // (It knows no automatic status request, which the driver never sends.)
    const ptraster::Stream other = ptraster::parse(QByteArray(stream).replace(QByteArray("\x1b\x69\x21\x00", 4), QByteArray()));
    QVERIFY2(other.error.isEmpty(), qPrintable(other.error));
    QCOMPARE(int(other.pages.size()), count);
    QVERIFY(other.compressed);
    for (int i = 0; i < count; ++i)
        QCOMPARE(other.pages[std::size_t(i)].lines, s.pages[std::size_t(i)].lines());
}

void TestPtouch::inkStaysOnPrintablePins_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<bool>("twelve");
    QTest::newRow("P700 9 mm") << "PT-P700" << false;
    QTest::newRow("P700 12 mm") << "PT-P700" << true;
    QTest::newRow("P900 12 mm") << "PT-P900" << true;
}

// Uses real text where encodedJob uses frames. The descenders and umlauts reach towards the two
// edges of the band, where a wrong scale or offset would put ink on pins that are not over
// printable tape.
void TestPtouch::inkStaysOnPrintablePins()
{
    QFETCH(QString, model);
    QFETCH(bool, twelve);
    const Model* m = modelNamed(model);
    QVERIFY2(m, qPrintable("Model doesn't exist: " + model));
    const double tape = twelve ? 12 : 9;
    const auto band = tapeBand(*m, report::Mm(tape));
    const auto rep = textRun({QStringLiteral("Rack 12 / Port 48"), QStringLiteral("gjpqy ÄÖÜ"), QStringLiteral("W")}, twelve);
    QString error;
    const Job job = encodeJob(*rep, inOrder(int(rep->pages.size())), *m, report::Mm(tape), {}, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QByteArray stream = job.start;
    for (const QByteArray& p : job.pages)
        stream += p;
    const ptstream::Stream s = ptstream::decode(stream);
    QVERIFY2(s.error.isEmpty(), qPrintable(s.error));
    for (std::size_t i = 0; i < s.pages.size(); ++i) {
        const auto& p = s.pages[i];
        // paperWidth is the size along the tape, so it decides the number of raster lines; the
        // tape's own width decides the pins.
        QCOMPARE(p.lines(), linesFor(rep->pages[i].paperWidth.value(), m->dpi));
        QVERIFY(p.firstPin() >= band->firstPin);
        QVERIFY(p.lastPin() < band->firstPin + band->pins);
        // At least a third of the band has to be covered, more than 16 pins of the 50 on 9 mm
        // tape. Staying inside the band would otherwise also pass for text that came out far too
        // small.
        QVERIFY(p.lastPin() - p.firstPin() > band->pins / 3);   // the text is there, not a speck
    }
}

// Checks that a label is neither mirrored nor turned. The two shapes lie off centre in different
// directions, so a flip along the tape and a flip across it each break a check of their own.
void TestPtouch::orientation()
{
    // A block at the label's left end and a bar along its bottom edge.
    using report::units::mm;
    report::Report rep;
    report::ReportPage* page = rep.AddPage();
    page->SetOrientation(report::poLandscape);
    page->PaperWidth = report::Mm(40);
    page->PaperHeight = report::Mm(12);
    page->LeftMargin = page->TopMargin = page->RightMargin = page->BottomMargin = report::Mm(0);
    report::MemoView* left = page->AddMemo();
    left->SetBounds(0, mm(3), mm(6), mm(6));
    left->Frame.Typ = report::ftAll;
    // A line this thick on a 6 mm box leaves ink 1 mm from the label's left end at half height,
    // the spot tested below.
    left->Frame.Width = mm(3);
    report::MemoView* bottom = page->AddMemo();
    // The bar runs from 9.5 to 10.5 mm down on 12 mm tape. That is below the middle at 6 mm but
    // still inside the printable band, which is about 9.9 mm high.
    bottom->SetBounds(mm(15), mm(9.5), mm(20), mm(1));
    bottom->Frame.Typ = report::ftAll;
    bottom->Frame.Width = mm(0.5);
    const auto prepared = rep.Prepare();
    const Model& m = model("PT-P700");
    const auto band = tapeBand(m, report::Mm(12));
    const Bitmap b = labelBitmap(prepared->pages[0], m, *band);
    const int lines = linesFor(40, 180);
    QCOMPARE(b.lines, lines);
    // Lines follow each other with bytesPerLine bytes each, and pin 0 is the top bit of the first
    // byte: pin 64 is bit 0x80 of byte 8.
    auto inked = [&](int line, int pin) { return bool(b.dots[line * b.bytesPerLine + pin / 8] & (0x80 >> (pin % 8))); };
    // The right end is sent first: the left block is in the last lines.
    const int middlePin = band->firstPin + band->pins / 2;
    QVERIFY(inked(lines - 1 - linesFor(1, 180), middlePin));
    QVERIFY(!inked(linesFor(1, 180), middlePin));
    // Pin 0 side is the bottom edge: the bar inks low pins in the lines of x = 15..35 mm.
    const int barLine = lines - 1 - linesFor(25, 180);
    int low = 0, high = 0;
    for (int p = band->firstPin; p < band->firstPin + band->pins; ++p) {
        if (inked(barLine, p))
            (p < middlePin ? low : high)++;
    }
    QVERIFY(low > 0);
    // The block ends at 6 mm and is not in this line, so ink on a high pin could come only from a
    // bar on the wrong edge.
    QCOMPARE(high, 0);
}

void TestPtouch::refusesWhatCannotPrint_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<double>("tape");
    QTest::addColumn<double>("length");
    QTest::addColumn<bool>("halfCut");
    QTest::addColumn<QString>("error");
    QTest::newRow("no half cut") << "PT-P710BT" << 12.0 << 30.0 << true << "The PT-P710BT cannot half-cut.";
    // Labels are numbered from 1 in messages, though the order counts from 0.
    QTest::newRow("too short") << "PT-P700" << 12.0 << 4.0 << false << "Label 1 is 4 mm long, shorter than the 4.4 mm the PT-P700 prints.";
    QTest::newRow("36 mm on 128 pins") << "PT-P750W" << 36.0 << 30.0 << false << "The PT-P750W cannot print on 36 mm tape.";
    // The printers stop with an error past their longest print data, the label cut short.
    QTest::newRow("too long for tape") << "PT-P750W" << 12.0 << 1001.0 << false
                                       << "Label 1 is 1001 mm long, longer than the 1000 mm the PT-P750W prints on 12 mm tape.";
    // The same printer has a shorter limit for tube than for tape. The width of 5.8 mm alone marks
    // the medium as heat-shrink tube here; the request has no separate field for it.
    QTest::newRow("too long for tube") << "PT-P750W" << 5.8 << 500.5 << false
                                       << "Label 1 is 500.5 mm long, longer than the 500 mm the PT-P750W prints on 5.8 mm heat-shrink 2:1 tube.";
}

void TestPtouch::refusesWhatCannotPrint()
{
    QFETCH(QString, model);
    QFETCH(double, tape);
    QFETCH(double, length);
    QFETCH(bool, halfCut);
    QFETCH(QString, error);
    const auto rep = framedRun({length}, tape);
    JobOptions o;
    o.halfCut = halfCut;
    QString why;
    const Job job = encodeJob(*rep, {0}, *modelNamed(model), report::Mm(tape), o, &why);
    // A refused job has no pages at all, so a caller that overlooks the error has no labels to
    // send.
    QVERIFY(job.pages.empty());
    QCOMPARE(why, error);
}

// The ordinary run: ask for the status, send the labels, follow the printer's report for each. No
// model is set in the request, so it is taken from the code in the status reply.
void TestPtouch::runPrintsAndFollowsEachPage()
{
    SimPrinter printer;
    printer.widthMm = 12;
    SimTransport link(printer);
    const auto rep = framedRun({30, 40, 50}, 12);
    RunRequest r;
    r.report = rep.get();
    r.order = inOrder(3, 2);
    r.waits = quick();
    int idle = 0;
    r.waits.idle = [&] { ++idle; };
    const RunOutcome out = printRun(link, r);
    QVERIFY2(out.ok, qPrintable(out.message));
    QCOMPARE(out.printed, 6);
    QVERIFY(idle >= 6);   // a window gets its turn while each page is awaited
    // Says that the count comes from the printer's own reports. The TCP run below expects false,
    // because nothing comes back on that link.
    QVERIFY(out.reported);
    QCOMPARE(printer.printed(), 6);
    const ptstream::Stream s = ptstream::decode(printer.received());
    QVERIFY2(s.error.isEmpty(), qPrintable(s.error));
    // One question covers the whole run. The reports of finished pages arrive unasked, so six
    // labels do not lead to six requests.
    QCOMPARE(s.statusRequests, 1);
    QCOMPARE(s.initialisations, 1);
    QCOMPARE(int(s.pages.size()), 6);
    // The fourth page is the 30 mm label again, which shows that the copies come as whole sets;
    // with copies side by side it would be the 40 mm one.
    QCOMPARE(s.pages[3].lines(), linesFor(30, 180));
    // The printer said laminated: the print information says so too.
    QCOMPARE(s.pages[0].mediaType, 0x01);
    // Flag 0x02 marks the media type as valid, as 0x04 does for the width.
    QVERIFY(s.pages[0].infoFlags & 0x02);
}

// Cases in which the run has to end before label data is sent, so that no tape is wasted and the
// message can say that nothing was printed.
void TestPtouch::runStopsBeforeTapeMoves_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<unsigned>("errors");
    QTest::addColumn<bool>("answers");
    QTest::addColumn<int>("modelCode");
    QTest::addColumn<bool>("commandLine");   // the command line's run, else the print dialog's
    QTest::addColumn<QString>("message");
    QTest::newRow("no tape") << 0 << unsigned(NoMedia) << true << 0x67 << false
                             << "The PT-P700 on USB cannot print: there is no tape in it; nothing was printed.";
    QTest::newRow("cover open") << 12 << unsigned(CoverOpen) << true << 0x67 << false
                                << "The PT-P700 on USB cannot print: its cover is open; nothing was printed.";
    QTest::newRow("9 mm tape for a 12 mm run") << 9 << 0u << true << 0x67 << false
                                               << "The PT-P700 on USB has 9 mm tape loaded, but these labels are for 12 mm tape; nothing was printed.";
    // The 0.3 s is statusMs from quick(). A printer that keeps silent on USB is an error, while on
    // a plain TCP link a run goes on without an answer.
    QTest::newRow("no answer") << 12 << 0u << false << 0x67 << true
                               << "The PT-P700 on USB did not answer a status request within 0.3 s. Nothing was printed.";
    // The model asked for in the words of the front end the run is for.
    QTest::newRow("unknown model") << 12 << 0u << true << 0x6a << false
                                   << QStringLiteral("The PT-P700 on USB reports itself as model 0x6a, which this program does not know; "
                                                     "choose its model when adding it by its address (%1).").arg(printing::ptouch::modelNames());
    QTest::newRow("unknown model, command line") << 12 << 0u << true << 0x6a << true
                                   << QStringLiteral("The PT-P700 on USB reports itself as model 0x6a, which this program does not know; name it with --model (%1).").arg(printing::ptouch::modelNames());
}

void TestPtouch::runStopsBeforeTapeMoves()
{
    QFETCH(int, width);
    QFETCH(unsigned, errors);
    QFETCH(bool, answers);
    QFETCH(int, modelCode);
    QFETCH(bool, commandLine);
    QFETCH(QString, message);
    SimPrinter printer;
    printer.widthMm = width;
    printer.errors = errors;
    printer.answersStatus = answers;
    printer.modelCode = modelCode;
    SimTransport link(printer);
    const auto rep = framedRun({30, 40}, 12);
    RunRequest r;
    r.report = rep.get();
    r.order = inOrder(2);
    r.waits = quick();
    r.asker = commandLine ? Asker::CommandLine : Asker::Dialog;
    bool asked = false;
    // Answers no to the question about the tape, and notes that it was asked at all.
    r.confirm = [&](const QString&) { asked = true; return false; };
    const RunOutcome out = printRun(link, r);
    QVERIFY(!out.ok);
    QVERIFY(out.nothingMoved);
    QCOMPARE(out.message, message);
    // The question belongs to the one row with a different tape and no error. A printer that
    // cannot print is refused outright, since a yes would not help there.
    QCOMPARE(asked, width == 9 && !errors);
    // Nothing but the question reached the printer.
    const ptstream::Stream s = ptstream::decode(printer.received());
    QVERIFY2(s.error.isEmpty(), qPrintable(s.error));
    // The status request is all the printer may have received, and the decoder accepts a stream
    // without pages.
    QCOMPARE(int(s.pages.size()), 0);
    QCOMPARE(printer.printed(), 0);
}

// When the user agrees to print on the other tape, the labels have to be fitted to the tape that
// is loaded. With the 12 mm band, pins 29 to 98 would print past the edge of the 9 mm tape.
void TestPtouch::confirmedOtherTapeUsesItsBand()
{
    SimPrinter printer;
    printer.widthMm = 9;
    SimTransport link(printer);
    const auto rep = framedRun({30}, 12);
    RunRequest r;
    r.report = rep.get();
    r.order = {0};
    r.waits = quick();
    QString question;
    r.confirm = [&](const QString& q) { question = q; return true; };
    const RunOutcome out = printRun(link, r);
    QVERIFY2(out.ok, qPrintable(out.message));
    QCOMPARE(question, QStringLiteral("The PT-P700 on USB has 9 mm tape loaded, but these labels are for 12 mm tape."));
    const ptstream::Stream s = ptstream::decode(printer.received());
    QCOMPARE(int(s.pages.size()), 1);
    QCOMPARE(s.pages[0].widthMm, 9);
    // 39 to 88 is the PT-P700's band for 9 mm tape, 39 + 50 - 1 = 88.
    QVERIFY(s.pages[0].firstPin() >= 39);
    QVERIFY(s.pages[0].lastPin() <= 88);
}

// `after` is the number of labels that come out before the fault. The rows "stall" and "silent" do
// not use it.
void TestPtouch::runFailsMidway_data()
{
    QTest::addColumn<QString>("cue");
    QTest::addColumn<int>("after");
    QTest::addColumn<int>("printed");
    QTest::addColumn<QString>("message");
    QTest::newRow("cover opens") << "cover" << 2 << 2 << "The PT-P700 on USB stopped: its cover is open; 2 of 5 labels came out.";
    QTest::newRow("overheats") << "heat" << 0 << 0 << "The PT-P700 on USB stopped: its print head is overheated; let it cool down; none of the 5 labels came out.";
    QTest::newRow("unplugged") << "unplug" << 3 << 3 << "The PT-P700 on USB stopped taking the job: it was unplugged; 3 of 5 labels came out.";
    QTest::newRow("stalls") << "stall" << 0 << 1 << "The PT-P700 on USB stopped taking the job: it took no data for 0.3 s; 1 of 5 labels came out.";
    // Label 1 was sent but not confirmed, so it may or may not have come out. The message gives a
    // range, and `printed` holds the lower end.
    QTest::newRow("never reports a page") << "silent" << 0 << 0 << "The PT-P700 on USB did not report label 1 printed within 0.4 s; at least 0, at most 1 of 5 labels came out.";
}

void TestPtouch::runFailsMidway()
{
    QFETCH(QString, cue);
    QFETCH(int, after);
    QFETCH(int, printed);
    QFETCH(QString, message);
    SimPrinter printer;
    const auto rep = framedRun({30, 30, 30, 30, 30}, 12);
    RunRequest r;
    r.report = rep.get();
    r.order = inOrder(5);
    r.waits = quick();
    if (cue == QStringLiteral("cover"))
        printer.coverOpenAfter = after;
    else if (cue == QStringLiteral("heat"))
        printer.overheatAfter = after;
    else if (cue == QStringLiteral("unplug"))
        printer.unplugAfter = after;
    else if (cue == QStringLiteral("silent"))
        printer.reportsPages = false;
    else {
        // Takes the question and the first page, then nothing.
        Job job = encodeJob(*rep, r.order, model("PT-P700"), report::Mm(12), {}, nullptr);
        // The limit falls 10 bytes into the second page: the start, the status request and the
        // first page get through whole, so one label comes out. The job is encoded here just to
        // learn the size of that page.
        printer.stallAfterBytes = int(jobStart().size() + statusRequest().size() + job.pages[0].size() + 10);
    }
    SimTransport link(printer);
    const RunOutcome out = printRun(link, r);
    QVERIFY(!out.ok);
    QCOMPARE(out.message, message);
    QCOMPARE(out.printed, printed);
    // Once label data has been sent, this is false even in the rows where no label came out.
    QVERIFY(!out.nothingMoved);
}

void TestPtouch::deviceAddresses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("serial");
    // Port 9100 is the default and is filled in for USB addresses too, where it has no use.
    QTest::newRow("usb") << "usb" << true << "" << 9100 << "";
    QTest::newRow("usb serial") << "usb:E8Z123456" << true << "" << 9100 << "E8Z123456";
    QTest::newRow("tcp") << "tcp:10.0.0.5" << true << "10.0.0.5" << 9100 << "";
    QTest::newRow("tcp port") << "tcp:printer.lan:9101" << true << "printer.lan" << 9101 << "";
    // The brackets keep the colons of the address apart from the one before the port.
    QTest::newRow("ipv6") << "tcp:[fe80::1]:9100" << true << "fe80::1" << 9100 << "";
    // Without brackets the whole text is the host; the last ":1" must not be read as a port.
    QTest::newRow("bare ipv6") << "tcp:fe80::1" << true << "fe80::1" << 9100 << "";
    QTest::newRow("no host") << "tcp:" << false << "" << 0 << "";
    QTest::newRow("port 0") << "tcp:host:0" << false << "" << 0 << "";
    QTest::newRow("port too big") << "tcp:host:70000" << false << "" << 0 << "";
    // A host that starts with a dash is refused, so it cannot be mistaken for an option where the
    // address is passed on.
    QTest::newRow("option as host") << "tcp:-x" << false << "" << 0 << "";
    QTest::newRow("space") << "tcp:a b" << false << "" << 0 << "";
    QTest::newRow("lpt") << "lpt1" << false << "" << 0 << "";
    // A colon announces a serial number. "usb:" is therefore an error and does not fall back to
    // any printer on USB, as plain "usb" does.
    QTest::newRow("empty serial") << "usb:" << false << "" << 0 << "";
}

void TestPtouch::deviceAddresses()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, serial);
    QString error;
    const auto a = parseDeviceAddress(text, &error);
    QCOMPARE(bool(a), ok);
    if (!ok) {
        QVERIFY(!error.isEmpty());
        QVERIFY(error.endsWith(u'.'));
        // `a` is empty in these rows, so the comparisons below must not be reached.
        return;
    }
    QCOMPARE(a->host, host);
    QCOMPARE(int(a->port), port);
    QCOMPARE(a->serial, serial);
    // text() has to give an address that parses back to the same host; for IPv6 that puts the form
    // it writes to the test as well.
    QCOMPARE(parseDeviceAddress(a->text(), &error)->host, host);
}

// On the raw TCP link the printer does not answer status requests, so the run must know its model
// beforehand, send no question and count on no reports.
void TestPtouch::tcpPrintsWithoutWaitingForStatus()
{
    SimPrinter printer;
    printer.answersStatus = false;
    TcpPrinter server(printer);
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    const Model& m = model("PT-P750W");
    TcpTransport link(QStringLiteral("127.0.0.1"), server.port(), QString::fromLatin1(m.name));
    QVERIFY2(link.open(2000, &error), qPrintable(error));
    QStringList lines;
    for (int i = 0; i < 200; ++i)
        lines << QStringLiteral("Port %1 / Rack %2").arg(i).arg(i % 7);
    const auto rep = textRun(lines);
    RunRequest r;
    r.report = rep.get();
    r.order = inOrder(int(lines.size()));
    // Has to be given: without a status reply there is nothing to tell the model by.
    r.model = &m;
    r.options.halfCut = true;
    r.options.cut = Cut::AtEnd;
    // Long waits: the run must not spend them, since it never asks.
    r.waits.statusMs = 60000;
    r.waits.pageMs = 60000;
    QElapsedTimer t;
    t.start();
    const RunOutcome out = printRun(link, r);
    QVERIFY2(out.ok, qPrintable(out.message));
    QVERIFY(!out.reported);
    // Half of one 60 s wait, so spending even a single one of them fails the test, while a slow
    // machine still has time for 200 labels.
    QVERIFY(t.elapsed() < 30000);
    QCOMPARE(out.notes, QStringList{QStringLiteral("The PT-P750W at 127.0.0.1:%1 cannot be asked for its tape over this connection; the tape is not checked.").arg(server.port())});
    // The run is over once its data is handed to the connection; the simulated printer may still
    // be reading, so the count is polled.
    QTRY_COMPARE(printer.printed(), 200);
    const ptstream::Stream s = ptstream::decode(printer.received());
    QVERIFY2(s.error.isEmpty(), qPrintable(s.error));
    QCOMPARE(s.statusRequests, 0);
    QCOMPARE(s.initialisations, 1);
    QCOMPARE(int(s.pages.size()), 200);
    for (std::size_t i = 0; i < s.pages.size(); ++i) {
        QCOMPARE(s.pages[i].lines(), linesFor(rep->pages[i].paperWidth.value(), 180));
        // With Cut::AtEnd the last of the 200 labels alone has the cut bit, while the half cut is
        // set on every page.
        QCOMPARE(bool(s.pages[i].mode & 0x40), i + 1 == s.pages.size());
        QVERIFY(s.pages[i].advanced & 0x04);
    }
}

void TestPtouch::tcpFailures_data()
{
    QTest::addColumn<QString>("cue");
    QTest::addColumn<QString>("start");
    // Just the beginning is fixed here: the port is different from run to run, and how much was
    // taken before the break depends on buffering.
    QTest::newRow("hangs up after label 3") << "unplug" << "The PT-P750W at 127.0.0.1:";
    QTest::newRow("stops reading") << "stall" << "The PT-P750W at 127.0.0.1:";
}

void TestPtouch::tcpFailures()
{
    QFETCH(QString, cue);
    QFETCH(QString, start);
    SimPrinter printer;
    if (cue == QStringLiteral("unplug"))
        printer.unplugAfter = 3;
    else
        printer.stallAfterBytes = 20000;
    TcpPrinter server(printer);
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    const Model& m = model("PT-P750W");
    TcpTransport link(QStringLiteral("127.0.0.1"), server.port(), QString::fromLatin1(m.name));
    QVERIFY2(link.open(2000, &error), qPrintable(error));
    // Enough data that it cannot all vanish into buffers.
    const auto prepared = stripedRun(60);
    RunRequest r;
    r.report = prepared.get();
    r.order = inOrder(60);
    r.model = &m;
    r.waits = quick();
    // Longer than in quick(), and the message checked at the end has this value as "0.5 s".
    r.waits.stallMs = 500;
    const RunOutcome out = printRun(link, r);
    QVERIFY(!out.ok);
    QVERIFY2(out.message.startsWith(start), qPrintable(out.message));
    // What the printer took whole, where the connection can tell, else that it cannot.
    QVERIFY2(out.message.contains(QStringLiteral("this connection cannot tell how many of the 60 labels reached the printer or came out"))
                 || out.message.contains(QStringLiteral(" 60 labels whole")),
             qPrintable(out.message));
    // Data in socket buffers does not count as printed. A run that took a successful write for a
    // finished label could reach 60 here.
    QVERIFY(out.printed < 60);
    if (cue == QStringLiteral("stall"))
        QVERIFY2(out.message.contains(QStringLiteral("it took no data for 0.5 s")), qPrintable(out.message));
}

void TestPtouch::tcpUnreachable()
{
    // A port nobody listens on: taken and given back.
    QTcpServer probe;
    // Without a port number the system picks a free one. It is read before close(), and connecting
    // to it afterwards is refused at once.
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    TcpTransport link(QStringLiteral("127.0.0.1"), port, QStringLiteral("PT-P750W"));
    QString error;
    QVERIFY(!link.open(2000, &error));
    // The reason in the brackets comes from the system and varies, so the comparison stops at the
    // bracket.
    QVERIFY2(error.startsWith(QStringLiteral("The PT-P750W at 127.0.0.1:%1 could not be reached (").arg(port)), qPrintable(error));
}

// Builds SNMP answers from the inside out, each layer being a tag, a length and its content. One
// good answer is varied in a single point per row, so a row that fails names the check that is
// missing.
void TestPtouch::snmpAnswers_data()
{
    QTest::addColumn<QByteArray>("response");
    QTest::addColumn<bool>("ok");
    // A GET response (0xA2), request id 0x1234, no error, one varbind with a 4-byte string.
    auto response = [](int pduTag, int id, int status, const QByteArray& value) {
        const QByteArray oid = QByteArray::fromHex("060e") + QByteArray::fromHex("2b06010401930303030901060100");
        QByteArray varbind = oid + value;
        // The length fits in one byte because every layer stays under 128: the pair is 22 bytes,
        // the PDU 36 and the whole message 49. A much longer value would need the long form of the
        // length.
        varbind = QByteArray(1, char(0x30)) + char(varbind.size()) + varbind;
        varbind = QByteArray(1, char(0x30)) + char(varbind.size()) + varbind;
        // The request id takes the place of bytes 2 and 3, high byte first. After it come the
        // error status from the row and an error index of 0.
        QByteArray pdu = QByteArray::fromHex("02021234").replace(2, 2, QByteArray(1, char(id >> 8)) + char(id & 0xFF))
                         + QByteArray::fromHex("0201") + char(status) + QByteArray::fromHex("020100") + varbind;
        pdu = QByteArray(1, char(pduTag)) + char(pdu.size()) + pdu;
        QByteArray msg = QByteArray::fromHex("020101") + QByteArray::fromHex("0406") + "public" + pdu;
        return QByteArray(1, char(0x30)) + char(msg.size()) + msg;
    };
    QTest::newRow("answer") << response(0xA2, 0x1234, 0, QByteArray::fromHex("040480204230")) << true;
    // A late answer to an earlier request looks just like this and must not be taken for the
    // current one.
    QTest::newRow("other request id") << response(0xA2, 0x1235, 0, QByteArray::fromHex("040480204230")) << false;
    QTest::newRow("error status") << response(0xA2, 0x1234, 2, QByteArray::fromHex("040480204230")) << false;
    // The tag 0x80 says that the agent has no such object. The error status is 0 all the same, so
    // the tag of the value has to be checked too.
    QTest::newRow("no such object") << response(0xA2, 0x1234, 0, QByteArray::fromHex("8000")) << false;
    QTest::newRow("a request, not an answer") << response(0xA0, 0x1234, 0, QByteArray::fromHex("040480204230")) << false;
    QByteArray longLength = response(0xA2, 0x1234, 0, QByteArray::fromHex("040480204230"));
    // 0x84 announces four length bytes. The next four, 02 01 01 04, then read as more than 33
    // million, far past the end of the packet.
    longLength[1] = char(0x84);
    QTest::newRow("length past the end") << longLength << false;
    QTest::newRow("cut short") << response(0xA2, 0x1234, 0, QByteArray::fromHex("040480204230")).chopped(3) << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestPtouch::snmpAnswers()
{
    QFETCH(QByteArray, response);
    QFETCH(bool, ok);
    // Gives the content of the string without its tag and length, the four bytes 80 20 42 30 in
    // the good row.
    const auto value = snmpOctetValue(response, 0x1234);
    QCOMPARE(bool(value), ok);
    if (ok)
        QCOMPARE(*value, QByteArray::fromHex("80204230"));
    // The request this program sends is one a real agent takes (see below); its shape:
    const QByteArray request = snmpGetRequest(kStatusOid, "public", 0x1234);
    // The second byte counts what follows it, so it is the size less the two bytes of the header.
    // This form holds as long as the request stays below 128 bytes.
    QCOMPARE(request.left(2), QByteArray::fromHex("30") + char(request.size() - 2));
}

// Has a real agent serve the status block, reads it with snmpStatus, then lets two print runs use
// it as their side channel. Requests and answers built by the same hands could agree on a mistake;
// the agent would not.
void TestPtouch::snmpStatusFromSnmpd()
{
    const QString snmpd = QStringLiteral("/usr/sbin/snmpd");
    QVERIFY2(QFile::exists(snmpd), "snmpd is not installed (scripts/packages.d/test-printing.txt)");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The status a PT-P750W with 12 mm laminated black-on-white tape gives.
    const QByteArray status = SimPrinter::status(0x68, 12, 0x01, 0, 0x00);
    QFile conf(dir.filePath(QStringLiteral("snmpd.conf")));
    QVERIFY(conf.open(QIODevice::WriteOnly));
    conf.write("rocommunity public 127.0.0.1\n");
    // The override makes the agent answer this one object with the given bytes, so no printer and
    // no agent extension is needed.
    conf.write("override ." + QByteArray(kStatusOid) + " octet_str 0x" + status.toHex() + "\n");
    conf.close();
    QUdpSocket probe;
    QVERIFY(probe.bind(QHostAddress::LocalHost, 0));
    const quint16 port = probe.localPort();
    probe.close();
    QProcess agent;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Keeps the agent's state files in the temporary directory, since the test may not be allowed
    // to write to the system's own.
    env.insert(QStringLiteral("SNMP_PERSISTENT_DIR"), dir.filePath(QStringLiteral("persist")));
    env.insert(QStringLiteral("MIBS"), QString());
    agent.setProcessEnvironment(env);
    // -f keeps the agent in the foreground, so that it stays the child that QProcess can end. -Lo
    // sends its log to standard output for the failure message below, and -C with -c leaves this
    // configuration file as the only one read.
    agent.start(snmpd, {QStringLiteral("-f"), QStringLiteral("-Lo"), QStringLiteral("-C"), QStringLiteral("-c"), conf.fileName(),
                        QStringLiteral("-p"), dir.filePath(QStringLiteral("pid")), QStringLiteral("udp:127.0.0.1:%1").arg(port)});
    QVERIFY(agent.waitForStarted(5000));
    std::optional<Status> got;
    // Asked until the agent is up; a printer not heard from is asked only briefly each time.
    for (QDeadlineTimer up(10000); !got && !up.hasExpired();)
        got = snmpStatus(QStringLiteral("127.0.0.1"), port, 200);
    QVERIFY2(got, agent.readAll().constData());
    QCOMPARE(statusLine(QStringLiteral("PT-P750W"), *got), QStringLiteral("PT-P750W: 12 mm laminated tape, black on white, ready"));

    // A run on the network printer checks that tape before anything is sent on port 9100.
    SimPrinter printer;
    TcpPrinter server(printer);
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    // The order matters, as both runs share one printer: the 9 mm run has to leave it without a
    // single byte, and then the 12 mm run accounts for the one label printed.
    for (const double tape : {9.0, 12.0}) {
        TcpTransport link(QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("PT-P750W"));
        QVERIFY2(link.open(2000, &error), qPrintable(error));
        const auto rep = framedRun({30}, tape);
        RunRequest r;
        r.report = rep.get();
        r.order = {0};
        r.model = modelNamed(QStringLiteral("PT-P750W"));
        // With this set the run gets the tape over SNMP although the print connection itself
        // cannot be asked. The port is captured by value, so the function does not depend on the
        // loop.
        r.sideStatus = [port] { return snmpStatus(QStringLiteral("127.0.0.1"), port, 1000); };
        const RunOutcome out = printRun(link, r);
        if (tape == 9.0) {
            QVERIFY(!out.ok);
            // The agent keeps reporting 12 mm. No confirm function is set, so a different tape
            // ends the run without a question.
            QCOMPARE(out.message, QStringLiteral("The PT-P750W at 127.0.0.1:%1 has 12 mm tape loaded, but these labels are for 9 mm tape; nothing was printed.").arg(server.port()));
            QCOMPARE(printer.received(), QByteArray());
        } else {
            QVERIFY2(out.ok, qPrintable(out.message));
            QVERIFY(out.notes.isEmpty());   // the tape was checked
            QTRY_COMPARE(printer.printed(), 1);
        }
    }
    // A check that fails earlier returns before this point; the QProcess destructor then kills the
    // agent, and the temporary directory goes after it because it was declared first.
    agent.terminate();
    QVERIFY(agent.waitForFinished(5000));
}

// A core application is enough: the sockets and the agent process need an event loop, but no
// display.
QTEST_GUILESS_MAIN(TestPtouch)
#include "test_ptouch.moc"
