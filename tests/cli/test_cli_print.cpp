// The command line's --print on a private CUPS scheduler with the Brother tape driver: what
// the driver would send to the printer holds every label at its own length.
#include "CliRunner.h"
#include "CupsServer.h"
#include "PtRaster.h"

#include "PreparedFile.h"
#include "PreparedReport.h"
#include "SimpleLabelPages.h"

#include <cups/cups.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <csignal>

namespace {

const QString kP700 = QStringLiteral("TW_CLI_P700");   // 9 mm tape loaded
// A slow stand-in driver: 12 pages, one every 0.4 s.
const QString kSlow = QStringLiteral("TW_CLI_SLOW");
// One page, then no progress for 30 s.
const QString kStalling = QStringLiteral("TW_CLI_STALLING");
const QString kLostAnswer = QStringLiteral("The print system stopped answering; 3 labels may not have printed.");

// The program gives up after a second without progress instead of a minute.
const QString kShortStall = QStringLiteral("TAGWRIGHT_PRINT_STALL_SECONDS=1");

const QStringList kLines{"PATCH PANEL 1", "PATCH PANEL 12", "ODF-3 TRAY 1 PORT 24"};

QByteArray listBytes(const QStringList& lines)
{
    return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

std::shared_ptr<const report::PreparedReport> expectedRun(const QStringList& lines, LabelLayout::TapeWidth tape)
{
    report::Report rep;
    LabelLayout::AddSimpleLabelPages(rep, lines, tape, 1);
    return rep.Prepare();
}

} // namespace

class TestCliPrint : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { FServer.stop(); }
    void printsEveryLabelAtItsLength_data();
    void printsEveryLabelAtItsLength();
    void printsStripsAndWraps_data();
    void printsStripsAndWraps();
    void wrongTapeIsSaid();
    void unknownQueue();
    void noPrintSystem();
    void stoppedQueueIsNotDone();
    void longRunIsFollowedWhileItProgresses();
    void runWithoutProgressIsStillPrinting();
    void lostPrintSystemIsNotDone_data();
    void lostPrintSystemIsNotDone();
    void hugeSettingsFileIsReadOnlyForTheDriversOptions();

private:
    // The driver's output of the job the last command made.
    QByteArray lastJobOutput(int jobBefore);

    CupsServer FServer;
    QTemporaryDir FDir;
};

void TestCliPrint::initTestCase()
{
    // The test command installs these (scripts/packages.d/test-printing.txt).
    QVERIFY2(QFile::exists("/usr/lib/cups/filter/rastertoptch"),
             "the Brother tape driver is missing (Debian package printer-driver-ptouch)");
    QVERIFY2(!QStandardPaths::findExecutable("gs").isEmpty(), "ghostscript is missing (Debian package ghostscript)");
    QString why;
    QVERIFY2(FServer.start(&why), qPrintable("no private CUPS scheduler: " + why));
    QVERIFY2(FServer.addQueue(kP700, "ptouch:0/ppd/ptouch-driver/Brother-PT-P700-ptouch-pt.ppd",
                              {"printer-error-policy=abort-job", "PageSize=tz-9"}, &why),
             qPrintable(why));
    QVERIFY2(FServer.addSlowQueue(kSlow, 12, 400, 0, &why), qPrintable(why));
    QVERIFY2(FServer.addSlowQueue(kStalling, 1, 200, 30000, &why), qPrintable(why));
}

