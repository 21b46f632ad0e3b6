// The update check, the setup download with its progress dialog, the checksum and the
// launch, against Debian's nginx over TLS with a CA made for the test.
#include "HttpClient.h"
#include "HttpDownloader.h"
#include "MessageRecorder.h"
#include "SmallDisk.h"
#include "TestFiles.h"
#include "TestServers.h"
#include "UpdateCheck.h"
#include "UpdateCheckDialog.h"
#include "UpdateSequence.h"
#include "VersionInfo.h"
#include "uMain.h"

#include <QAction>
#include <QBuffer>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcessEnvironment>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

using namespace updates;

namespace {

// Paths are relative to the root nginx serves. Nothing put there is taken away between tests, so a
// test that depends on the version file writes its own before it checks.
const QString kVersionFile = QStringLiteral("WebUpdates/.UpdateInfo/FerrowickVersion.ini");
const QString kSetupFolder = QStringLiteral("WebUpdates/Ferrowick/");
const QString kTerminated = QStringLiteral("Download terminated by user");

// The fileName default is a null string, which leaves the [Win64] section out. An empty but
// non-null name still writes the section, with "FileName=" and nothing after it; emptyFileName
// needs that difference, so the test below must stay isNull() and not become isEmpty().
QByteArray versionIni(int major, int minor, int revision, const QString& fileName = QString(),
                      const QString& checksum = QString(), qint64 fileSize = 0)
{
    QByteArray ini = QStringLiteral("[VersInfo]\r\nMajor=%1\r\nMinor=%2\r\nRevision=%3\r\nBuild=0\r\n")
                         .arg(major).arg(minor).arg(revision).toUtf8();
    if (!fileName.isNull())
        ini += QStringLiteral("\r\n[Win64]\r\nFileName=%1\r\nChecksum=%2\r\nFileSize=%3\r\n")
                   .arg(fileName, checksum).arg(fileSize).toUtf8();
    return ini;
}

// A version file announcing revision 99, padded with a comment to exactly size bytes.
QByteArray paddedVersionIni(qint64 size)
{
    // The semicolon opens the comment and the two bytes taken off are the closing line break. For
    // size 120 the fields and semicolon take 53 bytes, so 65 dashes follow and 53 + 65 + 2 = 120.
    // Below 55 there is no room for padding and the result is longer than asked for.
    QByteArray ini = versionIni(1, 0, 99) + ";";
    return ini + QByteArray(size - ini.size() - 2, '-') + "\r\n";
}

// The largest size a file reached while it was watched, sampled from a thread of its own
// while the test's thread is busy in a request.
class PeakSize {
public:
    explicit PeakSize(QString path) : FPath(std::move(path)), FThread([this] { watch(); }) {}
    ~PeakSize() { stop(); }
    // Tests call this for the result and the destructor calls it again, which joinable() makes
    // harmless. The call in the destructor is needed when a failed check returns early: destroying
    // a std::thread that is still joinable ends the whole program.
    qint64 stop()
    {
        FStop.store(true);
        if (FThread.joinable())
            FThread.join();
        return FPeak.load();
    }

private:
    void watch()
    {
        while (!FStop.load()) {
            // A new QFileInfo each round reads the size from the disk instead of a cached one, and
            // a file that does not exist counts as 0. Load and store need not be one atomic step,
            // as this thread is the only writer. A peak shorter than the one-millisecond pause can
            // be missed, so the result is a lower bound.
            FPeak.store(std::max(FPeak.load(), QFileInfo(FPath).size()));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    QString FPath;
    std::atomic<bool> FStop{false};
    std::atomic<qint64> FPeak{0};
    // Declared last on purpose: members are initialised in the order of declaration, and the
    // thread starts reading the path and both atomics as soon as it is constructed.
    std::thread FThread;
};

// Without a Content-Length the end of the body is marked only by the connection closing, so the
// client cannot know the size beforehand and has to count what arrives.
const QByteArray kHeadClose("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
const QString kChecksumMismatch = QStringLiteral("The downloaded setup did not match its checksum, so it was not started.");
// The number in the message is the limit that applied, not the amount received: a 3017-byte setup
// announced as 3016 bytes gives "larger than the 3016 bytes expected".
QString tooLarge(qint64 bytes)
{
    return QStringLiteral("The download is larger than the %1 bytes expected, so it was stopped.").arg(bytes);
}

QString sha256(const QByteArray& data)
{
    // toHex() gives lowercase digits, the form in which a checksum is accepted; the uppercase row
    // of downloadSetup_data relies on that.
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

// A file that cannot be opened reads as empty, so a comparison with empty data would not show that
// the file exists. The tests compare with content that is not empty.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What the progress dialog showed after one block.
struct Step {
    QString caption;
    int value = 0;
    int maximum = 0;
    bool barShown = false;
};

// Calls back when a progress dialog is shown, so a test can watch and drive it.
class DialogWatcher : public QObject {
public:
    // Runs inside the event filter, before the dialog itself handles its show event, so signals
    // connected here are in place before the first progress step.
    std::function<void(THttpDownloader*)> onShown;
    // Not cleared when the dialog goes away. It may be followed only while the download is
    // running; after that, tests just ask whether it was ever set.
    THttpDownloader* dialog = nullptr;
    QString titleAtShow, captionAtShow;
    bool marqueeAtShow = false;

    // A filter on the application object sees the events of all objects in the main thread. That
    // is how a dialog created deep inside the download can be found without the code under test
    // handing it out.
    DialogWatcher() { qApp->installEventFilter(this); }
    ~DialogWatcher() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Show) {
            if (auto* d = qobject_cast<THttpDownloader*>(o)) {
                dialog = d;
                // Title, caption and bar are copied now because they change as the transfer goes
                // on, and the dialog may no longer exist when the test compares them.
                titleAtShow = d->windowTitle();
                captionAtShow = d->StatusPanel()->text();
                // A range of 0 to 0 is how Qt puts a progress bar into its busy state, with no
                // position shown.
                marqueeAtShow = d->ProgressBar()->minimum() == 0 && d->ProgressBar()->maximum() == 0;
                if (onShown)
                    onShown(d);
            }
        }
        // The event is only watched; returning true would keep it from the dialog.
        return false;
    }
};

// Stands in for the process launcher.
struct LaunchRecorder {
    QList<LaunchRequest> requests;
    // The function holds a pointer to this recorder, which must therefore outlive each context it
    // is put into. It starts nothing and returns an empty string, which stands for a successful
    // start; setupThatCannotStart covers the case where the launcher reports an error.
    Launcher launcher()
    {
        return [this](const LaunchRequest& r) {
            requests << r;
            return QString();
        };
    }
};

} // namespace

// Qt Test calls initTestCase once, then for each slot its _data function, and init and cleanup
// around every row. The servers last for the whole run, while state, messages and temporary folder
// are new for each row. Tests either go through CheckForUpdate or runUpdate, or fill FState by
// hand and call DownloadSetup or RunSetup directly, which keeps a failure within one stage.
class TestUpdates : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void checkComparesRevisions_data();
    void checkComparesRevisions();
    void versionFileFields();
    void versionFileRefused_data();
    void versionFileRefused();
    void oldVersionFileReplaced();
    void oldVersionFileUndeletable();
    void nothingListening();
    void silentServerTimesOut();
    void versionFileSizeCap_data();
    void versionFileSizeCap();
    void endlessVersionFile();
    void tricklingVersionFileTimesOut();
    void cancelSlowCheck();

    void progressCaptions_data();
    void progressCaptions();
    void cancelWhileTrickling();
    void cancelWhileSilent();

