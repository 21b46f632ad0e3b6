// The print dialog where there is no print queue at all: network printers added, tried and
// removed there; the saved list of them read within bounds whatever the settings file
// claims; the tape a direct run takes, and the question before a run of several cassettes.
#include "DirectRun.h"
#include "MessageRecorder.h"
#include "NetworkPrinters.h"
#include "PrintDialog.h"
#include "PrintFixtures.h"
#include "PtouchPrinters.h"
#include "SimPrinter.h"
#include "TestFiles.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QSettings>
#include <QTcpServer>
#include <QUdpSocket>
#include <QTest>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

// Drives the print dialog with direct printers as its source and checks the sentences, lists and
// tape lengths it shows. Loopback sockets take the printers' place: a TCP server for the print
// port, a UDP thread or a silent socket for the status query, while timers fill in the modal input
// boxes. The list of added printers lives in the application's settings, which the tests share, so
// it is emptied before and after each test row. The tape tests pass that list by and hand the
// dialog one made-up printer, so the sums follow from lengths, copies, margin and chaining.
Q_DECLARE_METATYPE(std::vector<double>)

using namespace printing::ptouch;

namespace {

// What the dialog offers on a machine with no queue: the direct printers only.
printing::PrinterSource directOnly()
{
    // The three functions are, in order, the names to list, the details of one name, and the note
    // about the saved list. Each reads the saved list when called, so a printer added while the
    // dialog is open is found by the next call.
    return {[](QString*) { return directPrinterNames(); },
            [](const QString& name, QString* why) { return directPrinterInfo(name, why); },
            [] {
                // Only the note is wanted here; the list itself is read and dropped.
                QString note;
                (void)networkPrinters(&note);
                return note;
            }};
}

// The settings file as a user's editor (or anything else) left it: plain INI text.
void writeSettings(const QByteArray& ini)
{
    // QSettings itself is asked for the path, so the file written is the one the code under test
    // will open.
    const QString path = QSettings().fileName();
    QDir().mkpath(QFileInfo(path).path());   // a fresh test home has no settings folder yet
    writeFile(path, ini);
    QSettings().sync();   // the next reader sees the file as written
}

QByteArray entries(int from, int count)
{
    QByteArray out;
    for (int i = from; i < from + count; ++i)
        out += QByteArray("%1\\address=tcp:10.0.%2.%3\n%1\\model=PT-P750W\n")
                   .replace("%1", QByteArray::number(i))
                   .replace("%2", QByteArray::number(i / 250))
                   .replace("%3", QByteArray::number(i % 250 + 1));
    return out;
}

// The highest resident memory of the process so far, in kilobytes on Linux. It never falls, so the
// difference of two calls shows only growth beyond every earlier peak.
long peakKb()
{
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return use.ru_maxrss;
}

// Answers the input boxes that open next, in turn, as a user types and presses OK; each
// box's title is noted with whether its window is wide enough to show it whole.
void answerInputs(QStringList answers, QStringList* titles)
{
    // The caller arms this before the click that opens the box, since that click does not return
    // while a modal box is up; the timer then fires inside the box's own event loop. `titles` is
    // written from there and must outlive the last answer.
    QTimer::singleShot(20, [answers, titles]() mutable {
        auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        if (!box) {
            // Tries again every 20 ms with the same answers, so nothing is used up until a box is
            // there to take it.
            answerInputs(answers, titles);   // not open yet
            return;
        }
        const bool whole = box->width() > box->fontMetrics().horizontalAdvance(box->windowTitle());
        *titles << box->windowTitle() + (whole ? QString() : QStringLiteral(" (cut)"));
        box->setTextValue(answers.takeFirst());
        // The list now lacks the answer just given. The next round is armed before this box
        // closes, so it is already waiting when the following box opens.
        if (!answers.isEmpty())
            answerInputs(answers, titles);
        box->accept();
    });
}

// Finds a control by its object name. A missing one ends the whole test program through qFatal, so
// callers use the result without a null check.
template <class W>
W* child(QWidget& dialog, const char* name)
{
    W* w = dialog.findChild<W*>(QString::fromLatin1(name));
    if (!w)
        qFatal("No control: %s", name);
    return w;
}

// A 12 mm tape printer described by hand, with no saved entry behind it. The first margin choice
// is 2 mm and the default for chaining is No; the expected lengths in the tape tests rest on the
// choices offered here.
printing::PrinterInfo directStandIn()
{
    printing::PrinterInfo p;
    p.name = QStringLiteral("PT-P750W at 127.0.0.1:9");
    p.directDevice = QStringLiteral("tcp:127.0.0.1:9");
    p.tapePrinter = true;
    p.sizePerPageInOneJob = true;
    p.loadedWidth = report::Mm(12);
    p.minLength = report::Mm(4.4);
    p.options = {{kChainOption, QStringLiteral("Chain"), QStringLiteral("Cutting"), {{"No", QStringLiteral("No")}, {"Yes", QStringLiteral("Yes")}}, "No"},
                 {kMarginOption, QStringLiteral("Margin"), QStringLiteral("Cutting"), {{"2", QStringLiteral("2 mm")}, {"5", QStringLiteral("5 mm")}}, "2"}};
    return p;
}

// An SNMP agent on a UDP port of 127.0.0.1 that answers every GET with one status block, as
// a network P-touch does; stops with the test.
class SnmpAgent {
public:
    explicit SnmpAgent(QByteArray status)
        : FStatus(std::move(status))
    {
        // The port is left at zero for the system to choose, and getsockname then tells which one
        // it was. If binding fails FPort stays 0, which the test checks before using the agent.
        FSocket = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        // Receiving gives up after 100 ms, so the thread gets to look at FStop even when no
        // request comes; without this the destructor could wait in join for ever.
        timeval wait{0, 100000};
        ::setsockopt(FSocket, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        if (::bind(FSocket, reinterpret_cast<sockaddr*>(&a), n) == 0
            && ::getsockname(FSocket, reinterpret_cast<sockaddr*>(&a), &n) == 0)
            FPort = ntohs(a.sin_port);
        // Started last, when the socket is set up and every member the thread reads has been
        // constructed.
        FThread = std::thread([this] { serve(); });
    }
    ~SnmpAgent()
    {
        // The order matters: flag, join, close. Closing the socket first would leave the thread
        // receiving on a descriptor that the system may already have given to something else.
        FStop = true;
        FThread.join();
        ::close(FSocket);
    }
    quint16 port() const { return FPort; }

private:
    void serve()
    {
        while (!FStop) {
            char buffer[1500];
            sockaddr_in from{};
            socklen_t n = sizeof from;
            const ssize_t got = ::recvfrom(FSocket, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &n);
            // A timeout and an error both end up here and lead back to the check of FStop.
            if (got <= 0)
                continue;
            const QByteArray answer = answerTo(QByteArray(buffer, qsizetype(got)));
            if (!answer.isEmpty())
                ::sendto(FSocket, answer.constData(), size_t(answer.size()), 0, reinterpret_cast<sockaddr*>(&from), n);
        }
    }
    // The GET response to a GET request: its request id, the status block as the value.
    QByteArray answerTo(const QByteArray& request) const
    {
        // The request is not parsed in full: the community name "public" serves as the landmark,
        // and the PDU begins right after its six letters. When the name is absent indexOf gives
        // -1, so `at` is 5 and the test for less than 6 turns the request away.
        const qsizetype at = request.indexOf("public") + 6;
        // The size check comes before the indexing, as at + 3 is the furthest byte read. 0xA0
        // marks a GET, and 0x02 the integer that holds the request id.
        if (at < 6 || at + 4 > request.size() || quint8(request[at]) != 0xA0 || request[at + 2] != 0x02)
            return {};
        const int idLength = request[at + 3];
        // Tag, length and value are copied together, so the answer carries the id exactly as it
        // was encoded; an SNMP client matches answers to requests by it.
        const QByteArray id = request.mid(at + 2, 2 + idLength);
        const QByteArray oid = QByteArray::fromHex("060e2b06010401930303030901060100");
        // The message is built from the inside out, because each part is preceded by the length of
        // what it holds. Those lengths are written as a single byte, which holds up to 127 only: a
        // 32-byte status with a 4-byte id makes the outermost length 79, and a much longer status
        // would need the long form.
        QByteArray varbind = oid + char(0x04) + char(FStatus.size()) + FStatus;
        varbind = QByteArray(1, char(0x30)) + char(varbind.size()) + varbind;
        varbind = QByteArray(1, char(0x30)) + char(varbind.size()) + varbind;
        // Between the id and the value go two zero integers, the error status and error index of a
        // successful answer.
        QByteArray pdu = id + QByteArray::fromHex("020100020100") + varbind;
        pdu = QByteArray(1, char(0xA2)) + char(pdu.size()) + pdu;
        QByteArray msg = QByteArray::fromHex("0201010406") + "public" + pdu;
        return QByteArray(1, char(0x30)) + char(msg.size()) + msg;
    }

    QByteArray FStatus;
    int FSocket = -1;
    quint16 FPort = 0;
    // Atomic because the destructor sets it on the test's thread while serve() reads it on its
    // own.
    std::atomic<bool> FStop{false};
    std::thread FThread;
};

} // namespace

class TestPrintDialogNetwork : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init and cleanup around every data row, not just every test function. Without
    // them a printer saved by one row would show up in the counts of the next.
    void init() { forgetNetworkPrinters(); }
    void cleanup() { forgetNetworkPrinters(); }