QByteArray TestCliPrint::lastJobOutput(int jobBefore)
{
    const int job = FServer.lastJob();
    if (job <= jobBefore) {
        qWarning("no job reached the scheduler");
        return {};
    }
    QString why;
    if (!FServer.waitForJob(kP700, job, &why)) {
        qWarning("%s", qPrintable(why));
        return {};
    }
    QFile f(FServer.outputFile(kP700));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void TestCliPrint::printsEveryLabelAtItsLength_data()
{
    QTest::addColumn<bool>("saved");
    QTest::newRow("a list") << false;
    QTest::newRow("a saved run") << true;
}

void TestCliPrint::printsEveryLabelAtItsLength()
{
    QFETCH(bool, saved);
    const auto expected = expectedRun(kLines, LabelLayout::TapeWidth::Tape9mm);
    QStringList args;
    CliOptions o;
    if (saved) {
        const QString tgp = FDir.filePath(QStringLiteral("run.tgp"));
        QCOMPARE(report::savePreparedFile(*expected, tgp), QString());
        args = {"--open", tgp, "--print", kP700};
    } else {
        args = {"--simple", "--print", kP700, "-"};
        o.input = listBytes(kLines);
    }
    const int before = FServer.lastJob();
    const CliRun r = runTagwright(args, o);
    QCOMPARE(r.errText(), QString());
    QCOMPARE(r.exitCode, 0);

    const ptraster::Stream st = ptraster::parse(lastJobOutput(before));
    QVERIFY2(st.error.isEmpty(), qPrintable(st.error));
    QCOMPARE(st.pages.size(), expected->pages.size());
    for (std::size_t i = 0; i < st.pages.size(); ++i) {
        const double printedMm = st.pages[i].lines / (180 / 25.4);
        const double lengthMm = expected->pages[i].paperWidth.value();
        QVERIFY2(std::abs(printedMm - lengthMm) <= 0.4,
                 qPrintable(QStringLiteral("label %1: printed %2 mm of %3 mm").arg(i + 1).arg(printedMm).arg(lengthMm)));
        QCOMPARE(st.pages[i].tapeWidthMm.value_or(-1), 9);
        QVERIFY(st.pages[i].firstInkedPin >= 0);
    }
}

void TestCliPrint::printsStripsAndWraps_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QList<double>>("lengths");   // mm, page by page
    QTest::newRow("a strip") << QStringList{"--patch-panel", "--pitch", "12.7", "--group", "4", "--group-gap", "3",
                                            "--lead", "4", "--tail", "6", "--first", "P01", "--count", "12"}
                             << QByteArray() << QList<double>{4 + 12 * 12.7 + 2 * 3 + 6};
    const double wrap = std::acos(-1.0) * 7 + 5;
    QTest::newRow("two wraps") << QStringList{"--wrap", "--diameter", "7", "-"} << QByteArray("W1\nW2\n")
                               << QList<double>{wrap, wrap};
}

void TestCliPrint::printsStripsAndWraps()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(QList<double>, lengths);
    CliOptions o;
    o.input = input;
    const int before = FServer.lastJob();
    const CliRun r = runTagwright(args + QStringList{"--print", kP700}, o);
    QCOMPARE(r.errText(), QString());
    QCOMPARE(r.exitCode, 0);
    const ptraster::Stream st = ptraster::parse(lastJobOutput(before));
    QVERIFY2(st.error.isEmpty(), qPrintable(st.error));
    QCOMPARE(qsizetype(st.pages.size()), lengths.size());
    const double lineMm = 25.4 / 180;
    for (std::size_t i = 0; i < st.pages.size(); ++i) {
        // To a raster line: what the driver's whole lines can hold.
        const double printedMm = st.pages[i].lines * lineMm;
        QVERIFY2(std::abs(printedMm - lengths[qsizetype(i)]) <= lineMm,
                 qPrintable(QStringLiteral("label %1: printed %2 mm of %3 mm").arg(i + 1).arg(printedMm).arg(lengths[qsizetype(i)])));
        QCOMPARE(st.pages[i].tapeWidthMm.value_or(-1), 9);
    }
}

void TestCliPrint::wrongTapeIsSaid()
{
    // The dialog would ask; a script gets told, and the run goes on as asked.
    CliOptions o;
    o.input = listBytes({"RACK 12"});
    const int before = FServer.lastJob();
    const CliRun r = runTagwright({"--simple", "--tape", "12", "--print", kP700}, o);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.errText(), QStringLiteral("Warning: The printer \"%1\" has 9 mm tape loaded, but these labels are for 12 mm tape.").arg(kP700));
    QVERIFY(FServer.lastJob() > before);
}

// A queue the print system does not have is a bad argument; nothing is sent.
void TestCliPrint::unknownQueue()
{
    CliOptions o;
    o.input = listBytes(kLines);
    const int before = FServer.lastJob();
    const CliRun r = runTagwright({"--simple", "--print", "NO_SUCH_QUEUE"}, o);
    QCOMPARE(r.exitCode, 2);
    QCOMPARE(r.errText(), QStringLiteral("There is no printer \"NO_SUCH_QUEUE\" in the print system."));
    QCOMPARE(FServer.lastJob(), before);
}

