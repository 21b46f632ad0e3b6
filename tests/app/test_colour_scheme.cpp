// The desktop's colour scheme: asked of the settings portal on a private session bus, and
// never by starting a process, with or without a bus.
#include "ColorSchemePortal.h"
#include "Style.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusVariant>
#include <QFile>
#include <QPalette>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

namespace {

// What a desktop's portal answers to Settings.Read, however many variants it wraps it in.
class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // The number Read answers with. As the table of portalAnswers has it, 1 comes out as dark, 2
    // as light and 0 as no answer at all.
    uint value = 0;
    // How many QDBusVariant layers surround the number. The least Read produces is 1, since its
    // first layer is made before the loop.
    int wraps = 2;
    // One "namespace key" entry for each call, so that a test can tell what was asked and how
    // often.
    QStringList asked;
public slots:
    // ExportAllSlots puts this slot on the bus under the interface named in Q_CLASSINFO. The
    // slot's name is the D-Bus method name, so renaming it would make the call fail.
    QDBusVariant Read(const QString& ns, const QString& key)
    {
        asked << ns + u' ' + key;
        QDBusVariant v(QVariant::fromValue(value));
        // Counts from 1 because v is already one layer: wraps 2 adds one more, wraps 1 adds none.
        for (int i = 1; i < wraps; ++i)
            v = QDBusVariant(QVariant::fromValue(v));
        return v;
    }
};

// A dbus-daemon of the test's own, on a socket in a scratch folder; stopped at the end.
class PrivateBus {
public:
    // Blocks until the daemon has printed its address. Without a socket path the daemon picks a
    // name inside FDir; with one, spaces are written as %20, since a D-Bus address may not hold
    // them raw.
    explicit PrivateBus(const QString& socket = {})
    {
        FDaemon.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                       socket.isEmpty() ? QStringLiteral("--address=unix:dir=") + FDir.path()
                                        : QStringLiteral("--address=unix:path=") + QString(socket).replace(u' ', QStringLiteral("%20"))});
        // If the daemon fails to start or prints nothing within five seconds, FAddress stays
        // empty, which the tests check before going on.
        if (FDaemon.waitForStarted(5000) && FDaemon.waitForReadyRead(5000))
            FAddress = QString::fromUtf8(FDaemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        // Waits after the kill so that the process has ended before FDaemon and then FDir are
        // destroyed.
        FDaemon.kill();
        FDaemon.waitForFinished(5000);
    }
    QString address() const { return FAddress; }

private:
    // Declared before FDaemon, hence destroyed after it: the folder outlives the daemon whose
    // socket it may hold.
    QTemporaryDir FDir;
    QProcess FDaemon;
    QString FAddress;
};