    void downloadSetup_data();
    void downloadSetup();
    void unsafeFileNames_data();
    void unsafeFileNames();
    void emptyFileName();
    void setupSizeLimits_data();
    void setupSizeLimits();
    void setupDownloadStalls_data();
    void setupDownloadStalls();
    void slowSetupArrives();
    void setupOnAFullDisk();
    void checksumMismatchFromMenu();

    void bareFileNames_data();
    void bareFileNames();
    void fileChecksum();
    void userTempFolder();

    void launchRequest();
    void setupStartedFromMenu();
    void setupThatCannotStart();

private:
    UpdateContext context(const QString& base);
    // Usable only between init and cleanup. The _data functions run outside that span, when there
    // is no temporary folder, so they hand over plain file names and the test bodies build the
    // paths.
    QString tempPath(const QString& name) const { return FTemp->filePath(name); }

    // Lives in the test's own thread, so it answers only while an event loop runs there, which the
    // progress dialog's transfer provides. FStream has a thread of its own and also serves
    // requests that block this one.
    BlockServer FBlocks;
    StreamServer FStream;
    NginxServer FNginx;
    std::unique_ptr<QTemporaryDir> FTemp;
    std::unique_ptr<MessageRecorder> FMessages;
    LaunchRecorder FLaunches;
    QByteArray FSetup;
    // Shared with every context made in the same test. What a check stores here is what the
    // download and launch read, and tests can both prepare it and look at it afterwards.
    std::shared_ptr<UpdateState> FState;
};

void TestUpdates::initTestCase()
{
    QString error;
    // Both back-end servers have their ports from construction, so they can be handed to nginx
    // here. If this fails, Qt Test runs none of the tests.
    QVERIFY2(FNginx.start(FBlocks.port(), FStream.port(), &error), qPrintable(error));
    // A real shell script, padded with comment signs to 17 + 3000 = 3017 bytes. The length matters
    // to slowSetupArrives, which works out its duration from it.
    FSetup = QByteArray("#!/bin/sh\nexit 0\n") + QByteArray(3000, '#');
    FNginx.putFile(kSetupFolder + QStringLiteral("setup.sh"), FSetup);
}

void TestUpdates::cleanupTestCase()
{
    FNginx.stop();
}

void TestUpdates::init()
{
    // A new object rather than a cleared one, so no field set by an earlier row, such as a file
    // name or checksum, can reach the next.
    FState = std::make_shared<UpdateState>();
    FTemp = std::make_unique<QTemporaryDir>();
    FMessages = std::make_unique<MessageRecorder>();
    FLaunches = {};
    version::VersionResource res;
    // Fixes the running program at 1.0.13, so the expected results do not depend on the version
    // the test was built with. Revision 13 is the number the server's files are measured against.
    res.fileVersion = std::array<std::uint16_t, 4>{1, 0, 13, 0};
    version::setVersionResourceForTesting(res);
}

void TestUpdates::cleanup()
{
    // Called after a failed test as well, so the overrides are undone here and not at the end of
    // the tests that set them. Otherwise one failure would change the version or context seen by
    // those that follow.
    version::setVersionResourceForTesting(std::nullopt);
    setProgramContextForTesting(std::nullopt);
    FMessages.reset();
    FTemp.reset();
}

// Points the update code at the test's server, CA, folder and launch recorder. Time and size
// limits keep their defaults, and tests that need a short or small one change the copy they get.
UpdateContext TestUpdates::context(const QString& base)
{
    UpdateContext ctx;
    ctx.serverBase = base;
    ctx.caFile = FNginx.caFile();
    // The trailing slash belongs to the folder, as it does in what UserTempFolder returns.
    ctx.tempFolder = FTemp->path() + QLatin1Char('/');
    ctx.launch = FLaunches.launcher();
    ctx.state = FState;
    return ctx;
}

void TestUpdates::checkComparesRevisions_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("shown");   // the server's version in the message; empty: not newer
    // The running program is 1.0.13.
    QTest::newRow("revision one higher") << versionIni(1, 0, 14) << "1.0.14";
    QTest::newRow("equal") << versionIni(1, 0, 13) << "";
    QTest::newRow("lower") << versionIni(1, 0, 12) << "";
    // Revision 12 is below 13, so version 2.0.12 is not offered although its major number is
    // higher. The row with 0.9.14 shows the reverse: 14 is above 13 and it is offered.
    QTest::newRow("higher major, lower revision") << versionIni(2, 0, 12) << "";
    QTest::newRow("higher major, equal revision") << versionIni(3, 4, 13) << "";
    QTest::newRow("lower major, higher revision") << versionIni(0, 9, 14) << "0.9.14";
    QTest::newRow("negative revision") << versionIni(1, 0, -14) << "";
    // A revision of 99 would be newer, but it stands in the wrong section and must not be found.
    QTest::newRow("no VersInfo") << QByteArray("[Win64]\nFileName=setup.sh\nRevision=99\n") << "";
    // Text after the digits spoils the whole value; it is not read as 14.
    QTest::newRow("revision not a number") << QByteArray("[VersInfo]\nRevision=14x\n") << "";
    // Section and key names match in any case, blanks around the equals sign are ignored, and the
    // absent Minor is shown as 0.
    QTest::newRow("names in other case") << QByteArray("[versinfo]\nMAJOR=1\nREVISION = 14\n") << "1.0.14";
    // The length has to be given because the data starts with a zero byte, at which a plain C
    // string would end. Thirteen is the 4 odd bytes, the 8 characters after them and the literal's
    // own closing zero.
    QTest::newRow("not an INI file") << QByteArray("\x00\x01\xff\xfe garbage", 13) << "";
}

// Only the revisions are compared; whatever is not newer shows nothing.
void TestUpdates::checkComparesRevisions()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, shown);
    FNginx.putFile(kVersionFile, ini);
    const UpdateContext ctx = context(FNginx.base(FNginx.Port));
    QCOMPARE(CheckForUpdate(ctx), !shown.isEmpty());
    // The fetched file stays in the temporary folder byte for byte, even when it is not newer.
    // Only a refused or broken-off one is removed.
    QCOMPARE(readAll(tempPath(QStringLiteral("FerrowickVersion.ini"))), ini);

    // runUpdate makes a complete check of its own, so the result above is not what it goes by.
    runUpdate(ctx);
    if (shown.isEmpty()) {
        QVERIFY(FMessages->entries().isEmpty());
    } else {
        QCOMPARE(FMessages->texts(),
                 QStringList{QStringLiteral("New version found.\r\nYour version = 1.0.13\r\nNew version = %1\r\n"
                                            "\r\nNew version will be downloaded and\r\nthe Setup will begin")
                                 .arg(shown)});
        QCOMPARE(FMessages->entries()[0].kind, Messages::Kind::Information);
    }
    // The rows that count as newer name no setup file, so the sequence ends after its message with
    // nothing to start.
    QVERIFY(FLaunches.requests.isEmpty());
}

void TestUpdates::versionFileFields()
{
    // Each odd value tests one rule: the name keeps its blanks and comma, the quotes around the
    // checksum are dropped, the size does not fit in 32 bits, and the [Win32] name must not
    // replace the [Win64] one.
    FNginx.putFile(kVersionFile, "; written by the release script\r\n[VersInfo]\r\nMajor=1\r\nMinor=2\r\nRevision=40\r\n"
                                 "Build=7\r\n[Win64]\r\nFileName=Tagwright Setup, 1.2.40.exe\r\n"
                                 "Checksum=\"00ff\"\r\nFileSize=5000000000\r\n[Win32]\r\nFileName=other.exe\r\n");
    QVERIFY(CheckForUpdate(context(FNginx.base(FNginx.Port))));
    QCOMPARE(FState->CurrentVersion.Revision, 13);
    QCOMPARE(FState->ServerVersion.Major, 1);
    QCOMPARE(FState->ServerVersion.Minor, 2);
    QCOMPARE(FState->ServerVersion.Revision, 40);
    QCOMPARE(FState->ServerVersion.Build, 7);
    QCOMPARE(FState->SetupFileName, QStringLiteral("Tagwright Setup, 1.2.40.exe"));
    QCOMPARE(FState->ServerVersion.Checksum, QStringLiteral("00ff"));
    QCOMPARE(FState->ServerVersion.FileSize, std::int64_t(5000000000));
    // The name from the file ends up in SetupFileName and this field stays empty, which is why
    // tests that skip the check set SetupFileName.
    QVERIFY(FState->ServerVersion.FileName.isEmpty());
    QCOMPARE(FState->VersionIniPath, tempPath(QStringLiteral("FerrowickVersion.ini")));
}