// No scheduler at all: the print failed, whatever the queue's name.
void TestCliPrint::noPrintSystem()
{
    CliOptions o;
    o.input = listBytes(kLines);
    o.environment << QStringLiteral("CUPS_SERVER=127.0.0.1:1");
    const CliRun r = runTagwright({"--simple", "--print", kP700}, o);
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.errText(), QStringLiteral("The printer \"%1\" cannot be reached: the print system does not answer.").arg(kP700));
}

void TestCliPrint::stoppedQueueIsNotDone()
{
    // A queue its administrator has stopped takes the job but prints nothing: not done.
    const auto admin = [](const QString& tool, const QStringList& args) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(tool, args);   // the scheduler's address is in CUPS_SERVER
        const bool ok = p.waitForFinished(30000) && p.exitCode() == 0;
        if (!ok)
            qWarning("%s: %s", qPrintable(tool), p.readAll().constData());
        return ok;
    };
    QVERIFY(admin(QStringLiteral("cupsdisable"), {kP700}));
    const auto restart = qScopeGuard([&] {
        admin(QStringLiteral("cancel"), {"-a", kP700});
        admin(QStringLiteral("cupsenable"), {kP700});
    });
    CliOptions o;
    o.input = listBytes(kLines);
    const CliRun r = runTagwright({"--simple", "--print", kP700}, o);
    QCOMPARE(r.exitCode, 1);
    const QStringList said = r.errText().split(QLatin1Char('\n'));
    // The dialog's warning about the stopped queue, then the one sentence of the outcome.
    QVERIFY2(said.size() == 2 && said[0].startsWith(QStringLiteral("Warning: ")), qPrintable(r.errText()));
    QVERIFY2(said[1].contains(kP700), qPrintable(r.errText()));
    qInfo("%s", qPrintable(r.errText()));
}

// A run that takes the print system several times the bound on progress is followed to its
// end, page by page, and done.
void TestCliPrint::longRunIsFollowedWhileItProgresses()
{
    CliOptions o;
    o.input = listBytes(kLines);
    o.environment << kShortStall;
    const int before = FServer.lastJob();
    QElapsedTimer took;
    took.start();
    const CliRun r = runTagwright({"--simple", "--print", kSlow}, o);
    const qint64 ms = took.elapsed();
    QVERIFY2(r.exitCode == 0, qPrintable(r.errText()));
    QVERIFY2(!r.errText().contains(QStringLiteral("still")), qPrintable(r.errText()));
    const std::vector<int> jobs = FServer.jobsAfter(kSlow, before);
    QCOMPARE(jobs.size(), std::size_t(1));
    QCOMPARE(FServer.jobState(jobs.front()), int(IPP_JSTATE_COMPLETED));
    // The fixture's own check: the run lasted well beyond the bound it was given.
    QVERIFY2(ms > 4 * 1000, qPrintable(QString::number(ms)));
    qInfo("followed for %lld ms, one second allowed without progress", ms);
}

// A job that stops making progress while printing is not done, and is said to be printing
// still, not to have stopped.
void TestCliPrint::runWithoutProgressIsStillPrinting()
{
    CliOptions o;
    o.input = listBytes(kLines);
    o.environment << kShortStall;
    const int before = FServer.lastJob();
    const CliRun r = runTagwright({"--simple", "--print", kStalling}, o);
    const auto cancel = qScopeGuard([&] {
        QString why;
        FServer.runTool("cancel", {"-a", kStalling}, &why);
    });
    QCOMPARE(r.exitCode, 1);
    const QString said = r.errText().split(QLatin1Char('\n')).last();
    QVERIFY2(said.startsWith(QStringLiteral("The labels are still printing on \"%1\", with no progress for 1 second").arg(kStalling)),
             qPrintable(r.errText()));
    const std::vector<int> jobs = FServer.jobsAfter(kStalling, before);
    QCOMPARE(jobs.size(), std::size_t(1));
    QCOMPARE(FServer.jobState(jobs.front()), int(IPP_JSTATE_PROCESSING));   // left as it is
}

