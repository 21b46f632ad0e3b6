// The TCP link to a network printer against loopback printers with the faults real ones have,
// and the lookups and SNMP questions around it. The side that talks to the printer runs in a
// child process with a cap on its address space, so a fault that makes it hoard memory ends
// the case, not the machine; each case is timed there.
#include "PtouchRun.h"
#include "PtouchSnmp.h"
#include "PtouchTcp.h"
#include "SimPrinter.h"
#include "SimpleLabelPages.h"
#include "SnmpAgent.h"
#include "TcpPrinter.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <thread>

using namespace printing::ptouch;

Q_DECLARE_METATYPE(TcpPrinter::Faults)

namespace {

constexpr int kChildMs = 20000;
constexpr qint64 kHeadroom = 256LL << 20;   // address space the child may add

qint64 statusKb(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').front().toLongLong();
    return -1;
}

int threadCount()
{
    int n = 0;
    if (DIR* d = ::opendir("/proc/self/task")) {
        while (const dirent* e = ::readdir(d))
            n += e->d_name[0] != '.';
        ::closedir(d);
    }
    return n;
}

// Runs `work` in a child under a cap on its address space and returns what it reported,
// with "peakKb" (growth of the resident peak) and "ms"; an empty object when the child died
// or ran past kChildMs (then it is killed).
QJsonObject inChild(const std::function<QJsonObject()>& work)
{
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(out[0]);
        const qint64 size = statusKb("VmSize:") * 1024;
        rlimit cap{rlim_t(size + kHeadroom), rlim_t(size + kHeadroom)};
        ::setrlimit(RLIMIT_AS, &cap);
        // The peak starts again from here.
        if (QFile clear(QStringLiteral("/proc/self/clear_refs")); clear.open(QIODevice::WriteOnly))
            clear.write("5");
        const qint64 rss = statusKb("VmRSS:");
        QElapsedTimer clock;
        clock.start();
        QJsonObject r = work();
        r[QStringLiteral("ms")] = double(clock.elapsed());
        r[QStringLiteral("peakKb")] = double(statusKb("VmHWM:") - rss);
        const QByteArray text = QJsonDocument(r).toJson(QJsonDocument::Compact);
        for (qsizetype at = 0; at < text.size();) {
            const ssize_t n = ::write(out[1], text.constData() + at, size_t(text.size() - at));
            if (n <= 0)
                break;
            at += n;
        }
        ::_exit(0);
    }
    ::close(out[1]);
    QByteArray text;
    QDeadlineTimer deadline(kChildMs);
    while (!deadline.hasExpired()) {
        pollfd p{out[0], POLLIN, 0};
        if (::poll(&p, 1, int(deadline.remainingTime())) <= 0)
            break;
        char buffer[4096];
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        text.append(buffer, n);
    }
    ::close(out[0]);
    if (pid > 0) {
        if (deadline.hasExpired())
            ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    return QJsonDocument::fromJson(text).object();
}

// A P-touch job of `pages` pages of about `pageBytes` each, in the pieces a run writes.
std::vector<QByteArray> job(int pages, int pageBytes)
{
    std::vector<QByteArray> pieces{QByteArray(100, '\0') + "\x1b@"};
    for (int p = 0; p < pages; ++p) {
        QByteArray page("\x1bia\x01");
        for (int line = 0; page.size() + 19 < pageBytes; ++line) {
            QByteArray dots(16, '\0');
            for (int b = 0; b < 16; ++b)
                dots[b] = char((line * 31 + b * 7 + p) & 0xFF);
            page += QByteArray("G\x10\x00", 3) + dots;
        }
        page += p + 1 == pages ? '\x1a' : '\x0c';
        pieces.push_back(page);
    }
    return pieces;
}

qint64 total(const std::vector<QByteArray>& pieces)
{
    qint64 n = 0;
    for (const QByteArray& p : pieces)
        n += p.size();
    return n;
}

// Enters a network, mount and user namespace of its own, where only loopback exists and
// /etc/resolv.conf is `resolvConf`; a sentence when that is not allowed here.
QString enterPrivateNetwork(const QString& resolvConf)
{
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNET | CLONE_NEWNS) != 0)
        return QStringLiteral("namespaces are not allowed here (%1)").arg(QString::fromLocal8Bit(strerror(errno)));
    auto put = [](const char* path, const QByteArray& text) {
        QFile f(QString::fromLatin1(path));
        return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
    };
    if (!put("/proc/self/setgroups", "deny") || !put("/proc/self/uid_map", "0 " + QByteArray::number(uid) + " 1")
        || !put("/proc/self/gid_map", "0 " + QByteArray::number(gid) + " 1"))
        return QStringLiteral("the user namespace could not be mapped");
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
        || ::mount(resolvConf.toLocal8Bit().constData(), "/etc/resolv.conf", nullptr, MS_BIND, nullptr) != 0)
        return QStringLiteral("resolv.conf could not be replaced (%1)").arg(QString::fromLocal8Bit(strerror(errno)));
    const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    ifreq lo{};
    std::strncpy(lo.ifr_name, "lo", IFNAMSIZ - 1);
    const bool up = ::ioctl(s, SIOCGIFFLAGS, &lo) == 0 && (lo.ifr_flags |= IFF_UP, ::ioctl(s, SIOCSIFFLAGS, &lo) == 0);
    ::close(s);
    return up ? QString() : QStringLiteral("loopback could not be brought up");
}