    void savedListIsBounded_data();
    void savedListIsBounded();
    void addTryRemoveWithoutAnyQueue();
    void aPrinterIsTried_data();
    void aPrinterIsTried();
    void tapeLineCountsMarginsAndLeader_data();
    void tapeLineCountsMarginsAndLeader();
    void aRunOfSeveralCassettesIsAskedAbout();
};

// Each row gives a settings file, the number of printers that should come out of it, and the note
// expected. The claimed size and the real entries vary separately: a huge claim over three entries
// gives 3 and a note, 5000 real ones give 256 and a note, and exactly 256 gives all of them
// without a note.
void TestPrintDialogNetwork::savedListIsBounded_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<int>("listed");
    QTest::addColumn<QString>("note");
    const QString over = QStringLiteral("The saved list of network printers claims %1 entries; only the first 256 are read.");
    QTest::newRow("one line claims 2^31-1") << QByteArray("[DirectPrinters]\nsize=2147483647\n") + entries(1, 3) << 3
                                           << over.arg(QStringLiteral("2147483647"));
    QTest::newRow("5000 real entries") << QByteArray("[DirectPrinters]\nsize=5000\n") + entries(1, 5000) << 256
                                      << over.arg(QStringLiteral("5000"));
    QTest::newRow("exactly the bound") << QByteArray("[DirectPrinters]\nsize=256\n") + entries(1, 256) << 256 << QString();
    QTest::newRow("negative size") << QByteArray("[DirectPrinters]\nsize=-5\n") + entries(1, 3) << 0 << QString();
    // A size that is negative or not a number counts as an empty list, even though three good
    // entries follow it.
    QTest::newRow("no number") << QByteArray("[DirectPrinters]\nsize=lots\n") + entries(1, 3) << 0 << QString();
    // Entries that make no sense are left out, one printer listed once.
    QTest::newRow("hand-edited nonsense")
        << QByteArray("[DirectPrinters]\nsize=7\n1\\address=tcp:10.0.0.1\n1\\model=PT-P750W\n"
                      "2\\address=tcp:10.0.0.1\n2\\model=PT-P750W\n"        // the same again
                      "3\\address=usb\n3\\model=PT-P750W\n"                 // not on the network
                      "4\\address=tcp:10.0.0.4\n4\\model=QL-9999\n"         // no such model
                      "5\\address=tcp:10.0.0.5\n"                           // no model
                      "6\\address=tcp:" + QByteArray(100000, 'h') + "\n6\\model=PT-P750W\n"
                      "7\\address=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x1fhostile)\n7\\model=PT-P750W\n")
        << 1 << QString();
}