void TestUpdates::versionFileRefused_data()
{
    QTest::addColumn<QString>("base");
    QTest::newRow("404") << FNginx.base(FNginx.Port, QStringLiteral("missing/"));
    // The check does not follow redirects, unlike the setup download, for which downloadSetup_data
    // expects a redirect to another address to succeed.
    QTest::newRow("301") << FNginx.base(FNginx.Port, QStringLiteral("moved/"));
    QTest::newRow("certificate from another CA") << FNginx.base(FNginx.OtherCaPort);
    QTest::newRow("certificate for another host") << FNginx.base(FNginx.OtherHostPort);
}

// Nothing is shown and no version file is left behind.
void TestUpdates::versionFileRefused()
{
    QFETCH(QString, base);
    // Revision 99 would be offered if it were read, so a false result below can only come from the
    // refusal.
    FNginx.putFile(kVersionFile, versionIni(1, 0, 99));
    const UpdateContext ctx = context(base);
    QVERIFY(!CheckForUpdate(ctx));
    QVERIFY(!QFile::exists(tempPath(QStringLiteral("FerrowickVersion.ini"))));
    runUpdate(ctx);
    QVERIFY(FMessages->entries().isEmpty());
    QVERIFY(!QFile::exists(tempPath(QStringLiteral("FerrowickVersion.ini"))));
}

void TestUpdates::oldVersionFileReplaced()
{
    // Two copies make the old file longer than the new one. Content written over it without
    // truncating would leave a tail that the comparison with the new file shows.
    const QByteArray old = versionIni(1, 0, 99, QStringLiteral("old.exe"), QStringLiteral("aa"));
    {
        QFile f(tempPath(QStringLiteral("FerrowickVersion.ini")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(old + old);
    }
    FNginx.putFile(kVersionFile, versionIni(1, 0, 12));
    QVERIFY(!CheckForUpdate(context(FNginx.base(FNginx.Port))));
    QCOMPARE(readAll(tempPath(QStringLiteral("FerrowickVersion.ini"))), versionIni(1, 0, 12));
    QCOMPARE(FState->ServerVersion.Revision, 12);
    // The old file named old.exe. An empty name shows that the values come from the new file
    // alone.
    QVERIFY(FState->SetupFileName.isEmpty());
}

void TestUpdates::oldVersionFileUndeletable()
{
    // A folder where the file should be cannot be deleted as a file.
    QVERIFY(QDir().mkpath(tempPath(QStringLiteral("FerrowickVersion.ini/keep"))));
    FNginx.putFile(kVersionFile, versionIni(1, 0, 99));
    QVERIFY(!CheckForUpdate(context(FNginx.base(FNginx.Port))));
    // Still 0, so revision 99 was never read from the server: an old file that cannot be removed
    // ends the check.
    QCOMPARE(FState->ServerVersion.Revision, 0);
    // The folder must survive with its content, as clearing the way may delete one file but not a
    // whole tree.
    QVERIFY(QFileInfo(tempPath(QStringLiteral("FerrowickVersion.ini/keep"))).isDir());
}

void TestUpdates::nothingListening()
{
    QVERIFY(!CheckForUpdate(context(FNginx.base(freePort()))));
    QVERIFY(!QFile::exists(tempPath(QStringLiteral("FerrowickVersion.ini"))));
}

// A server that takes the connection and never completes the handshake is given up after
// the connect time-out; the check does not hang (a hang would end at the test's time-out).
void TestUpdates::silentServerTimesOut()
{
    // Listening is enough for the system to complete the TCP connection. Nothing here reads from
    // it, so the client's first TLS message gets no answer. Port 0 lets the system pick a free
    // one.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
    QVERIFY(!CheckForUpdate(context(FNginx.base(silent.serverPort()))));
    QVERIFY(FMessages->entries().isEmpty());
}

void TestUpdates::versionFileSizeCap_data()
{
    QTest::addColumn<bool>("announced");   // served with content-length, or closed after the body
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("newer");
    // With a Content-Length the client can refuse a file by its announced size; without one it
    // must count the bytes as they come. The cap has to hold either way, and it is inclusive: a
    // file of exactly that size is accepted.
    for (const bool announced : {true, false}) {
        const char* how = announced ? "announced" : "not announced";
        QTest::addRow("at the cap, %s", how) << announced << qint64(kMaxVersionFileBytes) << true;
        QTest::addRow("one byte over, %s", how) << announced << qint64(kMaxVersionFileBytes + 1) << false;
        QTest::addRow("a megabyte, %s", how) << announced << qint64(1024 * 1024) << false;
    }
}

// A version file is a few hundred bytes: one beyond the cap is refused, valid or not, and
// nothing of it stays in the temporary folder.
void TestUpdates::versionFileSizeCap()
{
    QFETCH(bool, announced);
    QFETCH(qint64, size);
    QFETCH(bool, newer);
    const QByteArray ini = paddedVersionIni(size);
    QCOMPARE(ini.size(), size);
    QString base = FNginx.base(FNginx.Port);
    if (announced)
        FNginx.putFile(kVersionFile, ini);
    else {
        // Sixteen KiB every millisecond sends the megabyte in 64 steps, so these rows meet the
        // size cap and not the time limit.
        FStream.serveTrickle(kHeadClose, ini, 16 * 1024, 1);
        base = FNginx.base(FNginx.Port, QStringLiteral("stream/"));
    }
    QCOMPARE(CheckForUpdate(context(base)), newer);
    const QString local = tempPath(QStringLiteral("FerrowickVersion.ini"));
    if (newer)
        QCOMPARE(readAll(local), ini);
    else
        QVERIFY(!QFileInfo::exists(local));
}

// A server that sends filler without end: the check stops at the cap, the temporary folder
// never holds more than that, and the server is left with nobody reading.
void TestUpdates::endlessVersionFile()
{
    const qint64 limit = 64LL * 1024 * 1024;
    FStream.serveEndless(kHeadClose, limit);
    const QString local = tempPath(QStringLiteral("FerrowickVersion.ini"));
    // Must be watching before the check starts, because the file is gone again by the time the
    // check returns.
    PeakSize peak(local);
    QVERIFY(!CheckForUpdate(context(FNginx.base(FNginx.Port, QStringLiteral("stream/")))));
    const qint64 largest = peak.stop();
    QVERIFY2(largest <= kMaxVersionFileBytes, qPrintable(QString::number(largest)));
    QVERIFY(!QFileInfo::exists(local));
    // Shows that the server really sent more than the cap, without which the size check above
    // would prove little. The count is kept by the server's thread, hence the repeated test.
    QTRY_VERIFY(FStream.bodyBytesSent() > kMaxVersionFileBytes);
    qInfo("largest version file %lld bytes; the server sent %lld of %lld", largest, FStream.bodyBytesSent(), limit);
    // What the sockets and nginx's buffer hold besides, far below what was on offer.
    QVERIFY2(FStream.bodyBytesSent() < limit / 2, qPrintable(QString::number(FStream.bodyBytesSent())));
    QVERIFY(FMessages->entries().isEmpty());
}

// Two bytes of a valid version file every 100 ms would take seconds; the check's time limit
// ends it first, silently, and leaves no file.
void TestUpdates::tricklingVersionFileTimesOut()
{
    // 120 bytes at two per 100 ms take 60 steps, about six seconds. The one-second limit set below
    // falls after roughly ten of them, with some 20 bytes sent.
    const QByteArray ini = paddedVersionIni(120);
    FStream.serveTrickle(kHeadClose, ini, 2, 100);
    UpdateContext ctx = context(FNginx.base(FNginx.Port, QStringLiteral("stream/")));
    ctx.checkTimeLimitMs = 1000;
    QVERIFY(!CheckForUpdate(ctx));
    QVERIFY(!QFileInfo::exists(tempPath(QStringLiteral("FerrowickVersion.ini"))));
    QVERIFY2(FStream.bodyBytesSent() < ini.size(), qPrintable(QString::number(FStream.bodyBytesSent())));
    QCOMPARE(FState->ServerVersion.Revision, 0);
}

// Help > Check for updates against a slow server shows "Checking for updates..." with a
// Cancel button; Cancel ends the check at once and nothing else follows.
void TestUpdates::cancelSlowCheck()
{
    const QByteArray ini = paddedVersionIni(400);
    // The whole file takes 200 steps, about 20 seconds. It announces revision 99, so if Cancel had
    // no effect the check would finish and a message would appear, which the test would notice.
    FStream.serveTrickle(kHeadClose, ini, 2, 100);
    UpdateContext ctx = context(FNginx.base(FNginx.Port, QStringLiteral("stream/")));
    ctx.checkTimeLimitMs = 600000;   // only Cancel can end it in time

    struct Watcher : QObject {
        UpdateCheckDialog* dialog = nullptr;
        QString title, caption;
        bool modal = false;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            // Only the first showing counts; without the second condition another show event would
            // queue a second click.
            if (e->type() == QEvent::Show && !dialog) {
                if (auto* d = qobject_cast<UpdateCheckDialog*>(o)) {
                    dialog = d;
                    title = d->windowTitle();
                    caption = d->StatusPanel()->text();
                    // Queued so that it runs from the dialog's event loop after the show event is
                    // done: only then is the dialog the active modal widget and ready for a click.
                    // With the dialog as the receiver, the call is dropped if the dialog is
                    // destroyed first.
                    QMetaObject::invokeMethod(d, [d, this] {
                        modal = QApplication::activeModalWidget() == d;
                        // A failed check in here leaves only this function, before the click. The
                        // test is then marked as failed but still waits for the slow server to
                        // finish.
                        QVERIFY(d->grab().save(testOutputDir(QStringLiteral("updates")) + QStringLiteral("/checking.png")));
                        QTest::mouseClick(d->CancelButton(), Qt::LeftButton);
                    }, Qt::QueuedConnection);
                }
            }
            return false;
        }
    } watcher;
    qApp->installEventFilter(&watcher);
    const auto remove = qScopeGuard([&] { qApp->removeEventFilter(&watcher); });
    // Watches for the download dialog, which must not open after a cancelled check.
    DialogWatcher downloads;

    runUpdate(ctx);
    QVERIFY2(watcher.dialog, "No control: UpdateCheckDialog");
    QCOMPARE(watcher.title, QStringLiteral("Check for updates"));
    QCOMPARE(watcher.caption, QStringLiteral("Checking for updates..."));
    QVERIFY(watcher.modal);
    QVERIFY(FMessages->entries().isEmpty());
    QVERIFY(!downloads.dialog);
    QVERIFY(!QFileInfo::exists(tempPath(QStringLiteral("FerrowickVersion.ini"))));
    QVERIFY2(FStream.bodyBytesSent() < ini.size(), qPrintable(QString::number(FStream.bodyBytesSent())));
    QVERIFY(!QApplication::activeModalWidget());
}

void TestUpdates::progressCaptions_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QList<QByteArray>>("blocks");
    QTest::addColumn<QList<QVariantList>>("expected");   // caption, bar position, bar shown

    QTest::newRow("content-length 1000")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\n")
        << QList<QByteArray>{QByteArray(400, 'a'), QByteArray(400, 'b'), QByteArray(200, 'c')}
        << QList<QVariantList>{{QStringLiteral("Download @ 40% (400 of 1000 bytes)"), 400, true},
                               {QStringLiteral("Download @ 80% (800 of 1000 bytes)"), 800, true},
                               {QStringLiteral("Download @ 100% (1000 of 1000 bytes)"), 1000, true}};
    // Without a total there is no percentage, so the caption gives only the running sum, 4096 and
    // then 4096 + 1000 = 5096, and the bar is hidden. Position -1 stands for a hidden bar in these
    // rows.
    QTest::newRow("no content-length")
        << QByteArray("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n")
        << QList<QByteArray>{QByteArray(4096, 'a'), QByteArray(1000, 'b')}
        << QList<QVariantList>{{QStringLiteral("Downloaded 4096 bytes"), -1, false},
                               {QStringLiteral("Downloaded 5096 bytes"), -1, false}};
}