// A UDP port on 127.0.0.1 that takes datagrams and never answers; closed with the object.
struct SilentUdp {
    int fd = -1;
    quint16 port = 0;
    explicit SilentUdp(quint16 wanted = 0)
    {
        fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(wanted);
        socklen_t len = sizeof a;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            port = ntohs(a.sin_port);
    }
    ~SilentUdp() { ::close(fd); }
};

qint64 timed(const std::function<void()>& f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.elapsed();
}

} // namespace

class TestPtouchTcp : public QObject {
    Q_OBJECT
private slots:
    void opens_data();
    void opens();
    void delivery_data();
    void delivery();
    void runsEndOnlyWhenDelivered_data();
    void runsEndOnlyWhenDelivered();
    void lookupsWithinTheirBound();
    void snmpRemembersWhoAnswers();
};

void TestPtouchTcp::opens_data()
{
    QTest::addColumn<QString>("printer");
    QTest::addColumn<QString>("sentence");
    QTest::newRow("nobody listens") << "refused" << "The PT-P750W at 127.0.0.1:%1 could not be reached (Connection refused).";
    QTest::newRow("a printer too busy to answer") << "full" << "The PT-P750W at 127.0.0.1:%1 did not answer within 0.5 s.";
    QTest::newRow("not a host name") << "name" << "The PT-P750W at %1 could not be found (it is not a host name).";
}

void TestPtouchTcp::opens()
{
    QFETCH(QString, printer);
    QFETCH(QString, sentence);
    // A listener that never accepts: once its queue is full, the system drops new connections
    // unanswered, as a printer busy with another job does.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    QVERIFY(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0);
    QVERIFY(::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len) == 0);
    const quint16 port = ntohs(a.sin_port);
    std::vector<int> waiting;
    if (printer == QStringLiteral("full")) {
        QVERIFY(::listen(listener, 0) == 0);
        for (int i = 0; i < 3; ++i) {
            waiting.push_back(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
            ::connect(waiting.back(), reinterpret_cast<sockaddr*>(&a), sizeof a);
        }
        QThread::msleep(50);
    }
    const QString host = printer == QStringLiteral("name") ? QString(254, u'x') : QStringLiteral("127.0.0.1");
    TcpTransport link(host, printer == QStringLiteral("name") ? kRawPort : port, QStringLiteral("PT-P750W"));
    QString error;
    QElapsedTimer t;
    t.start();
    const bool opened = link.open(500, &error);
    const qint64 ms = t.elapsed();
    for (const int fd : waiting)
        ::close(fd);
    ::close(listener);
    QVERIFY(!opened);
    QCOMPARE(error, sentence.arg(printer == QStringLiteral("name") ? host : QString::number(port)));
    QVERIFY2(ms < 1000, qPrintable(QString::number(ms)));
}