void TestPrintDialogNetwork::savedListIsBounded()
{
    QFETCH(QByteArray, ini);
    QFETCH(int, listed);
    QFETCH(QString, note);
    writeSettings(ini);
    // Taken before the first read, so that the growth measured below includes whatever reading the
    // list needs.
    const long before = peakKb();
    QElapsedTimer clock;
    clock.start();
    QString said;
    // Both calls fall within the measured time, as the names are derived from the same saved list
    // and must keep to the same bound.
    const std::vector<NetworkPrinter> list = networkPrinters(&said);
    const QStringList names = directPrinterNames();
    // A guard against the unbounded read (half an hour, gigabytes), not a speed target.
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
    QVERIFY2(peakKb() - before < 200 * 1024, qPrintable(QStringLiteral("%1 kB more").arg(peakKb() - before)));
    QCOMPARE(int(list.size()), listed);
    QCOMPARE(said, note);
    QCOMPARE(names.size(), listed);
    // The dialog says it too.
    printing::PrintDialog dialog(nullptr, directOnly());
    // A child widget counts as visible only once its window is shown, so the check on the note's
    // label needs this.
    dialog.show();
    QLabel* line = child<QLabel>(dialog, "lbl_Network");
    QCOMPARE(line->isVisible(), !note.isEmpty());
    QCOMPARE(line->text(), note);
    // Adding one keeps the list within the bound and the file with no trace of the rest.
    QString error;
    // True for two rows, the 5000 entries and the exact 256: a full list refuses another printer
    // rather than dropping one.
    if (listed == 256) {
        QVERIFY(!addNetworkPrinter(QStringLiteral("tcp:10.9.9.9"), QStringLiteral("PT-P750W"), &error));
        QCOMPARE(error, QStringLiteral("The list holds 256 network printers already; remove one first."));
    } else if (!note.isEmpty()) {
        // Reached only by the row that claims 2^31-1 entries. Its three printers become four and
        // the note is gone afterwards, which shows that adding rewrote the claimed size as well.
        QVERIFY2(addNetworkPrinter(QStringLiteral("tcp:10.9.9.9"), QStringLiteral("PT-P750W"), &error), qPrintable(error));
        said.clear();
        QCOMPARE(int(networkPrinters(&said).size()), listed + 1);
        QCOMPARE(said, QString());
    }
}