// A PATH whose gsettings and dbus-launch leave a mark when started.
class MarkingPath {
public:
    MarkingPath() : FOld(qgetenv("PATH"))
    {
        for (const char* name : {"gsettings", "dbus-launch"}) {
            QFile script(FDir.filePath(QLatin1String(name)));
            script.open(QIODevice::WriteOnly);
            // The script touches a file beside itself, which is in FDir, where started() looks.
            script.write("#!/bin/sh\ntouch \"$(dirname \"$0\")/started\"\n");
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        // The scratch folder goes in front, so the marking scripts are found before the real
        // programs, while the old entries still supply touch and dirname.
        qputenv("PATH", QFile::encodeName(FDir.path()) + ':' + FOld);
    }
    ~MarkingPath() { qputenv("PATH", FOld); }
    bool started() const { return QFile::exists(FDir.filePath(QStringLiteral("started"))); }

private:
    QTemporaryDir FDir;
    QByteArray FOld;
};

// Sets an environment variable (or unsets it, for a null value) for one test.
class ScopedEnv {
public:
    // The name's pointer is kept, not its text, so it must outlive this object, as a string
    // literal does. The old value is read here, before the body changes it.
    ScopedEnv(const char* name, const QByteArray& value) : FName(name), FWasSet(qEnvironmentVariableIsSet(name)), FOld(qgetenv(name))
    {
        // Tests for null, not empty: QByteArray() unsets the variable, QByteArray("") sets it to
        // an empty value.
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedEnv()
    {
        // FWasSet tells a variable that was empty from one that was absent, which FOld alone would
        // not show.
        if (FWasSet)
            qputenv(FName, FOld);
        else
            qunsetenv(FName);
    }

private:
    const char* FName = nullptr;
    bool FWasSet = false;
    QByteArray FOld;
};

// A connection of the test's own that goes with it, whatever the test's outcome.
struct Desktop {
    QString name;
    QDBusConnection bus;
    // Qt keeps connections by name, and connecting again under a name in use returns the old
    // connection. Two that live at once therefore need different names.
    explicit Desktop(const QString& address, const QString& n = QStringLiteral("desktop"))
        : name(n), bus(QDBusConnection::connectToBus(address, n)) {}
    // Frees the name, so that the next data row can use "desktop" for a new daemon's address.
    ~Desktop() { QDBusConnection::disconnectFromBus(name); }
};

bool isDark() { return QApplication::palette().color(QPalette::Window).lightness() < 128; }

} // namespace

class TestColourScheme : public QObject {
    Q_OBJECT
private slots:
    // Runs after each test function and each data row, so a test that turned the program dark does
    // not upset the next one's isDark() check.
    void cleanup() { style::applyStyle(*qApp, style::ColorScheme::Light); }
    void portalAnswers_data();
    void portalAnswers();
    void darkAnswerRestylesTheRunningProgram();
    void noBusStartsNoProcess_data();
    void noBusStartsNoProcess();
    void busAddress_data();
    void busAddress();
    void userBusSocket();
};

void TestColourScheme::portalAnswers_data()
{
    QTest::addColumn<bool>("portal");
    QTest::addColumn<uint>("value");
    QTest::addColumn<int>("wraps");
    QTest::addColumn<int>("expected");   // -1: no answer
    QTest::newRow("prefers dark") << true << 1u << 2 << int(style::ColorScheme::Dark);
    QTest::newRow("prefers dark, newer portal") << true << 1u << 1 << int(style::ColorScheme::Dark);
    QTest::newRow("prefers light") << true << 2u << 2 << int(style::ColorScheme::Light);
    QTest::newRow("no preference") << true << 0u << 2 << -1;
    // The value and wraps of this row go unused, as the fake is never registered.
    QTest::newRow("no portal on the bus") << false << 1u << 2 << -1;
}

void TestColourScheme::portalAnswers()
{
    QFETCH(bool, portal);
    QFETCH(uint, value);
    QFETCH(int, wraps);
    QFETCH(int, expected);
    PrivateBus bus;
    QVERIFY2(!bus.address().isEmpty(), "dbus-daemon did not start");
    // Set before the portal is asked, and declared after bus, so the variable is restored before
    // the daemon is stopped.
    const ScopedEnv env("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
    FakePortal fake;
    fake.value = value;
    fake.wraps = wraps;
    // Declared after fake, so the connection is dropped while the object exported on it still
    // exists.
    Desktop d(bus.address());
    QDBusConnection& desktop = d.bus;
    QVERIFY(desktop.isConnected());
    if (portal) {
        QVERIFY(desktop.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
        QVERIFY(desktop.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &fake,
                                       QDBusConnection::ExportAllSlots));
    }
    std::optional<style::ColorScheme> answer;
    QObject context;
    style::askPortalColorScheme(&context, [&](style::ColorScheme s) { answer = s; });
    // The question does not wait: nothing is answered before the event loop runs.
    QVERIFY(!answer);
    // The fake answers from this same thread, so the waiting loop serves both sides. Where no
    // answer is due there is nothing to poll for, so a fixed half second passes instead.
    if (expected >= 0)
        QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), 5000);
    else
        QTest::qWait(500);
    // Comparing the whole list also proves that the question was put exactly once.
    if (portal)
        QCOMPARE(fake.asked, QStringList{QStringLiteral("org.freedesktop.appearance color-scheme")});
    QCOMPARE(answer ? int(*answer) : -1, expected);
}