void TestPtouchTcp::delivery_data()
{
    QTest::addColumn<TcpPrinter::Faults>("faults");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QString>("failsAt");   // empty: delivered
    QTest::addColumn<QString>("sentence");
    using F = TcpPrinter::Faults;
    // 20 pages are 30 KB, which all fit in the two systems' buffers: the end must tell, if
    // the reset has not come back while writing. 400 pages (600 KB) do not fit: the writes
    // run into the fault.
    const QString lost = QStringLiteral("the connection was lost (");
    const QString either = QStringLiteral("write or finish");
    QTest::newRow("takes everything") << F{} << 20 << QString() << QString();
    QTest::newRow("stops reading after 8 KB, short job") << F{.stopReadingAfter = 8192} << 20 << QStringLiteral("finish")
                                                         << QStringLiteral("bytes were not taken within 0.3 s");
    QTest::newRow("stops reading after 8 KB, long job") << F{.stopReadingAfter = 8192} << 400 << QStringLiteral("write")
                                                        << QStringLiteral("it took no data for 0.3 s");
    QTest::newRow("closes after page 5, short job") << F{.closeAfterPage = 5} << 20 << either << lost;
    QTest::newRow("closes after page 5, long job") << F{.closeAfterPage = 5} << 400 << QStringLiteral("write") << lost;
    QTest::newRow("resets after 8 KB") << F{.resetAfter = 8192} << 20 << either << lost;
    QTest::newRow("slow reader") << F{.slowChunk = 1024, .slowEveryMs = 5} << 300 << QString() << QString();
    QTest::newRow("acknowledges everything, never closes") << F{.neverCloses = true} << 20 << QString() << QString();
    QTest::newRow("talks back without end, reads nothing")
        << F{.stopReadingAfter = 0, .talksBack = true} << 400 << QStringLiteral("write") << QStringLiteral("it took no data for 0.3 s");
    QTest::newRow("talks back without end, reads everything") << F{.talksBack = true} << 400 << QString() << QString();
}