// One dialog is taken through the whole life of the list, so the steps depend on each other: the
// counts and the selected printer after each one are what the next starts from.
void TestPrintDialogNetwork::addTryRemoveWithoutAnyQueue()
{
    MessageRecorder messages;
    QTcpServer listening;
    QVERIFY(listening.listen(QHostAddress::LocalHost));
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    // Read before close(), after which the server no longer reports a port. A port that was just
    // listening and now is not refuses connections at once, with no timeout to sit through.
    const quint16 closedPort = closed.serverPort();
    closed.close();

    const auto rep = framedRun({30, 40}, 12);
    printing::PrintDialog dialog(rep.get(), directOnly());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY2(dialog.width() > dialog.fontMetrics().horizontalAdvance(dialog.windowTitle()) + 100, "the title is cut");
    auto* printers = child<QComboBox>(dialog, "cb_Printer");
    auto* media = child<QLabel>(dialog, "lbl_Media");
    auto* add = child<QPushButton>(dialog, "btn_AddPrinter");
    auto* remove = child<QPushButton>(dialog, "btn_RemovePrinter");
    auto* answer = child<QLabel>(dialog, "lbl_Network");
    QCOMPARE(printers->count(), 0);
    QCOMPARE(media->text(), QStringLiteral("No printer is set up: add a network printer, or export a PDF from the preview."));
    QVERIFY(add->isVisible() && add->isEnabled());
    QVERIFY(!remove->isEnabled());

    // A printer that takes the connection (and answers no SNMP): tried at once, said so.
    QStringList titles;
    // Two answers for two boxes: first the address, then the model.
    answerInputs({QStringLiteral("127.0.0.1:%1").arg(listening.serverPort()), QStringLiteral("PT-P750W")}, &titles);
    add->click();
    QCOMPARE(titles, (QStringList{QStringLiteral("Add network printer"), QStringLiteral("Add network printer")}));
    const QString reached = QStringLiteral("PT-P750W at 127.0.0.1:%1").arg(listening.serverPort());
    QCOMPARE(printers->currentText(), reached);
    // The server never has to accept by hand, for the system completes the connection on its
    // behalf. It may have been picked up during the click already, or still be waiting, so either
    // counts.
    QVERIFY2(listening.waitForNewConnection(0) || listening.hasPendingConnections(), "the printer was not tried");
    QVERIFY(answer->isVisible());
    QCOMPARE(answer->text(), QStringLiteral("%1 takes connections on port %2; it gives no SNMP answer, so its tape cannot be read before a run.")
                                 .arg(reached).arg(listening.serverPort()));
    QCOMPARE(media->text(), QStringLiteral("not reported (PT-P750W on the network; the tape cannot be read there)"));
    QVERIFY(remove->isEnabled());
    // Its margin starts at the least the printer feeds, which the run line counts.
    QComboBox* margin = dialog.driverOption(kMarginOption);
    QVERIFY(margin);
    QCOMPARE(margin->currentText(), QStringLiteral("2 mm, the least the PT-P750W feeds"));
    QCOMPARE(margin->currentIndex(), 0);
    // 30 + 40 mm of labels, 2 mm at both ends of each (8 mm) and 24.5 mm of leader make 102.5 mm.
    QCOMPARE(child<QLabel>(dialog, "lbl_Run")->text(), QStringLiteral("2 labels on 12 mm tape: 102.5 mm of tape"));
    // The outcome of a try belongs in the dialog's label; a message box here would interrupt the
    // user for nothing.
    QVERIFY(messages.entries().isEmpty());

    // One whose port refuses: kept, and the user told it cannot be reached.
    answerInputs({QStringLiteral("127.0.0.1:%1").arg(closedPort), QStringLiteral("PT-E550W")}, &titles);
    add->click();
    const QString refused = QStringLiteral("PT-E550W at 127.0.0.1:%1").arg(closedPort);
    QCOMPARE(printers->currentText(), refused);
    QCOMPARE(answer->text(), QStringLiteral("%1 cannot be reached on port %2 (connection refused); it stays in the list until you remove it.")
                                 .arg(refused).arg(closedPort));
    QCOMPARE(printers->count(), 2);

    // A wrong address: one sentence, nothing added.
    answerInputs({QStringLiteral("127.0.0.1:99999"), QStringLiteral("PT-P750W")}, &titles);
    add->click();
    // Unlike an unreachable printer, a malformed address does raise a message. 99999 is beyond
    // 65535, the highest port number.
    QCOMPARE(messages.entries().size(), 1);
    QVERIFY2(messages.last().contains(QStringLiteral("99999")), qPrintable(messages.last()));
    QCOMPARE(printers->count(), 2);
    // A pasted megabyte (the edit keeps 32 767 characters of it): refused, quoting its head only.
    answerInputs({QString(1000000, u'h'), QStringLiteral("PT-P750W")}, &titles);
    add->click();
    // The 32 767 characters kept by the edit and the 4 of the "tcp:" put before them make 32 771.
    QCOMPARE(messages.last(), QStringLiteral("The address \"tcp:hhhhhhhhhhhhhhhhhhhhh...\" (32 771 characters) is longer than the 300 characters an address can have."));
    QCOMPARE(printers->count(), 2);

    // Removed: from the list, from the settings, and from the next dialog.
    remove->click();
    // Remove acts on the selected printer, which is the one added last; the selection then falls
    // to the one that is left.
    QCOMPARE(answer->text(), QStringLiteral("%1 was taken out of the list.").arg(refused));
    QCOMPARE(printers->count(), 1);
    QCOMPARE(printers->currentText(), reached);
    QCOMPARE(directPrinterNames(), QStringList{reached});
    remove->click();
    QCOMPARE(printers->count(), 0);
    QVERIFY(!remove->isEnabled());
    QCOMPARE(media->text(), QStringLiteral("No printer is set up: add a network printer, or export a PDF from the preview."));
    QVERIFY(networkPrinters().empty());
    // A second dialog builds its list anew, so an empty box here shows that the removal was saved
    // and not only displayed.
    printing::PrintDialog next(rep.get(), directOnly());
    QCOMPARE(child<QComboBox>(next, "cb_Printer")->count(), 0);
}