void TestCliPrint::lostPrintSystemIsNotDone_data()
{
    QTest::addColumn<int>("sig");
    QTest::newRow("scheduler stopped") << int(SIGTERM);
    QTest::newRow("scheduler killed") << int(SIGKILL);
}

// The scheduler goes away while the command follows its job: the labels may not have
// printed, and the command says so instead of taking the silence for done.
void TestCliPrint::lostPrintSystemIsNotDone()
{
    QFETCH(int, sig);
    CupsServer lost;
    QString why;
    QVERIFY2(lost.start(&why), qPrintable(why));
    const auto back = qScopeGuard([&] { FServer.use(); });
    QVERIFY2(lost.addSlowQueue(QStringLiteral("TW_CLI_LOST"), 40, 500, 0, &why), qPrintable(why));

    CliOptions o;
    o.input = listBytes(kLines);
    o.environment << QStringLiteral("CUPS_SERVER=") + lost.server();
    QProcess p;
    QVERIFY2(startTagwright(p, {"--simple", "--print", "TW_CLI_LOST"}, o, &why), qPrintable(why));
    const auto end = qScopeGuard([&] {
        p.kill();
        p.waitForFinished();
    });
    // Killed while the job is being printed, not before it was sent.
    QTRY_VERIFY_WITH_TIMEOUT(lost.lastJob() > 0 && lost.jobState(lost.lastJob()) == int(IPP_JSTATE_PROCESSING), 30000);
    QVERIFY(p.state() == QProcess::Running);
    QVERIFY2(lost.signal(sig, &why), qPrintable(why));
    QElapsedTimer took;
    took.start();
    QVERIFY(p.waitForFinished(60000));
    qInfo("the command ended %lld ms after the scheduler", took.elapsed());
    const QString err = QString::fromUtf8(p.readAllStandardError()).trimmed();
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 1);
    QCOMPARE(err.split(QLatin1Char('\n')).last(), kLostAnswer);
}

// A settings file that holds a million choices for the queue: only the driver's own options
// are read from it, and each only with a choice the driver offers.
void TestCliPrint::hugeSettingsFileIsReadOnlyForTheDriversOptions()
{
    QTemporaryDir config;
    QVERIFY(config.isValid() && QDir().mkpath(config.filePath("Tagwright")));
    QFile f(config.filePath("Tagwright/Tagwright.conf"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    const QByteArray prefix = "Choices\\" + kP700.toUtf8() + "\\";
    QByteArray text = "[Print]\n" + prefix + "AutoCut=False\n" + prefix + "AutoEject=Bogus\n";
    for (int i = 0; i < 1000000; ++i) {
        text += prefix + "Choice" + QByteArray::number(i) + "=Value" + QByteArray::number(i) + '\n';
        if (text.size() > (1 << 20)) {
            QVERIFY(f.write(text) == text.size());
            text.clear();
        }
    }
    QVERIFY(f.write(text) == text.size());
    const qint64 bytes = f.size();
    f.close();

    CliOptions o;
    o.input = listBytes(kLines);
    o.environment << QStringLiteral("XDG_CONFIG_HOME=") + config.path();
    const int before = FServer.lastJob();
    QElapsedTimer took;
    took.start();
    const CliRun r = runTagwright({"--simple", "--print", kP700}, o);
    qInfo("printed with a %lld-byte settings file in %lld ms", bytes, took.elapsed());
    QVERIFY2(r.exitCode == 0, qPrintable(r.errText()));
    const ptraster::Stream st = ptraster::parse(lastJobOutput(before));
    QVERIFY2(st.error.isEmpty(), qPrintable(st.error));
    QCOMPARE(st.pages.size(), std::size_t(kLines.size()));
    for (const ptraster::Page& page : st.pages) {
        QCOMPARE(page.mode & 0x40, 0);                  // the kept choice: no cut
        QCOMPARE(page.expandedMode & 0x08, 0x08);      // a choice the driver lacks: its default
    }
}

QTEST_GUILESS_MAIN(TestCliPrint)
#include "test_cli_print.moc"