void TestPtouchTcp::delivery()
{
    QFETCH(TcpPrinter::Faults, faults);
    QFETCH(int, pages);
    QFETCH(QString, failsAt);
    QFETCH(QString, sentence);
    SimPrinter printer;
    printer.answersStatus = false;
    TcpPrinter sink(printer);
    sink.faults = faults;
    QString error;
    QVERIFY2(sink.start(&error), qPrintable(error));
    const std::vector<QByteArray> pieces = job(pages, 1500);
    const quint16 port = sink.port();
    const QJsonObject r = inChild([&] {
        QJsonObject o;
        TcpTransport link(QStringLiteral("127.0.0.1"), port, QStringLiteral("PT-P750W"));
        QString why;
        bool wrote = link.open(2000, &why);
        for (std::size_t i = 0; wrote && i < pieces.size(); ++i)
            wrote = link.write(pieces[i], 300, &why);
        const bool finished = wrote && link.finish(300, &why);
        o[QStringLiteral("wrote")] = wrote;
        o[QStringLiteral("finished")] = finished;
        o[QStringLiteral("sentence")] = why;
        o[QStringLiteral("written")] = double(link.bytesWritten());
        o[QStringLiteral("taken")] = double(link.bytesTaken().value_or(-1));
        o[QStringLiteral("dropped")] = double(link.bytesDropped());
        return o;
    });
    QVERIFY2(!r.isEmpty(), "the child died or ran out of time");
    const qint64 written = qint64(r[QStringLiteral("written")].toDouble());
    const qint64 taken = qint64(r[QStringLiteral("taken")].toDouble());
    const bool finished = r[QStringLiteral("finished")].toBool();
    // Where the job failed, the sink of this table has stopped reading (or hung up) by now, so
    // this is what it read before `taken` was measured.
    const qint64 read = sink.bytesRead();
    qInfo("%-42s write %-5s finish %-5s taken %7lld read %7lld written %7lld dropped %9lld %5.0f ms %6.0f KiB  \"%s\"",
          QTest::currentDataTag(), r[QStringLiteral("wrote")].toBool() ? "true" : "false", finished ? "true" : "false",
          static_cast<long long>(taken), static_cast<long long>(read), static_cast<long long>(written),
          static_cast<long long>(r[QStringLiteral("dropped")].toDouble()), r[QStringLiteral("ms")].toDouble(),
          r[QStringLiteral("peakKb")].toDouble(), qPrintable(r[QStringLiteral("sentence")].toString()));
    const bool wrote = r[QStringLiteral("wrote")].toBool();
    QCOMPARE(finished, failsAt.isEmpty());
    if (failsAt == QStringLiteral("write") || failsAt == QStringLiteral("finish"))
        QCOMPARE(wrote, failsAt == QStringLiteral("finish"));
    if (sentence.isEmpty())
        QCOMPARE(r[QStringLiteral("sentence")].toString(), QString());
    else
        QVERIFY2(r[QStringLiteral("sentence")].toString().contains(sentence), qPrintable(r[QStringLiteral("sentence")].toString()));
    // Never more than was written, never less than the printer read, all of it only when delivered.
    // A printer that resets may have read bytes it never acknowledged (its last acknowledgement
    // waits for the next segment, and the reset comes first): there, taken may lag what was read,
    // which only makes the count of labels out more careful.
    QVERIFY(taken >= 0 && taken <= written);
    if (faults.resetAfter < 0)
        QVERIFY2(taken >= std::min(read, written), qPrintable(QStringLiteral("%1 taken, %2 read").arg(taken).arg(read)));
    // A reset empties the sender's queue: what was still in it was never acknowledged and is
    // not taken. Beyond what the printer read, at most its receive buffer (4 KB, doubled by
    // the system, and room for the segments' overhead).
    if (faults.resetAfter >= 0 || faults.closeAfterPage >= 0)
        QVERIFY2(taken <= read + 16 * 1024, qPrintable(QStringLiteral("%1 taken, %2 read").arg(taken).arg(read)));
    if (finished) {
        QCOMPARE(written, total(pieces));
        QCOMPARE(taken, written);
        // Acknowledged is in the printer's hands, if not yet read by it.
        QTRY_COMPARE_WITH_TIMEOUT(sink.bytesRead(), written, 5000);
    } else {
        QVERIFY2(taken < total(pieces), qPrintable(QStringLiteral("%1 taken of %2").arg(taken).arg(total(pieces))));
    }
    // Bounded whatever the printer does: a few stall bounds, and the chatter never kept.
    QVERIFY2(r[QStringLiteral("ms")].toDouble() < 6000, qPrintable(QString::number(r[QStringLiteral("ms")].toDouble())));
    QVERIFY2(r[QStringLiteral("peakKb")].toDouble() < 16 * 1024, qPrintable(QString::number(r[QStringLiteral("peakKb")].toDouble())));
}

void TestPtouchTcp::runsEndOnlyWhenDelivered_data()
{
    QTest::addColumn<TcpPrinter::Faults>("faults");
    QTest::addColumn<QString>("sentence");   // empty: done
    using F = TcpPrinter::Faults;
    QTest::newRow("takes everything") << F{} << QString();
    QTest::newRow("stops reading after 8 KB") << F{.stopReadingAfter = 8192} << QStringLiteral("bytes were not taken within 0.3 s");
    QTest::newRow("closes after page 5") << F{.closeAfterPage = 5} << QStringLiteral("the connection was lost (");
}