void TestPrintDialogNetwork::aPrinterIsTried_data()
{
    QTest::addColumn<bool>("listening");
    QTest::addColumn<bool>("snmp");
    QTest::addColumn<QString>("said");
    QTest::newRow("takes the connection, answers SNMP") << true << true
        << QStringLiteral("PT-P750W at 127.0.0.1:%1 takes connections on port %1 and answers SNMP: 12 mm laminated tape, black on white.");
    QTest::newRow("takes the connection, no SNMP") << true << false
        << QStringLiteral("PT-P750W at 127.0.0.1:%1 takes connections on port %1; it gives no SNMP answer, so its tape cannot be read before a run.");
    // The agent would answer in this row, yet the verdict is about the refused connection: an SNMP
    // answer does not make up for a print port that cannot be reached.
    QTest::newRow("refuses the connection") << false << true
        << QStringLiteral("PT-P750W at 127.0.0.1:%1 cannot be reached on port %1 (connection refused); it stays in the list until you remove it.");
}

void TestPrintDialogNetwork::aPrinterIsTried()
{
    QFETCH(bool, listening);
    QFETCH(bool, snmp);
    QFETCH(QString, said);
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    // Kept before the server may be closed, since the address and the expected sentence both need
    // it.
    const quint16 port = server.serverPort();
    if (!listening)
        server.close();
    SnmpAgent agent(SimPrinter::status(0x68, 12, 0x01, 0, 0x00));
    QVERIFY(agent.port());
    // Being bound, it lets the request arrive and go unanswered. A port with no socket behind it
    // could report an error straight away instead, which is a different case from silence.
    QUdpSocket silent;   // takes the request, answers nothing
    QVERIFY(silent.bind(QHostAddress::LocalHost, 0));
    const NetworkPrinter p{QStringLiteral("tcp:127.0.0.1:%1").arg(port), QStringLiteral("PT-P750W")};
    // The SNMP port is passed in, so the test can use one the system chose. arg() fills every %1
    // in the sentence, so the port appears both in the printer's name and after "on port".
    QCOMPARE(tryNetworkPrinter(p, 3000, 800, snmp ? agent.port() : silent.localPort()), said.arg(port));
}