void TestColourScheme::darkAnswerRestylesTheRunningProgram()
{
    PrivateBus bus;
    QVERIFY2(!bus.address().isEmpty(), "dbus-daemon did not start");
    const ScopedEnv env("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
    FakePortal fake;
    fake.value = 1;
    Desktop d(bus.address());
    QVERIFY(d.bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    QVERIFY(d.bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &fake, QDBusConnection::ExportAllSlots));
    style::followDesktopColorScheme(*qApp);
    QVERIFY(!isDark());   // light until the desktop answers
    QTRY_VERIFY_WITH_TIMEOUT(isDark(), 5000);
}

void TestColourScheme::noBusStartsNoProcess_data()
{
    QTest::addColumn<QByteArray>("address");
    QTest::newRow("no bus") << QByteArray();
    QTest::newRow("autolaunch only") << QByteArray("autolaunch:");
}

void TestColourScheme::noBusStartsNoProcess()
{
    QFETCH(QByteArray, address);
    const MarkingPath path;
    // An empty runtime folder, so that no user bus socket can be found in place of the variable.
    QTemporaryDir runtime;
    const ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", address);
    const ScopedEnv dir("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    // libdbus does not try to autolaunch without a display, so one is named to keep that path open
    // to the test.
    const ScopedEnv display("DISPLAY", ":99");
    QCOMPARE(style::sessionBusAddress(), QString());
    style::followDesktopColorScheme(*qApp);
    // Time for a wrongly started script to leave its mark, or for a late answer to restyle the
    // program.
    QTest::qWait(300);
    QVERIFY2(!path.started(), "a process was started for the colour scheme");
    QVERIFY(!isDark());
}

void TestColourScheme::busAddress_data()
{
    QTest::addColumn<QByteArray>("environment");
    QTest::addColumn<QString>("expected");
    QTest::newRow("as given") << QByteArray("unix:path=/run/user/1000/bus") << "unix:path=/run/user/1000/bus";
    // An address may list several entries separated by semicolons; only the autolaunch entry goes.
    QTest::newRow("autolaunch dropped") << QByteArray("unix:path=/tmp/b;autolaunch:") << "unix:path=/tmp/b";
}

void TestColourScheme::busAddress()
{
    QFETCH(QByteArray, environment);
    QFETCH(QString, expected);
    const ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", environment);
    QCOMPARE(style::sessionBusAddress(), expected);
}

void TestColourScheme::userBusSocket()
{
    // Without the variable, the user's bus socket, its path escaped as D-Bus addresses want.
    const ScopedEnv none("DBUS_SESSION_BUS_ADDRESS", QByteArray());
    // The blank in the folder's name is deliberate: "/run time-XXXXXX/bus" must come back as
    // "/run%20time-XXXXXX/bus".
    QTemporaryDir runtime(QDir::tempPath() + QStringLiteral("/run time-XXXXXX"));
    const ScopedEnv dir("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    // The folder exists but holds no socket yet, so there is no address to give.
    QCOMPARE(style::sessionBusAddress(), QString());
    const QString socket = runtime.filePath(QStringLiteral("bus"));
    PrivateBus bus(socket);
    QVERIFY2(!bus.address().isEmpty(), "dbus-daemon did not start");
    QCOMPARE(style::sessionBusAddress(), QStringLiteral("unix:path=") + QString(socket).replace(u' ', QStringLiteral("%20")));
    // Connecting shows that the escaped address really works, beyond matching as text.
    const Desktop d(style::sessionBusAddress(), QStringLiteral("user bus"));
    QVERIFY(d.bus.isConnected());
}

QTEST_MAIN(TestColourScheme)
#include "test_colour_scheme.moc"