void TestPtouchTcp::runsEndOnlyWhenDelivered()
{
    // Twenty short labels: the whole job fits in the systems' buffers, so every write succeeds
    // and only the end of the job can tell whether the printer has it.
    QFETCH(TcpPrinter::Faults, faults);
    QFETCH(QString, sentence);
    QStringList lines;
    for (int i = 1; i <= 20; ++i)
        lines << QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0'));
    report::Report rep;
    LabelLayout::AddSimpleLabelPages(rep, lines, LabelLayout::TapeWidth::Tape12mm, 1);
    const auto prepared = rep.Prepare();
    SimPrinter printer;
    TcpPrinter sink(printer);
    sink.faults = faults;
    QString error;
    QVERIFY2(sink.start(&error), qPrintable(error));
    TcpTransport link(QStringLiteral("127.0.0.1"), sink.port(), QStringLiteral("PT-P750W"));
    QVERIFY2(link.open(2000, &error), qPrintable(error));
    RunRequest r;
    r.report = prepared.get();
    for (int i = 0; i < 20; ++i)
        r.order.push_back(i);
    r.model = modelNamed(QStringLiteral("PT-P750W"));
    r.waits.stallMs = 300;
    const RunOutcome out = printRun(link, r);
    qInfo("%lld of %lld bytes taken, the printer read %lld: %s", static_cast<long long>(link.bytesTaken().value_or(-1)),
          static_cast<long long>(link.bytesWritten()), static_cast<long long>(sink.bytesRead()), qPrintable(out.message));
    QCOMPARE(out.ok, sentence.isEmpty());
    QVERIFY2(out.message.contains(sentence), qPrintable(out.message));
    QVERIFY(link.bytesTaken() <= link.bytesWritten());
    // What the run says came out brackets what the printer printed: a label it counts as out
    // came out, and none came out beyond its "at most". (A printer that resets may have been
    // acknowledged all that was written, left unread in its buffer: only the labels tell.)
    QVERIFY2(out.printed <= printer.printed(), qPrintable(QStringLiteral("%1 counted out, %2 printed").arg(out.printed).arg(printer.printed())));
    QVERIFY2(out.atMost >= printer.printed(), qPrintable(QStringLiteral("at most %1, %2 printed").arg(out.atMost).arg(printer.printed())));
    if (!out.ok && out.resumeAt >= 0)
        QVERIFY2(out.resumeAt <= printer.printed(), qPrintable(QStringLiteral("resumes at %1, %2 printed").arg(out.resumeAt).arg(printer.printed())));
    if (faults.stopReadingAfter >= 0)
        QVERIFY(*link.bytesTaken() < link.bytesWritten());
}