// Each expected length is the sum of the labels, twice the margin for each label printed, and one
// 24.5 mm leader for the run unless it is chained. With three copies of 30 and 40 mm that is 3 x
// (70 + 8) + 24.5 = 258.5 mm: margins are repeated with the copies, the leader is not.
void TestPrintDialogNetwork::tapeLineCountsMarginsAndLeader_data()
{
    QTest::addColumn<std::vector<double>>("lengths");
    QTest::addColumn<int>("copies");
    QTest::addColumn<QByteArray>("margin");
    QTest::addColumn<QByteArray>("chain");
    QTest::addColumn<QString>("line");
    // A 415.6 mm patch panel strip: 2 mm at each end and the 24.5 mm before it.
    QTest::newRow("one strip, least margin") << std::vector<double>{415.6} << 1 << QByteArray("2") << QByteArray("No")
                                            << QStringLiteral("1 label on 12 mm tape: 444.1 mm of tape");
    QTest::newRow("5 mm margins") << std::vector<double>{415.6} << 1 << QByteArray("5") << QByteArray("No")
                                  << QStringLiteral("1 label on 12 mm tape: 450.1 mm of tape");
    QTest::newRow("chained: no leader") << std::vector<double>{30, 40} << 1 << QByteArray("2") << QByteArray("Yes")
                                        << QStringLiteral("2 labels on 12 mm tape: 78.0 mm of tape");
    QTest::newRow("copies") << std::vector<double>{30, 40} << 3 << QByteArray("2") << QByteArray("No")
                            << QStringLiteral("6 labels on 12 mm tape: 258.5 mm of tape");
    // 20 x 419.6 + 24.5 = 8416.5 mm, just over the 8000 mm of one cassette, so the line adds the
    // number of cassettes, rounded up.
    QTest::newRow("over one cassette") << std::vector<double>(20, 415.6) << 1 << QByteArray("2") << QByteArray("No")
                                       << QStringLiteral("20 labels on 12 mm tape: 8416.5 mm of tape (2 cassettes of 8 m)");
}