// Each block is sent only once the previous one has been shown, so the captions and bar
// positions are those after 400, 800 and 1000 bytes.
void TestUpdates::progressCaptions()
{
    QFETCH(QByteArray, head);
    QFETCH(QList<QByteArray>, blocks);
    QFETCH(QList<QVariantList>, expected);
    FBlocks.serveBlocks(head, blocks);

    QList<QVariantList> seen;
    DialogWatcher watcher;
    watcher.onShown = [&](THttpDownloader* d) {
        // The dialog is also the receiver, so the connection ends with it and cannot be called
        // once the locals it refers to are gone.
        connect(d, &THttpDownloader::progressUpdated, d, [&, d] {
            QProgressBar* bar = d->ProgressBar();
            // isHidden() tells whether the bar itself was hidden, whatever the state of the dialog
            // around it; isVisible() would also be false while the dialog is not on screen.
            seen << QVariantList{d->StatusPanel()->text(), bar->isHidden() ? -1 : bar->value(), !bar->isHidden()};
            if (seen.size() == 1) {
                const QString shot = QStringLiteral("%1/progress-%2.png")
                                         .arg(testOutputDir(QStringLiteral("updates")),
                                              QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')));
                QVERIFY(d->grab().save(shot));
            }
            QVERIFY(!d->isMarquee());
            if (!bar->isHidden())
                QCOMPARE(bar->maximum(), 1000);
            // Asking for the next block only now keeps the steps apart. If blocks were sent
            // freely, the first 400 and 400 bytes could arrive in one read and show up as a single
            // step of 800.
            FBlocks.sendNext();
        });
    };
    QBuffer target;
    target.open(QIODevice::WriteOnly);
    THttpDownloader::DownloadToStream(QStringLiteral("Downloading New Setup"),
                                      FNginx.base(FNginx.Port, QStringLiteral("blocks/x")), target, FNginx.caFile());
    QCOMPARE(watcher.titleAtShow, QStringLiteral("Downloading New Setup"));
    QCOMPARE(watcher.captionAtShow, QStringLiteral("Waiting for connection"));
    QVERIFY(watcher.marqueeAtShow);
    // Compares the number of steps too, so an additional or skipped progress signal fails as well
    // as a wrong caption.
    QCOMPARE(seen, expected);
    QCOMPARE(target.data(), blocks.join());
}

void TestUpdates::cancelWhileTrickling()
{
    QByteArray big(20000, 'x');
    FNginx.putFile(kSetupFolder + QStringLiteral("big.bin"), big);
    // Takes the place of a version check. FileSize stays 0, which means no size was announced, so
    // only the general cap applies.
    FState->SetupFileName = QStringLiteral("big.bin");
    FState->ServerVersion.Checksum = sha256(big);

    int updates = 0;
    QString captionAtCancel;
    DialogWatcher watcher;
    watcher.onShown = [&](THttpDownloader* d) {
        connect(d, &THttpDownloader::progressUpdated, d, [&, d] {
            // Cancelled in the middle of the transfer, on the second step. The count still being 2
            // afterwards shows that no progress was reported after the click.
            if (++updates == 2) {
                captionAtCancel = d->StatusPanel()->text();
                const QString shot = testOutputDir(QStringLiteral("updates")) + QStringLiteral("/progress-slow.png");
                QVERIFY(d->grab().save(shot));
                QTest::mouseClick(d->CancelButton(), Qt::LeftButton);
            }
        });
    };
    QVERIFY(!DownloadSetup(context(FNginx.base(FNginx.Port, QStringLiteral("slow/")))));
    // How many bytes the second step covers depends on how the data arrives, so only the fixed
    // parts of the caption are compared.
    QVERIFY2(captionAtCancel.startsWith(QStringLiteral("Download @ ")) && captionAtCancel.endsWith(QStringLiteral(" of 20000 bytes)")),
             qPrintable(captionAtCancel));
    QCOMPARE(updates, 2);
    QCOMPARE(FMessages->texts(), QStringList{kTerminated});
    QVERIFY(!QFileInfo::exists(tempPath(QStringLiteral("big.bin"))));
    QVERIFY(FLaunches.requests.isEmpty());
}

// No byte arrives, yet Cancel ends the transfer at once.
void TestUpdates::cancelWhileSilent()
{
    FBlocks.serveNothing();
    FState->SetupFileName = QStringLiteral("setup.sh");
    FState->ServerVersion.Checksum = sha256(FSetup);
    DialogWatcher watcher;
    bool cancelled = false;
    QString captionAtCancel;
    bool marqueeAtCancel = false;
    // The request reaching the server proves that the connection is made and the client is
    // waiting, which is the moment to cancel. It needs no timer, since BlockServer runs in this
    // thread and signals from the event loop of the transfer.
    const auto connection = connect(&FBlocks, &BlockServer::requestReceived, this, [&] {
        QVERIFY(watcher.dialog);
        captionAtCancel = watcher.dialog->StatusPanel()->text();
        marqueeAtCancel = watcher.dialog->isMarquee();
        cancelled = true;
        QTest::mouseClick(watcher.dialog->CancelButton(), Qt::LeftButton);
    });
    QVERIFY(!DownloadSetup(context(FNginx.base(FNginx.Port, QStringLiteral("blocks/")))));
    // The server and this object both outlive the function while the lambda refers to its locals,
    // so the connection is taken down once the download has returned.
    disconnect(connection);
    // The server never answers: only the Cancel can have ended the transfer.
    QVERIFY(cancelled);
    QCOMPARE(captionAtCancel, QStringLiteral("Waiting for connection"));
    QVERIFY(marqueeAtCancel);
    QCOMPARE(FMessages->texts(), QStringList{kTerminated});
    QVERIFY(!QFileInfo::exists(tempPath(QStringLiteral("setup.sh"))));
}

void TestUpdates::downloadSetup_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("checksum");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("message");

    const QString good = sha256(FSetup);
    const QString server = FNginx.base(FNginx.Port);
    const QString redir = FNginx.base(FNginx.Port, QStringLiteral("redir/"));
    QTest::newRow("checksum equal") << server << "setup.sh" << good << true << "";
    QTest::newRow("checksum different") << server << "setup.sh" << sha256("other") << false << kChecksumMismatch;
    // The comparison is of text, not of the value, so the same digest in capitals is refused.
    QTest::newRow("checksum in uppercase") << server << "setup.sh" << good.toUpper() << false << kChecksumMismatch;
    // An empty checksum does not switch the verification off: the setup is refused like any that
    // does not match.
    QTest::newRow("no checksum") << server << "setup.sh" << "" << false << kChecksumMismatch;
    QTest::newRow("redirect to another address") << redir << "setup.sh" << good << true << "";
    // The blanks, the # and the % must be encoded in the address, or the # would cut the path
    // short, yet the local file has to keep the plain name.
    QTest::newRow("name needing encoding") << server << "Tagwright Setup #2 (100%).sh" << good << true << "";
    QTest::newRow("404") << server << "absent.sh" << good << false << "The server answered HTTP/1.1 404 Not Found.";
    QTest::newRow("redirect to a 404") << redir << "absent.sh" << good << false
                                       << "The server answered HTTP/1.1 404 Not Found.";
    QTest::newRow("endless redirects") << FNginx.base(FNginx.Port, QStringLiteral("loop/")) << "setup.sh" << good << false << "Maximum (16) redirects followed.";
    // Asterisks around a message mean that the text between them need only occur in it. The other
    // rows are compared in full.
    QTest::newRow("redirect to plain http") << FNginx.base(FNginx.Port, QStringLiteral("tohttp/")) << "setup.sh" << good << false << "*http*";
    QTest::newRow("certificate from another CA") << FNginx.base(FNginx.OtherCaPort) << "setup.sh" << good << false
                                                 << "*certificate*";
    QTest::newRow("certificate for another host") << FNginx.base(FNginx.OtherHostPort) << "setup.sh" << good << false
                                                  << "*127.0.0.1*";
}

