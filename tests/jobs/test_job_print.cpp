// --job printed as a script prints it: on a queue of a private CUPS scheduler with the Brother
// tape driver, and straight to a simulated P-touch on a loopback port. One print takes one
// medium: --runs picks it, and a job of several media is refused before anything is sent.
#include "CliRunner.h"
#include "CupsServer.h"
#include "JobFixtures.h"
#include "JobRuns.h"
#include "PtRaster.h"
#include "PtouchStream.h"
#include "SimPrinter.h"
#include "TcpPrinter.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using namespace jobs;

namespace {

const QString kTape9 = QStringLiteral("TW_JOB_P700_9");
const QString kTape12 = QStringLiteral("TW_JOB_P700_12");
// The fixture's runs by medium, as a technician reads them off --list.
const QString kRuns12 = QStringLiteral("1-3");
const QString kRuns9 = QStringLiteral("4,8-13");
const QString kSheets = QStringLiteral("5-7");
const QString kMixed = QStringLiteral("The runs need different media (runs 1,2,3 on 12 mm tape; runs 4,8,9,10,11,12,13 on 9 mm tape; "
                                      "runs 5,6,7 on A4 sheets); print one medium at a time with --runs.");

// The labels the runs make, in the order given.
std::shared_ptr<const report::PreparedReport> expectedPages(const QString& runs)
{
    const TJob job = everyKindJob();
    QString why;
    const auto chosen = parseRunList(runs, qsizetype(job.runs.size()), &why);
    return chosen ? prepareRuns(job, *chosen) : nullptr;
}

bool hasText(const report::PreparedPage& page)
{
    for (const auto& b : page.boxes)
        if (!b.box.Text.trimmed().isEmpty())
            return true;
    return false;
}

// Each page printed as long as its label, within what the printer's lines can hold.
void checkLengths(const std::vector<double>& printedMm, const report::PreparedReport& expected)
{
    QCOMPARE(printedMm.size(), expected.pages.size());
    for (std::size_t i = 0; i < printedMm.size(); ++i) {
        const double lengthMm = expected.pages[i].paperWidth.value();
        QVERIFY2(std::abs(printedMm[i] - lengthMm) <= 0.4,
                 qPrintable(QStringLiteral("label %1: printed %2 mm of %3 mm").arg(i + 1).arg(printedMm[i]).arg(lengthMm)));
    }
}

} // namespace

class TestJobPrint : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { FServer.stop(); }
    void printsOneMediumOnAQueue_data();
    void printsOneMediumOnAQueue();
    void mixedMediaRefusedOnAQueue();
    void printsOneMediumOnTheDevice();
    void mixedMediaRefusedOnTheDevice_data();
    void mixedMediaRefusedOnTheDevice();
    void sheetsRefusedOnTheDevice();

private:
    CupsServer FServer;
    QTemporaryDir FDir;
    QString FJob;
};

void TestJobPrint::initTestCase()
{
    QVERIFY(FDir.isValid());
    FJob = FDir.filePath(QStringLiteral("site.tgj"));
    QCOMPARE(saveJob(everyKindJob(), FJob), QString());
    // The test command installs these (scripts/packages.d/test-printing.txt).
    QVERIFY2(QFile::exists("/usr/lib/cups/filter/rastertoptch"),
             "the Brother tape driver is missing (Debian package printer-driver-ptouch)");
    QVERIFY2(!QStandardPaths::findExecutable("gs").isEmpty(), "ghostscript is missing (Debian package ghostscript)");
    QString why;
    QVERIFY2(FServer.start(&why), qPrintable("no private CUPS scheduler: " + why));
    const QString ppd = QStringLiteral("ptouch:0/ppd/ptouch-driver/Brother-PT-P700-ptouch-pt.ppd");
    QVERIFY2(FServer.addQueue(kTape9, ppd, {"printer-error-policy=abort-job", "PageSize=tz-9"}, &why), qPrintable(why));
    QVERIFY2(FServer.addQueue(kTape12, ppd, {"printer-error-policy=abort-job", "PageSize=tz-12"}, &why), qPrintable(why));
}

void TestJobPrint::printsOneMediumOnAQueue_data()
{
    QTest::addColumn<QString>("runs");
    QTest::addColumn<QString>("queue");
    QTest::addColumn<int>("tapeMm");
    QTest::addColumn<QString>("warning");   // what the print dialog would have asked
    QTest::newRow("the 9 mm runs") << kRuns9 << kTape9 << 9 << QString();
    // The patch panel's strip of one 12.5 mm port.
    QTest::newRow("the 12 mm runs") << kRuns12 << kTape12 << 12
                                    << QStringLiteral("Warning: Label 3 is 12.5 mm long, shorter than the 12.7 mm the printer \"%1\" can cut.")
                                           .arg(kTape12);
    QTest::newRow("one run") << QStringLiteral("4") << kTape9 << 9 << QString();
}