void TestPrintDialogNetwork::tapeLineCountsMarginsAndLeader()
{
    QFETCH(std::vector<double>, lengths);
    QFETCH(int, copies);
    QFETCH(QByteArray, margin);
    QFETCH(QByteArray, chain);
    QFETCH(QString, line);
    const auto rep = framedRun(lengths, 12);
    const printing::PrinterInfo p = directStandIn();
    // The printer is captured by value, so each function holds its own copy. No function for the
    // note is given, as no saved list is involved.
    printing::PrintDialog dialog(rep.get(), {[p](QString*) { return QStringList{p.name}; },
                                             [p](const QString&, QString*) { return std::optional(p); }});
    child<QSpinBox>(dialog, "spin_Copies")->setValue(copies);
    QComboBox* m = dialog.driverOption(kMarginOption);
    QComboBox* c = dialog.driverOption(kChainOption);
    QVERIFY(m && c);
    // The choice is looked up by its stored value, such as "5", and not by the text shown, "5 mm".
    m->setCurrentIndex(m->findData(margin));
    c->setCurrentIndex(c->findData(chain));
    QCOMPARE(child<QLabel>(dialog, "lbl_Run")->text(), line);
}

void TestPrintDialogNetwork::aRunOfSeveralCassettesIsAskedAbout()
{
    MessageRecorder messages;
    // 130 313 mm: a long run of strips, as it was printed without a word.
    const auto rep = framedRun(std::vector<double>(313, 415.6), 12);
    // Margin and chaining stay at their defaults, 2 mm and No, which the lengths in this test
    // count on.
    const printing::PrinterInfo p = directStandIn();
    printing::PrintDialog dialog(rep.get(), {[p](QString*) { return QStringList{p.name}; },
                                             [p](const QString&, QString*) { return std::optional(p); }});
    dialog.show();
    auto* print = child<QDialogButtonBox>(dialog, "buttons")->button(QDialogButtonBox::Ok);
    // Set before the click, because the question is asked and answered while click() is still
    // running.
    messages.answerNext(false);
    print->click();
    QVERIFY(dialog.isVisible());   // No: nothing starts
    QCOMPARE(messages.entries().size(), 1);
    QVERIFY(messages.entries()[0].question);
    // 313 x 419.6 + 24.5 = 131 359.3 mm, shown as 131.4 m; divided by 8 m that is 16.4, so 17
    // cassettes.
    QCOMPARE(messages.last(), QStringLiteral("This run takes 131.4 m of tape, 17 cassettes of 8 m: the cassette has to be changed during the run. Print it?"));
    // Within one cassette nothing is asked.
    messages.clear();
    // Cutting the range to the first 18 labels gives 18 x 419.6 + 24.5 = 7577.3 mm, which fits in
    // 8 m, so the same button now accepts the dialog at once.
    child<QSpinBox>(dialog, "spin_To")->setValue(18);
    print->click();
    QVERIFY(messages.entries().isEmpty());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

QTEST_MAIN(TestPrintDialogNetwork)
#include "test_print_dialog_network.moc"