void TestUpdates::downloadSetup()
{
    QFETCH(QString, base);
    QFETCH(QString, fileName);
    QFETCH(QString, checksum);
    QFETCH(bool, result);
    QFETCH(QString, message);
    FNginx.putFile(kSetupFolder + QStringLiteral("Tagwright Setup #2 (100%).sh"), FSetup);
    FState->SetupFileName = fileName;
    FState->ServerVersion.Checksum = checksum;
    DialogWatcher watcher;

    QCOMPARE(DownloadSetup(context(base)), result);
    // The path is set on failure too, which lets the check below look for leftovers in the right
    // place.
    QCOMPARE(FState->SetupPath, tempPath(fileName));
    QCOMPARE(watcher.titleAtShow, QStringLiteral("Downloading New Setup"));
    if (result) {
        QVERIFY2(FMessages->entries().isEmpty(), qPrintable(FMessages->texts().join(QLatin1Char('|'))));
        QCOMPARE(readAll(FState->SetupPath), FSetup);
    } else {
        QCOMPARE(FMessages->entries().size(), 1);
        // Takes one character off each end, so "*http*" looks for "http".
        if (message.startsWith(QLatin1Char('*')))
            QVERIFY2(FMessages->last().contains(message.mid(1).chopped(1)), qPrintable(FMessages->last()));
        else
            QCOMPARE(FMessages->last(), message);
        // Neither a partial nor an unverified setup is left behind.
        QVERIFY(!QFileInfo::exists(FState->SetupPath));
    }
    QVERIFY(FLaunches.requests.isEmpty());
}

void TestUpdates::unsafeFileNames_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::newRow("parent folder") << "../setup.sh";
    QTest::newRow("subfolder") << "sub/setup.sh";
    QTest::newRow("backslash") << "..\\setup.sh";
    QTest::newRow("absolute") << "/tmp/setup.sh";
    QTest::newRow("drive") << "C:setup.sh";
    // Windows reserves such device names with any extension. They are refused here on Linux as
    // well, so the rule does not depend on the platform.
    QTest::newRow("device") << "con.sh";
    QTest::newRow("dot dot") << "..";
}