void TestPtouchTcp::lookupsWithinTheirBound()
{
    // A name server that takes questions and never answers: glibc would wait 2 x 5 s a name.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString conf = dir.filePath(QStringLiteral("resolv.conf"));
    {
        QFile f(conf);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("nameserver 127.0.0.1\noptions timeout:5 attempts:2\n");
    }
    const QJsonObject r = inChild([&] {
        QJsonObject o;
        const QString why = enterPrivateNetwork(conf);
        if (!why.isEmpty()) {
            o[QStringLiteral("skip")] = why;
            return o;
        }
        SilentUdp nameServer(53);
        if (nameServer.port != 53) {
            o[QStringLiteral("skip")] = QStringLiteral("port 53 could not be taken");
            return o;
        }
        const QString host = QStringLiteral("printer.tagwright.test");
        QString error;
        TcpTransport link(host, kRawPort, QStringLiteral("PT-P750W"));
        bool opened = true;
        o[QStringLiteral("openMs")] = double(timed([&] { opened = link.open(1000, &error); }));
        o[QStringLiteral("opened")] = opened;
        o[QStringLiteral("sentence")] = error;
        std::optional<Status> s;
        o[QStringLiteral("snmpMs")] = double(timed([&] { s = snmpStatus(host, kSnmpPort, 800); }));
        o[QStringLiteral("snmp")] = bool(s);
        // Asked again and again while the first lookup is still with the resolver.
        const int threadsBefore = threadCount();
        o[QStringLiteral("againMs")] = double(timed([&] {
            for (int i = 0; i < 20; ++i) {
                TcpTransport again(host, kRawPort, QString());
                QString e;
                opened = opened || again.open(50, &e);
            }
        }));
        o[QStringLiteral("moreThreads")] = threadCount() - threadsBefore;
        o[QStringLiteral("openedAgain")] = opened;
        return o;
    });
    QVERIFY2(!r.isEmpty(), "the child died or ran out of time");
    if (r.contains(QStringLiteral("skip")))
        QSKIP(qPrintable(r[QStringLiteral("skip")].toString()));
    qInfo("silent name server: open %.0f ms, SNMP %.0f ms, 20 more opens %.0f ms, %d more threads",
          r[QStringLiteral("openMs")].toDouble(), r[QStringLiteral("snmpMs")].toDouble(), r[QStringLiteral("againMs")].toDouble(),
          r[QStringLiteral("moreThreads")].toInt());
    QVERIFY(!r[QStringLiteral("opened")].toBool());
    QCOMPARE(r[QStringLiteral("sentence")].toString(),
             QStringLiteral("The PT-P750W at printer.tagwright.test could not be found: no name server answered within 1 s."));
    QVERIFY2(r[QStringLiteral("openMs")].toDouble() < 1500, "the connect bound was not kept");
    QVERIFY(!r[QStringLiteral("snmp")].toBool());
    QVERIFY2(r[QStringLiteral("snmpMs")].toDouble() < 1300, "the SNMP bound was not kept");
    QVERIFY(!r[QStringLiteral("openedAgain")].toBool());
    QVERIFY2(r[QStringLiteral("againMs")].toDouble() < 20 * 50 + 500, "a later open waited past its bound");
    // One lookup of the name stays under way, whoever asks.
    QVERIFY2(r[QStringLiteral("moreThreads")].toInt() <= 0, qPrintable(QString::number(r[QStringLiteral("moreThreads")].toInt())));
}

void TestPtouchTcp::snmpRemembersWhoAnswers()
{
    const QString host = QStringLiteral("127.0.0.1");
    // A printer without SNMP: a short wait the first time, hardly any after.
    const QByteArray status = SimPrinter::status(0x68, 12, 0x01, 0, 0x00);
    SnmpAgent silent(status, false);
    QVERIFY(silent.port());
    std::optional<Status> s;
    const qint64 first = timed([&] { s = snmpStatus(host, silent.port(), 1500); });
    QVERIFY(!s);
    const qint64 second = timed([&] { s = snmpStatus(host, silent.port(), 1500); });
    QVERIFY(!s);
    QCOMPARE(silent.questions.load(), 2);
    qInfo("without SNMP: first %lld ms, then %lld ms (bound 1500 ms)", static_cast<long long>(first), static_cast<long long>(second));
    QVERIFY2(first < 600, qPrintable(QString::number(first)));
    QVERIFY2(second < 200, qPrintable(QString::number(second)));

    // A printer that answers is given its whole bound again, even when it is slow next time.
    SnmpAgent agent(status);
    s = snmpStatus(host, agent.port(), 1500);
    QVERIFY(s);
    QCOMPARE(s->widthMm, 12);
    agent.delayMs = 700;
    s = snmpStatus(host, agent.port(), 1500);
    QVERIFY2(s, "a printer known to answer was not waited for");

    // One that was silent and then answers quickly is heard again.
    SnmpAgent late(status);
    late.delayMs = 1000;
    QVERIFY(!snmpStatus(host, late.port(), 1500));
    late.delayMs = 0;
    QThread::msleep(800);   // the agent is through with the first question
    s = snmpStatus(host, late.port(), 1500);
    QVERIFY2(s, "a printer that woke up stays unheard");
}

QTEST_GUILESS_MAIN(TestPtouchTcp)
#include "test_ptouch_tcp.moc"