void TestJobPrint::printsOneMediumOnAQueue()
{
    QFETCH(QString, runs);
    QFETCH(QString, queue);
    QFETCH(int, tapeMm);
    QFETCH(QString, warning);
    const auto expected = expectedPages(runs);
    QVERIFY(expected && !expected->pages.empty());
    const int before = FServer.lastJob();
    const CliRun r = runTagwright({"--job", FJob, "--runs", runs, "--print", queue});
    QCOMPARE(r.errText(), warning);
    QCOMPARE(r.exitCode, 0);

    // One print job, holding every label of the runs.
    const std::vector<int> jobs = FServer.jobsAfter(queue, before);
    QCOMPARE(jobs.size(), std::size_t(1));
    QString why;
    QVERIFY2(FServer.waitForJob(queue, jobs.front(), &why), qPrintable(why));
    QFile out(FServer.outputFile(queue));
    QVERIFY(out.open(QIODevice::ReadOnly));
    const ptraster::Stream st = ptraster::parse(out.readAll());
    QVERIFY2(st.error.isEmpty(), qPrintable(st.error));
    std::vector<double> printed;
    for (const ptraster::Page& page : st.pages) {
        QCOMPARE(page.tapeWidthMm.value_or(-1), tapeMm);
        // Simple Labels' empty line is an empty label; every other one inks.
        if (printed.size() < expected->pages.size() && hasText(expected->pages[printed.size()]))
            QVERIFY2(page.firstInkedPin >= 0, qPrintable(QStringLiteral("label %1 is blank").arg(printed.size() + 1)));
        printed.push_back(page.lines / (180 / 25.4));
    }
    checkLengths(printed, *expected);
}

// Without --runs the job holds three media: refused in one sentence naming them, and nothing
// reaches the print system.
void TestJobPrint::mixedMediaRefusedOnAQueue()
{
    const int before = FServer.lastJob();
    const CliRun r = runTagwright({"--job", FJob, "--print", kTape9});
    QCOMPARE(r.exitCode, 2);
    QCOMPARE(r.errText(), kMixed);
    QCOMPARE(FServer.lastJob(), before);
}

void TestJobPrint::printsOneMediumOnTheDevice()
{
    SimPrinter printer;
    printer.widthMm = 12;
    TcpPrinter server(printer);
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    const auto expected = expectedPages(kRuns12);
    QVERIFY(expected);
    const CliRun r = runTagwright({"--job", FJob, "--runs", kRuns12, "--device", QStringLiteral("tcp:127.0.0.1:%1").arg(server.port()),
                                   "--model", "PT-P750W"});
    QVERIFY2(r.exitCode == 0, qPrintable(r.errText()));
    QTRY_COMPARE(printer.printed(), int(expected->pages.size()));
    const ptstream::Stream s = ptstream::decode(printer.received());
    QVERIFY2(s.error.isEmpty(), qPrintable(s.error));
    QCOMPARE(s.initialisations, 1);   // one run on the printer
    std::vector<double> printed;
    for (const ptstream::Page& page : s.pages) {
        QCOMPARE(page.widthMm, 12);
        printed.push_back(page.lines() / (180 / 25.4));
    }
    checkLengths(printed, *expected);
}

void TestJobPrint::mixedMediaRefusedOnTheDevice_data()
{
    QTest::addColumn<QStringList>("runs");   // --runs and its value, or nothing
    QTest::addColumn<QString>("says");
    QTest::newRow("the whole job") << QStringList{} << kMixed;
    QTest::newRow("runs of two widths") << QStringList{"--runs", "3-4"}
                                        << QStringLiteral("The runs need different media (run 3 on 12 mm tape; run 4 on 9 mm tape); "
                                                          "print one medium at a time with --runs.");
}

// The printer is not spoken to at all: nothing on it to cut short.
void TestJobPrint::mixedMediaRefusedOnTheDevice()
{
    QFETCH(QStringList, runs);
    QFETCH(QString, says);
    SimPrinter printer;
    TcpPrinter server(printer);
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    const CliRun r = runTagwright(QStringList{"--job", FJob} + runs +
                                  QStringList{"--device", QStringLiteral("tcp:127.0.0.1:%1").arg(server.port()), "--model", "PT-P750W"});
    QCOMPARE(r.exitCode, 2);
    QCOMPARE(r.errText(), says);
    QCOMPARE(server.connections(), 0);
    QCOMPARE(printer.received(), QByteArray());
}

// The sheets of block runs picked alone are no tape labels: the tape printer is sent nothing.
void TestJobPrint::sheetsRefusedOnTheDevice()
{
    SimPrinter printer;
    TcpPrinter server(printer);
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    const CliRun r = runTagwright({"--job", FJob, "--runs", kSheets, "--device", QStringLiteral("tcp:127.0.0.1:%1").arg(server.port()),
                                   "--model", "PT-P750W"});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.errText(), QStringLiteral("Only tape labels of one width can be printed on the PT-P750W at 127.0.0.1:%1.").arg(server.port()));
    QCOMPARE(printer.received(), QByteArray());
}

QTEST_GUILESS_MAIN(TestJobPrint)
#include "test_job_print.moc"