// Nothing is downloaded, inside the temporary folder or beside it.
void TestUpdates::unsafeFileNames()
{
    QFETCH(QString, fileName);
    // These files lie where "../setup.sh" and "sub/setup.sh" lead from the setup folder. A request
    // for them would succeed, so the refusal cannot be mistaken for a 404.
    FNginx.putFile(QStringLiteral("WebUpdates/setup.sh"), FSetup);
    FNginx.putFile(QStringLiteral("WebUpdates/Ferrowick/sub/setup.sh"), FSetup);
    QTemporaryDir parent;
    UpdateContext ctx = context(FNginx.base(FNginx.Port));
    // One level below a folder of the test's own, so that a file written through ".." would turn
    // up in the parent, where the listing below looks.
    ctx.tempFolder = parent.filePath(QStringLiteral("tmp/"));
    QVERIFY(QDir().mkpath(ctx.tempFolder));
    FState->SetupFileName = fileName;
    FState->ServerVersion.Checksum = sha256(FSetup);
    DialogWatcher watcher;

    QVERIFY(!DownloadSetup(ctx));
    // No dialog means the name was turned down before a transfer began.
    QVERIFY(!watcher.dialog);
    QCOMPARE(FMessages->texts(),
             QStringList{QStringLiteral("The update server gave an invalid setup file name, so nothing was downloaded.")});
    QCOMPARE(QDir(parent.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"tmp"});
    QVERIFY(QDir(ctx.tempFolder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

void TestUpdates::emptyFileName()
{
    // QString("") is empty but not null, so the [Win64] section is written with an empty FileName.
    FNginx.putFile(kVersionFile, versionIni(1, 0, 14, QString(""), sha256(FSetup)));
    DialogWatcher watcher;
    const UpdateContext ctx = context(FNginx.base(FNginx.Port));
    runUpdate(ctx);
    QCOMPARE(FMessages->entries().size(), 1);
    QVERIFY(FMessages->last().startsWith(QStringLiteral("New version found.")));
    QVERIFY(!watcher.dialog);
    // An absent name ends the download without a message, unlike an invalid one: the count stays
    // at the one message from runUpdate.
    QVERIFY(!DownloadSetup(ctx));
    QCOMPARE(FMessages->entries().size(), 1);
    QVERIFY(FLaunches.requests.isEmpty());
    QCOMPARE(QDir(FTemp->path()).entryList(QDir::Files), QStringList{"FerrowickVersion.ini"});
}

void TestUpdates::setupSizeLimits_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QByteArray>("head");    // from the stream server; empty: nginx's own file
    QTest::addColumn<qint64>("fileSize");   // in the version file
    QTest::addColumn<qint64>("cap");        // our own, for every setup
    QTest::addColumn<bool>("fetched");      // false: refused before any request
    QTest::addColumn<QString>("message");   // empty: downloaded and verified

    const QString server = FNginx.base(FNginx.Port);
    const QString stream = FNginx.base(FNginx.Port, QStringLiteral("stream/"));
    const qint64 size = FSetup.size();
    // Both limits are inclusive. A setup of 3017 bytes passes with 3017 given and a cap of 3017.
    QTest::newRow("exactly the given size, at the cap") << server << QByteArray() << size << size << true << "";
    QTest::newRow("no size given, within the cap") << server << QByteArray() << qint64(0) << size << true << "";
    // The limit is 3016 for a setup of 3017 bytes, and the message names 3016.
    QTest::newRow("one byte over the given size") << server << QByteArray() << size - 1 << qint64(kMaxSetupBytes) << true
                                                   << tooLarge(size - 1);
    QTest::newRow("given size beyond the cap")
        << server << QByteArray() << size << size - 1 << false
        << QStringLiteral("The update server announces a setup of %1 bytes, more than the %2 bytes a setup may have, "
                          "so nothing was downloaded.").arg(size).arg(size - 1);
    // What a lying version file once got: an endless stream written until the user gave up.
    QTest::newRow("a terabyte given, endless") << stream << kHeadClose << qint64(1000000000000) << qint64(kMaxSetupBytes)
                                               << false
                                               << "The update server announces a setup of 931 GB, more than the 512 MB a "
                                                  "setup may have, so nothing was downloaded.";
    // The header promises 10 × 1024³ bytes, yet the 100 from the version file is the smaller limit
    // and decides.
    QTest::newRow("10 GB announced, 100 bytes given")
        << stream << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 10737418240\r\nConnection: close\r\n\r\n")
        << qint64(100) << qint64(kMaxSetupBytes) << true << tooLarge(100);
    QTest::newRow("endless, no size given") << stream << kHeadClose << qint64(0) << qint64(100000) << true << tooLarge(100000);
    QTest::newRow("endless, size at the cap") << stream << kHeadClose << qint64(100000) << qint64(100000) << true
                                              << tooLarge(100000);
}

// The setup may be no larger than the version file says, nor than our own cap whatever the
// file says; a larger one is stopped there and removed, a claim beyond the cap not fetched.
void TestUpdates::setupSizeLimits()
{
    QFETCH(QString, base);
    QFETCH(QByteArray, head);
    QFETCH(qint64, fileSize);
    QFETCH(qint64, cap);
    QFETCH(bool, fetched);
    QFETCH(QString, message);
    const qint64 offered = 64LL * 1024 * 1024;
    // An empty head marks the rows that nginx serves from its own file; for the others the stream
    // server offers far more than any limit that applies.
    if (!head.isEmpty())
        FStream.serveEndless(head, offered);
    FState->SetupFileName = QStringLiteral("setup.sh");
    FState->ServerVersion.Checksum = sha256(FSetup);
    FState->ServerVersion.FileSize = fileSize;
    UpdateContext ctx = context(base);
    ctx.maxSetupBytes = cap;
    DialogWatcher watcher;
    PeakSize peak(tempPath(QStringLiteral("setup.sh")));

    QCOMPARE(DownloadSetup(ctx), message.isEmpty());
    // Stops the sampling at once, so the figure covers the download and nothing after it.
    const qint64 largest = peak.stop();
    QCOMPARE(bool(watcher.dialog), fetched);
    if (message.isEmpty()) {
        QVERIFY(FMessages->entries().isEmpty());
        QCOMPARE(readAll(FState->SetupPath), FSetup);
        return;
    }
    QCOMPARE(FMessages->texts(), QStringList{message});
    QVERIFY(!QFileInfo::exists(tempPath(QStringLiteral("setup.sh"))));
    QVERIFY(FLaunches.requests.isEmpty());
    if (!fetched) {
        QCOMPARE(largest, 0);
        return;
    }
    // The smaller limit counts, and a size of 0 means none was given. With 100 given the file may
    // reach 100 bytes; with 0 given and a cap of 100000 it may reach 100000.
    const qint64 limit = fileSize > 0 ? std::min(fileSize, cap) : cap;
    QVERIFY2(largest <= limit, qPrintable(QString::number(largest)));
    if (!head.isEmpty()) {
        qInfo("largest setup file %lld bytes; the server sent %lld", largest, FStream.bodyBytesSent());
        // Half of what was offered leaves ample room for data held in sockets and buffers, while a
        // client that read to the end would exceed it.
        QVERIFY2(FStream.bodyBytesSent() < offered / 2, qPrintable(QString::number(FStream.bodyBytesSent())));
    }
}

void TestUpdates::setupDownloadStalls_data()
{
    QTest::addColumn<QList<QByteArray>>("blocks");   // the first at once, the rest never
    const QByteArray head("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\n");
    // The header itself is the first block here, sent at once, and the body is the second. Nobody
    // calls sendNext(), so the client gets its headers and then nothing.
    QTest::newRow("after its headers") << QList<QByteArray>{head, QByteArray(1000, 'x')};
    QTest::newRow("after part of the body") << QList<QByteArray>{head + QByteArray(400, 'x'), QByteArray(600, 'y')};
}

// A server that stops sending is given up after the bound without a byte, with a message,
// and nothing of it is left.
void TestUpdates::setupDownloadStalls()
{
    QFETCH(QList<QByteArray>, blocks);
    // The separate head is empty because the rows carry theirs in the first block. That lets one
    // row stop between headers and body and the other after 400 of 1000 bytes.
    FBlocks.serveBlocks({}, blocks);
    FState->SetupFileName = QStringLiteral("setup.sh");
    FState->ServerVersion.Checksum = sha256(FSetup);
    UpdateContext ctx = context(FNginx.base(FNginx.Port, QStringLiteral("blocks/")));
    ctx.downloadStallLimitMs = 1000;
    DialogWatcher watcher;
    QVERIFY(!DownloadSetup(ctx));
    QVERIFY(watcher.dialog);
    QCOMPARE(FMessages->texts(), QStringList{"The server sent nothing for 1 second, so the download was stopped."});
    QVERIFY(!QFileInfo::exists(tempPath(QStringLiteral("setup.sh"))));
    QVERIFY(FLaunches.requests.isEmpty());
}

// The bound is on the time without a byte, not on the whole download: a setup trickling in
// for three times the bound arrives whole.
void TestUpdates::slowSetupArrives()
{
    // 3017 bytes at 100 per step make 31 steps of 100 ms, about three seconds in all. No gap comes
    // near the one second allowed.
    FStream.serveTrickle(kHeadClose, FSetup, 100, 100);
    FState->SetupFileName = QStringLiteral("setup.sh");
    FState->ServerVersion.Checksum = sha256(FSetup);
    FState->ServerVersion.FileSize = FSetup.size();
    UpdateContext ctx = context(FNginx.base(FNginx.Port, QStringLiteral("stream/")));
    ctx.downloadStallLimitMs = 1000;
    QElapsedTimer took;
    took.start();
    QVERIFY2(DownloadSetup(ctx), qPrintable(FMessages->texts().join(QLatin1Char('|'))));
    const qint64 ms = took.elapsed();
    QCOMPARE(readAll(FState->SetupPath), FSetup);
    // The fixture's own check: the download did last beyond the bound.
    QVERIFY2(ms > 2000, qPrintable(QString::number(ms)));
    qInfo("%lld bytes in %lld ms, one second allowed without a byte", qint64(FSetup.size()), ms);
}

// A disk that fills up during the download is said to be full; nothing is left on it.
void TestUpdates::setupOnAFullDisk()
{
    SmallDisk disk(64);
    TW_REQUIRE_SMALL_DISK(disk);
    QByteArray setup = FSetup;
    // Each round adds the 128 hex digits of a hash over the last 64 bytes, giving the same varied
    // content on every run. From 3017 bytes it takes 2377 rounds to pass 307200, ending at 307273.
    while (setup.size() < 300 * 1024)
        setup += QCryptographicHash::hash(setup.right(64), QCryptographicHash::Sha512).toHex();
    FNginx.putFile(kSetupFolder + QStringLiteral("large-setup.sh"), setup);
    const QString folder = disk.filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(folder));
    UpdateContext ctx = context(FNginx.base(FNginx.Port));
    ctx.tempFolder = folder + QLatin1Char('/');
    FState->SetupFileName = QStringLiteral("large-setup.sh");
    FState->ServerVersion.Checksum = sha256(setup);
    // Size and checksum are both right and the size is far below the cap, so the lack of room is
    // the only reason left for the download to fail.
    FState->ServerVersion.FileSize = setup.size();
    QVERIFY(!DownloadSetup(ctx));
    QCOMPARE(FMessages->texts(), QStringList{QStringLiteral("The disk is full: there is no room for the setup in %1.").arg(folder)});
    QVERIFY(QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    QVERIFY(FLaunches.requests.isEmpty());
}

// After "the Setup will begin" a setup that does not match says so, is removed and is not
// started.
void TestUpdates::checksumMismatchFromMenu()
{
    // The size is the true one, so the setup passes the size limits and fails on its checksum
    // alone.
    FNginx.putFile(kVersionFile, versionIni(1, 0, 14, QStringLiteral("setup.sh"), sha256("another setup"), FSetup.size()));
    runUpdate(context(FNginx.base(FNginx.Port)));
    QCOMPARE(FMessages->texts().size(), 2);
    QVERIFY(FMessages->texts()[0].startsWith(QStringLiteral("New version found.")));
    QCOMPARE(FMessages->texts()[1], kChecksumMismatch);
    QVERIFY(!QFileInfo::exists(tempPath(QStringLiteral("setup.sh"))));
    QVERIFY(FLaunches.requests.isEmpty());
}

void TestUpdates::bareFileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("bare");
    QTest::newRow("setup") << "TagwrightSetup-1.0.14.exe" << true;
    QTest::newRow("spaces and signs") << "Tagwright Setup (x64) #2.exe" << true;
    // Starts with the letters of a device name but is not one, so the rule may not go by the first
    // three letters.
    QTest::newRow("com port name inside") << "compose.exe" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("slash") << "a/b.exe" << false;
    QTest::newRow("backslash") << "a\\b.exe" << false;
    QTest::newRow("parent") << ".." << false;
    QTest::newRow("dot") << "." << false;
    QTest::newRow("dot dot inside") << "a..exe" << false;
    QTest::newRow("drive") << "c:setup.exe" << false;
    // On Windows a colon after a file name addresses an alternate stream of that file.
    QTest::newRow("stream") << "setup.exe:evil" << false;
    QTest::newRow("NUL") << "NUL" << false;
    QTest::newRow("lpt1 with extension") << "lpt1.exe" << false;
    // Windows ignores blanks between a device name and its extension, so this still means the
    // device.
    QTest::newRow("COM9 with spaces") << "COM9 .txt" << false;
    // Windows drops dots and blanks at the end of a name, so the file opened would not have the
    // name that was checked.
    QTest::newRow("trailing dot") << "setup.exe." << false;
    QTest::newRow("trailing space") << "setup.exe " << false;
    QTest::newRow("control character") << "set\nup.exe" << false;
    QTest::newRow("wildcard") << "setup*.exe" << false;
    QTest::newRow("too long") << QString(256, QLatin1Char('a')) << false;
}

void TestUpdates::bareFileNames()
{
    QFETCH(QString, name);
    QFETCH(bool, bare);
    QCOMPARE(isBareFileName(name), bare);
}

void TestUpdates::fileChecksum()
{
    const QString abc = tempPath(QStringLiteral("abc"));
    QFile f(abc);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("abc");
    f.close();
    // The SHA-256 of the three bytes "abc", a widely used test value that does not come from the
    // helper above.
    QCOMPARE(FileChecksum(abc), QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.close();
    // An empty file has a digest of its own, whereas a missing file or a folder gives an empty
    // string. Callers can tell the two apart.
    QCOMPARE(FileChecksum(abc), QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
    QCOMPARE(FileChecksum(tempPath(QStringLiteral("missing"))), QString());
    QCOMPARE(FileChecksum(FTemp->path()), QString());
}

// A folder of the user's own with mode 0700 below the user's cache, never /tmp itself.
void TestUpdates::userTempFolder()
{
    const QByteArray saved = qgetenv("XDG_CACHE_HOME");
    const QString cache = FTemp->filePath(QStringLiteral("cache"));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));
    // If the variable was not set before, it ends up set but empty, which the XDG rules treat as
    // unset.
    const auto restore = qScopeGuard([&] { qputenv("XDG_CACHE_HOME", saved); });
    const QString expected = cache + QStringLiteral("/Tagwright/tmp/");
    auto mode = [&] {
        struct stat st {};
        ::lstat(QFile::encodeName(expected).constData(), &st);
        // The mask keeps the special bits along with the permissions, so a leftover sticky or
        // set-id bit would fail the comparison with 0700.
        return st.st_mode & 07777;
    };

    QCOMPARE(UserTempFolder(), expected);
    QCOMPARE(mode(), mode_t(0700));
    QCOMPARE(programContext().tempFolder, expected);
    QVERIFY(programContext().serverBase.startsWith(QStringLiteral("https://")));
    QVERIFY(programContext().serverBase.endsWith(QLatin1Char('/')));

    // Opened up by someone: closed again.
    QVERIFY(::chmod(QFile::encodeName(expected).constData(), 0777) == 0);
    QCOMPARE(UserTempFolder(), expected);
    QCOMPARE(mode(), mode_t(0700));

    // A link to a shared folder is not used.
    QVERIFY(QDir(expected).removeRecursively());
    // The target belongs to the same user and QTemporaryDir made it with mode 0700. Owner and mode
    // are therefore fine, and being a link is the only reason for the refusal.
    QVERIFY(QFile::link(FTemp->path(), cache + QStringLiteral("/Tagwright/tmp")));
    QCOMPARE(UserTempFolder(), QString());
    QVERIFY(!ensurePrivateFolder(expected));
    // Removes the link and not the folder it points to, which the rest of the test still needs.
    QVERIFY(QFile::remove(cache + QStringLiteral("/Tagwright/tmp")));

    // Only root can give a folder to another user, so this part is skipped in an ordinary run.
    if (::geteuid() == 0) {
        // A folder that belongs to another user is not used.
        QVERIFY(QDir().mkpath(expected));
        QVERIFY(::chown(QFile::encodeName(expected).constData(), 65534, 65534) == 0);
        QCOMPARE(UserTempFolder(), QString());
    }

    // No safe folder: the check ends silently.
    UpdateContext ctx = context(FNginx.base(FNginx.Port));
    // An empty folder is what UserTempFolder returns when it refuses. The server offers revision
    // 99, so the false result comes from the folder.
    ctx.tempFolder.clear();
    FNginx.putFile(kVersionFile, versionIni(1, 0, 99));
    QVERIFY(!CheckForUpdate(ctx));
}

// The setup is started with no arguments and a copy of our whole environment.
void TestUpdates::launchRequest()
{
    FState->SetupPath = tempPath(QStringLiteral("setup.sh"));
    QFile f(FState->SetupPath);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(FSetup);
    f.close();
    // Written without the right to execute, as a downloaded file would be. RunSetup has to add it,
    // which the check of ExeOwner below confirms.
    QVERIFY(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    RunSetup(context(FNginx.base(FNginx.Port)));
    QCOMPARE(FLaunches.requests.size(), 1);
    QCOMPARE(FLaunches.requests[0].program, FState->SetupPath);
    QVERIFY(FLaunches.requests[0].arguments.isEmpty());
    QCOMPARE(FLaunches.requests[0].environment, QProcessEnvironment::systemEnvironment().toStringList());
    QVERIFY(QFile::permissions(FState->SetupPath) & QFileDevice::ExeOwner);
    QVERIFY(FMessages->entries().isEmpty());
}

// Help > Check for updates: the setup arrives, is verified and runs as a process of its own,
// and the main window carries on.
void TestUpdates::setupStartedFromMenu()
{
    const QString record = tempPath(QStringLiteral("record.txt"));
    // Writes its argument count and environment to a side file and renames it when done. The
    // record thus appears complete or not at all, and the wait below cannot catch it half written.
    const QByteArray probe = "#!/bin/sh\n"
                             "{ echo \"args=$#\"; env; } > \"$TW_SETUP_RECORD.part\"\n"
                             "mv \"$TW_SETUP_RECORD.part\" \"$TW_SETUP_RECORD\"\n";
    FNginx.putFile(kSetupFolder + QStringLiteral("probe-setup.sh"), probe);
    FNginx.putFile(kVersionFile, versionIni(1, 0, 14, QStringLiteral("probe-setup.sh"), sha256(probe), probe.size()));
    // The variables reach the probe only through the copied environment. One tells it where to
    // write, the other is looked for in its record.
    qputenv("TW_SETUP_RECORD", QFile::encodeName(record));
    qputenv("TW_SETUP_PROBE", "handed on");
    const auto restore = qScopeGuard([] {
        qunsetenv("TW_SETUP_RECORD");
        qunsetenv("TW_SETUP_PROBE");
    });
    UpdateContext ctx = context(FNginx.base(FNginx.Port));
    ctx.launch = &startDetachedProcess;
    // The menu action takes its context from the program and not from the test, so the test's own
    // is put in its place. The copy shares FState, which is why the results can be read there.
    setProgramContextForTesting(ctx);

    TMain w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QAction* updates = w.action("mnu_Updates");
    QVERIFY(updates && updates->isEnabled());
    DialogWatcher watcher;
    updates->trigger();

    QVERIFY(watcher.dialog);
    QCOMPARE(FMessages->texts(),
             QStringList{QStringLiteral("New version found.\r\nYour version = 1.0.13\r\nNew version = 1.0.14\r\n"
                                        "\r\nNew version will be downloaded and\r\nthe Setup will begin")});
    QCOMPARE(FState->SetupPath, tempPath(QStringLiteral("probe-setup.sh")));
    QVERIFY(QFile::permissions(FState->SetupPath) & QFileDevice::ExeOwner);
    // The setup runs detached and trigger() does not wait for it, so the test polls for its record
    // for up to ten seconds.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 10000);
    const QStringList lines = QString::fromLocal8Bit(readAll(record)).split(QLatin1Char('\n'));
    QCOMPARE(lines.value(0), QStringLiteral("args=0"));
    QVERIFY(lines.contains(QStringLiteral("TW_SETUP_PROBE=handed on")));
    QVERIFY(lines.contains(QStringLiteral("PATH=") + qEnvironmentVariable("PATH")));

    // Still usable: the window stays, nothing modal is left, and the next check works.
    QVERIFY(w.isVisible());
    QVERIFY(!QApplication::activeModalWidget());
    // The same revision as the running program, so the second check ends silently. The revision 13
    // read back below proves that it took place.
    FNginx.putFile(kVersionFile, versionIni(1, 0, 13));
    FMessages->clear();
    updates->trigger();
    QVERIFY(FMessages->entries().isEmpty());
    QCOMPARE(FState->ServerVersion.Revision, 13);
}

void TestUpdates::setupThatCannotStart()
{
    // Neither a script with a #! line nor a program format the system knows, so starting it fails
    // with "Exec format error". The checksum and size given for it are correct, which takes it
    // past verification and as far as the launch.
    const QByteArray garbage("\x7f\x01\x02 not a program", 18);
    FNginx.putFile(kSetupFolder + QStringLiteral("broken-setup"), garbage);
    FNginx.putFile(kVersionFile, versionIni(1, 0, 14, QStringLiteral("broken-setup"), sha256(garbage), garbage.size()));
    UpdateContext ctx = context(FNginx.base(FNginx.Port));
    ctx.launch = &startDetachedProcess;
    runUpdate(ctx);
    // The first message announces the new version and the second reports the failed start.
    QCOMPARE(FMessages->entries().size(), 2);
    QCOMPARE(FMessages->entries()[1].kind, Messages::Kind::Error);
    QCOMPARE(FMessages->entries()[1].text, QStringLiteral("The setup could not be started: execv: Exec format error."));
}

// Supplies main() with a QApplication, which the dialogs and the main window need. The generated
// file is included after it because a class with Q_OBJECT defined in a .cpp file needs its
// meta-object code in the same file.
QTEST_MAIN(TestUpdates)
#include "test_updates.moc"
