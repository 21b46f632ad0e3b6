// What the direct path decides the same way for the dialog and the command line: whether a
// printer is ready, which model a job is made for, what each model's job looks like on the
// wire, and the job's options from the user's words. Printers on USB through umockdev, on a
// loopback TCP port, and an SNMP agent on a loopback UDP port.
#include "CliRunner.h"
#include "PrintFixtures.h"
#include "PtouchPrinters.h"
#include "PtouchRun.h"
#include "PtouchSnmp.h"
#include "PtouchStream.h"
#include "PtouchTcp.h"
#include "PtouchUsb.h"
#include "RunPolicy.h"
#include "SimPrinter.h"
#include "SimTransport.h"
#include "TcpPrinter.h"
#include "UsbPrinter.h"

#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <thread>

using namespace printing::ptouch;

namespace {

// Short waits for the runs against simulated printers, so that a row whose printer stays silent
// ends in a fraction of a second.
Waits quick()
{
    Waits w;
    // The readiness rows expect this wait in their message as "0.3 s", so the two must change
    // together.
    w.statusMs = 300;
    w.stallMs = 500;
    w.pageMs = 800;
    w.mmPerSecond = 1000;
    return w;
}

// An SNMP agent on a loopback port that answers every GET with one octet string, as a
// printer answers for its status object. It runs in a thread of its own until destroyed.
class SnmpAgent {
public:
    // Binds to port 0 of the loopback address, which lets the system choose a free port, and reads
    // the chosen one back with getsockname. If a socket call fails, the port stays 0 and no thread
    // is started; callers check port() before they use the agent.
    explicit SnmpAgent(QByteArray value) : FValue(std::move(value))
    {
        FSocket = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        if (FSocket < 0 || ::bind(FSocket, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0
            || ::getsockname(FSocket, reinterpret_cast<sockaddr*>(&a), &size) != 0)
            return;
        FPort = ntohs(a.sin_port);
        // Started last, when the socket is bound: the thread reads FSocket and FValue without a
        // lock, which works because neither changes while it runs.
        FThread = std::thread([this] { serve(); });
    }
    // Stops the thread, waits for it, and only then closes the socket. Closed earlier, the
    // descriptor could be polled after its number had gone to another file. After a failed
    // constructor there is no thread to join, and possibly no socket.
    ~SnmpAgent()
    {
        FStop = true;
        if (FThread.joinable())
            FThread.join();
        if (FSocket >= 0)
            ::close(FSocket);
    }
    quint16 port() const { return FPort; }

private:
    void serve()
    {
        while (!FStop) {
            pollfd p{FSocket, POLLIN, 0};
            // The 50 ms limit is what lets the loop notice FStop without a request coming in, so
            // the destructor waits about that long at most. A timeout and a failed poll both go
            // round again.
            if (::poll(&p, 1, 50) <= 0)
                continue;
            char buffer[512];
            sockaddr_in from{};
            socklen_t size = sizeof from;
            const ssize_t n = ::recvfrom(FSocket, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &size);
            // An empty or failed read, or a request of another shape, gives an empty answer.
            // Nothing is sent then, and the asker runs into its own timeout.
            const QByteArray answer = n > 0 ? response(QByteArray(buffer, int(n))) : QByteArray();
            if (!answer.isEmpty())
                ::sendto(FSocket, answer.constData(), std::size_t(answer.size()), 0, reinterpret_cast<sockaddr*>(&from), size);
        }
    }

    // The request turned into its answer: a GetResponse whose one value is ours. A GET of
    // one object with community "public" has all its lengths in one byte, at fixed places
    // but for the request id's own length.
    QByteArray response(QByteArray r) const
    {
        // Checks the fixed parts: the outer sequence (0x30), the GetRequest tag (0xA0) at byte 13,
        // and a NULL value (05 00) at the end. The limit of 120 keeps the grown lengths below 128,
        // where BER would need more than one length byte. 0xA0 is cast because a signed char would
        // never equal the int 160, and the two-byte QByteArray needs its size given because it
        // contains a zero.
        if (r.size() < 30 || r.size() + FValue.size() > 120 || r[0] != 0x30 || r[13] != char(0xA0) || !r.endsWith(QByteArray("\x05\x00", 2)))
            return {};
        const int idLength = r[16];
        // The NULL takes two bytes, its tag and a zero length; the octet string takes the same two
        // and then its content. The message therefore grows by exactly the size of the value, for
        // example by 32 for a value of 32 bytes.
        const int grow = int(FValue.size());
        // 0xA2 is the GetResponse tag. The request id and the zero error fields stay as they came,
        // so the asker can match the answer to its request.
        r[13] = char(0xA2);
        // The four lengths that enclose the value: the message, the PDU, the list of variables and
        // the one variable in it. The last two come after the request id and move with its length;
        // for a 4-byte id they are at bytes 28 and 30.
        for (const int at : {1, 14, 24 + idLength, 26 + idLength})
            r[at] = char(r[at] + grow);
        r.chop(2);
        // 0x04 is the tag of an octet string, followed by its length in one byte and the content.
        return r + char(0x04) + char(FValue.size()) + FValue;
    }

    QByteArray FValue;
    int FSocket = -1;
    quint16 FPort = 0;
    // Atomic because the destructor sets it in one thread while serve() reads it in another.
    std::atomic<bool> FStop = false;
    std::thread FThread;
};

// Turns a status block into another kind of message by overwriting its type (byte 18) and its
// notification number (byte 22). The block is taken by value, so the caller's stays as it was.
QByteArray withType(QByteArray block, int type, int notification = 0)
{
    block[18] = char(type);
    block[22] = char(notification);
    return block;
}

} // namespace

// The decisions are tested both directly, through functions such as resolveModel and statusLine,
// and through the paths that use them: a run, the program itself and the dialog's printer
// information. Where several paths meet the same printer, one expected text serves them all, so a
// path that starts to decide for itself fails here.
class TestPtouchPolicy : public QObject {
    Q_OBJECT

private slots:
    void readiness_data();
    void readiness();
    void readyOnlyOnATapeItPrintsOn_data();
    void readyOnlyOnATapeItPrintsOn();
    void models_data();
    void models();
    void modelRowsAsPrinted_data();
    void modelRowsAsPrinted();
    void disagreeingHeadIsRefused_data();
    void disagreeingHeadIsRefused();
    void networkRunChecksTheTapeOverSnmp();
    void settingsToJobOptions_data();
    void settingsToJobOptions();
};

void TestPtouchPolicy::readiness_data()
{
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<bool>("ready");
    QTest::addColumn<QString>("line");   // --status, and the dialog's tape line
    QTest::addColumn<QString>("run");    // a 12 mm run on it: empty when it prints
    const QString stopped = QStringLiteral("The PT-P700 on USB cannot print: %1; nothing was printed.");
    // All blocks come from a PT-P700 (code 0x67). Type 0x00 is the reply to a status request; the
    // error rows pass 0x02.
    auto block = [](int width, int media, unsigned errors = 0, int type = 0x00) {
        return SimPrinter::status(0x67, width, media, errors, type);
    };
    QTest::newRow("laminated") << block(12, 0x01) << true << "PT-P700: 12 mm laminated tape, black on white, ready" << "";
    // A tube is ready, but not for labels made for tape of its cassette's width.
    const QString other = QStringLiteral("The PT-P700 on USB has %1 loaded, but these labels are for 12 mm tape; nothing was printed.");
    QTest::newRow("heat-shrink") << block(12, 0x11) << true << "PT-P700: 11.7 mm heat-shrink 2:1 tube, black on white, ready"
                                 << other.arg(QStringLiteral("11.7 mm heat-shrink 2:1 tube"));
    // The width in the block is the cassette's. The tube's own width comes from it together with
    // the media type: 24 with 0x17 gives 21 mm, as 12 with 0x11 gives 11.7 mm in the row above.
    QTest::newRow("3:1 tube in a 24 mm cassette") << block(24, 0x17) << true
                                                  << "PT-P700: 21 mm heat-shrink 3:1 tube, black on white, ready"
                                                  << other.arg(QStringLiteral("21 mm heat-shrink 3:1 tube"));
    QTest::newRow("18 mm tape") << block(18, 0x01) << true << "PT-P700: 18 mm laminated tape, black on white, ready"
                                << other.arg(QStringLiteral("18 mm tape"));
    // An error bit is set here and the printer is still ready: weak batteries alone do not stop a
    // run.
    QTest::newRow("weak batteries alone") << block(12, 0x01, WeakBatteries) << true
                                          << "PT-P700: 12 mm laminated tape, black on white, ready" << "";
    // The block still says 12 mm, but for an incompatible tape the line gives no width.
    QTest::newRow("incompatible tape") << block(12, 0xFF) << false
                                       << "PT-P700: a tape it cannot print on, not ready: it calls the tape incompatible"
                                       << stopped.arg(QStringLiteral("it calls the tape incompatible"));
    QTest::newRow("a kind of tape not known") << block(12, 0x42) << false
        << "PT-P700: 12 mm tape, black on white, not ready: it reports a kind of tape this program does not know (0x42)"
        << stopped.arg(QStringLiteral("it reports a kind of tape this program does not know (0x42)"));
    // Media type 0x00 means no tape only when the width is 0 as well, as in the next row. With a
    // width of 12 it counts as an unknown kind, and neither row has an error bit to go by.
    QTest::newRow("a width but no media type") << block(12, 0x00) << false
        << "PT-P700: 12 mm tape, black on white, not ready: it reports a kind of tape this program does not know (0x00)"
        << stopped.arg(QStringLiteral("it reports a kind of tape this program does not know (0x00)"));
    QTest::newRow("no tape, no error bit") << block(0, 0x00) << false << "PT-P700: no tape, not ready: there is no tape in it"
                                           << stopped.arg(QStringLiteral("there is no tape in it"));
    QTest::newRow("no tape, its error") << block(0, 0x00, NoMedia, 0x02) << false
                                        << "PT-P700: no tape, not ready: there is no tape in it" << stopped.arg(QStringLiteral("there is no tape in it"));
    QTest::newRow("cover open") << block(12, 0x01, CoverOpen, 0x02) << false
                                << "PT-P700: 12 mm laminated tape, black on white, not ready: its cover is open"
                                << stopped.arg(QStringLiteral("its cover is open"));
    // The type says error but no bit says which, so the general sentence is expected instead of a
    // ready printer.
    QTest::newRow("an error without its bit") << block(12, 0x01, 0, 0x02) << false
                                              << "PT-P700: 12 mm laminated tape, black on white, not ready: it reports an error"
                                              << stopped.arg(QStringLiteral("it reports an error"));
    // Not answers to a status request: the run waits for the answer, which never comes.
    const QString unanswered = QStringLiteral("The PT-P700 on USB did not answer a status request within 0.3 s. Nothing was printed.");
    QTest::newRow("cover open notification") << withType(block(12, 0x01), 0x05, 0x01) << false
                                             << "PT-P700: 12 mm laminated tape, black on white, not ready: its cover is open" << unanswered;
    QTest::newRow("turned off") << withType(block(12, 0x01), 0x04) << false
                                << "PT-P700: 12 mm laminated tape, black on white, not ready: it was turned off" << unanswered;
}

void TestPtouchPolicy::readiness()
{
    QFETCH(QByteArray, block);
    QFETCH(bool, ready);
    QFETCH(QString, line);
    QFETCH(QString, run);
    const auto status = parseStatus(block);
    // A block that cannot be parsed gives no status, so this must hold before the lines below
    // dereference it.
    QVERIFY(status);
    QCOMPARE(isReady(*status), ready);
    QCOMPARE(statusLine(QStringLiteral("PT-P700"), *status), line);

    // The same block read from a network printer's SNMP agent gets the same verdict.
    SnmpAgent agent(block);
    // Port 0 means that the agent could not be set up.
    QVERIFY(agent.port());
    const auto overSnmp = snmpStatus(QStringLiteral("127.0.0.1"), agent.port(), kLimits.snmpMs);
    QVERIFY2(overSnmp, "The SNMP agent did not answer");
    QCOMPARE(statusLine(QStringLiteral("PT-P700"), *overSnmp), line);

    // A printer that answers with it before a run: printed, or nothing of the job is sent.
    SimPrinter printer;
    // The simulated printer replies with exactly this block, wrong message types included.
    printer.statusAnswer = block;
    SimTransport link(printer);
    // Two labels, 30 and 40 mm long, on 12 mm tape. The request keeps a plain pointer to the
    // report, so `rep` has to live until printRun returns.
    const auto rep = framedRun({30, 40}, 12);
    RunRequest r;
    r.report = rep.get();
    r.order = {0, 1};
    r.waits = quick();
    const RunOutcome out = printRun(link, r);
    // An empty `run` serves as the expected message and also as the sign of success: the run is
    // then ok and both labels arrive. Otherwise the message is the refusal and no page may be in
    // the stream.
    QCOMPARE(out.message, run);
    QCOMPARE(out.ok, run.isEmpty());
    QCOMPARE(int(ptstream::decode(printer.received()).pages.size()), run.isEmpty() ? 2 : 0);
}

void TestPtouchPolicy::readyOnlyOnATapeItPrintsOn_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("media");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("line");
    QTest::newRow("laminated") << 12 << 0x01 << 0 << "PT-P750W: 12 mm laminated tape, black on white, ready";
    QTest::newRow("incompatible") << 12 << 0xFF << 1 << "PT-P750W: a tape it cannot print on, not ready: it calls the tape incompatible";
    QTest::newRow("a kind not known") << 9 << 0x42 << 1
        << "PT-P750W: 9 mm tape, black on white, not ready: it reports a kind of tape this program does not know (0x42)";
    QTest::newRow("no tape, no error bit") << 0 << 0x00 << 1 << "PT-P750W: no tape, not ready: there is no tape in it";
}

void TestPtouchPolicy::readyOnlyOnATapeItPrintsOn()
{
    QFETCH(int, width);
    QFETCH(int, media);
    QFETCH(int, exitCode);
    QFETCH(QString, line);
    // The program finds the printer on this simulated bus, so the printer must be on it before the
    // program starts.
    UsbBus bus;
    SimPrinter printer;
    // Code 0x68 and the USB id 0x2062 below both belong to the PT-P750W, so the model is not in
    // dispute and only the tape decides.
    printer.modelCode = 0x68;
    printer.widthMm = width;
    printer.mediaType = media;
    QVERIFY(bus.addPrinter(printer, 0x2062, QStringLiteral("B2")));
    const CliRun run = runTagwright({QStringLiteral("--device"), QStringLiteral("usb"), QStringLiteral("--status")});
    // A printer that is not ready is still a proper answer to --status: the line goes to standard
    // output, the error output stays empty, and only the exit code turns to 1.
    QCOMPARE(run.errText(), QString());
    QCOMPARE(QString::fromUtf8(run.out), line + u'\n');
    QCOMPARE(run.exitCode, exitCode);
    // The print dialog shows the printer stopped, for the same reason.
    QString error;
    const auto info = directPrinterInfo(QStringLiteral("PT-P750W (USB B2)"), &error);
    QVERIFY2(info, qPrintable(error));
    QCOMPARE(info->stopped, exitCode != 0);
    // The dialog's message is the part of the status line after "not ready: ". From "PT-P750W: no
    // tape, not ready: there is no tape in it" it is "there is no tape in it"; for a ready printer
    // it is empty.
    QCOMPARE(info->stateMessage, exitCode ? line.section(QStringLiteral("not ready: "), 1) : QString());
}

void TestPtouchPolicy::models_data()
{
    QTest::addColumn<QString>("printer");
    QTest::addColumn<QString>("usb");       // the model its USB id names; empty over TCP
    QTest::addColumn<int>("code");          // its status' model code; -1: not asked
    QTest::addColumn<QString>("named");     // the user's word
    QTest::addColumn<QString>("model");     // the job's model, or empty
    QTest::addColumn<bool>("dialog");       // asked for the print dialog, else for the command line
    QTest::addColumn<QString>("error");
    const QString usb = QStringLiteral("the PT-P700 on USB"), tcp = QStringLiteral("the printer at 10.0.0.5");
    QTest::newRow("id and status agree") << usb << "PT-P700" << 0x67 << "" << "PT-P700" << false << "";
    // The id and the status name different models, but both have a 180 dpi head, so the status
    // decides and nothing is refused.
    QTest::newRow("status wins, same head") << usb << "PT-P700" << 0x68 << "" << "PT-P750W" << false << "";
    // The user's word is a 180 dpi model and the status a 360 dpi one, yet this is no error:
    // without a USB id to contradict it, the status simply wins.
    QTest::newRow("status wins over the user's word") << tcp << "" << 0x70 << "PT-P750W" << "PT-P950NW" << false << "";
    QTest::newRow("360 dpi status on a 180 dpi id") << usb << "PT-P700" << 0x71 << "" << "" << false
        << "The PT-P700 on USB reports itself as a PT-P900 (360 dpi head), but its USB id is a PT-P700's (180 dpi head); nothing is sent to it.";
    // The user's word agrees with the USB id here and still does not overrule the status: heads
    // that differ between id and status are refused.
    QTest::newRow("180 dpi status on a 360 dpi id") << "the PT-P900W on USB" << "PT-P900W" << 0x68 << "PT-P900W" << "" << true
        << "The PT-P900W on USB reports itself as a PT-P750W (180 dpi head), but its USB id is a PT-P900W's (360 dpi head); nothing is sent to it.";
    // No model has the code 0x6a. An unknown code falls back to the USB id, or to the user's word
    // where there is no id, and is an error only when both are missing.
    QTest::newRow("status code not known, id known") << usb << "PT-P700" << 0x6a << "" << "PT-P700" << false << "";
    QTest::newRow("status code not known, the user's word") << tcp << "" << 0x6a << "PT-P750W" << "PT-P750W" << false << "";
    // The model asked for in the words of the front end that shows the sentence: the print
    // dialog has no --model.
    const QString brother = QStringLiteral("the Brother printer on USB");
    QTest::newRow("status code and id not known") << brother << "" << 0x6a << "" << "" << false
        << QStringLiteral("The Brother printer on USB reports itself as model 0x6a, which this program does not know; name it with --model (%1).").arg(modelNames());
    QTest::newRow("status code and id not known, in the dialog") << brother << "" << 0x6a << "" << "" << true
        << QStringLiteral("The Brother printer on USB reports itself as model 0x6a, which this program does not know; "
                          "choose its model when adding it by its address (%1).").arg(modelNames());
    // Without a status the USB id comes before the user's word, so a wrong --model cannot change
    // the model of a printer whose id is known.
    QTest::newRow("not asked, the id over the user's word") << usb << "PT-P700" << -1 << "PT-P750W" << "PT-P700" << false << "";
    QTest::newRow("not asked, the user's word") << tcp << "" << -1 << "PT-P750W" << "PT-P750W" << false << "";
    QTest::newRow("not asked, nothing known") << tcp << "" << -1 << "" << "" << false
        << QStringLiteral("The printer at 10.0.0.5 cannot be asked which model it is; name it with --model (%1).").arg(modelNames());
    QTest::newRow("not asked, nothing known, in the dialog") << tcp << "" << -1 << "" << "" << true
        << QStringLiteral("The printer at 10.0.0.5 cannot be asked which model it is; choose its model when adding it by its address (%1).")
               .arg(modelNames());
}

void TestPtouchPolicy::models()
{
    QFETCH(QString, printer);
    QFETCH(QString, usb);
    QFETCH(int, code);
    QFETCH(QString, named);
    QFETCH(QString, model);
    QFETCH(bool, dialog);
    QFETCH(QString, error);
    std::optional<Status> status;
    // 12 mm laminated tape and no errors, so that nothing but the model code differs between the
    // rows.
    if (code >= 0)
        status = parseStatus(SimPrinter::status(code, 12, 0x01, 0, 0x00));
    QString why;
    // A printer that was not asked is passed as a null status, which is a different case from a
    // status with an unknown code: the two end in different sentences.
    const Model* m = resolveModel(printer, modelNamed(usb), status ? &*status : nullptr, modelNamed(named),
                                  dialog ? Asker::Dialog : Asker::CommandLine, &why);
    // A null model is compared as an empty name, which is what the refused rows expect.
    QCOMPARE(m ? QString::fromLatin1(m->name) : QString(), model);
    QCOMPARE(why, error);
}

void TestPtouchPolicy::modelRowsAsPrinted_data()
{
    // From Brother's raster references: USB ids, status codes, heads, and the printable pins
    // of 12 mm tape (counted from the most significant bit of a line's first byte).
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("usbId");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("pins");
    QTest::addColumn<int>("firstPin");
    QTest::addColumn<int>("lastPin");
    QTest::addColumn<bool>("halfCut");
    // Pins 29 to 98 are 70 pins in the middle of a 128-pin head, with 29 unused on either side.
    QTest::newRow("PT-H500") << "PT-H500" << 0x205E << 0x64 << 180 << 128 << 29 << 98 << false;
    QTest::newRow("PT-E500") << "PT-E500" << 0x205F << 0x65 << 180 << 128 << 29 << 98 << false;
    QTest::newRow("PT-E550W") << "PT-E550W" << 0x2060 << 0x66 << 180 << 128 << 29 << 98 << true;
    QTest::newRow("PT-P700") << "PT-P700" << 0x2061 << 0x67 << 180 << 128 << 29 << 98 << false;
    QTest::newRow("PT-P750W") << "PT-P750W" << 0x2062 << 0x68 << 180 << 128 << 29 << 98 << true;
    QTest::newRow("PT-P710BT") << "PT-P710BT" << 0x20AF << 0x76 << 180 << 128 << 29 << 98 << false;
    // Pins 213 to 362 are 150 pins of 560, with 213 unused before them and 197 after. The band is
    // off centre on this head, so a mirrored line would show up in the first and last pin.
    QTest::newRow("PT-P900") << "PT-P900" << 0x2083 << 0x71 << 360 << 560 << 213 << 362 << true;
    QTest::newRow("PT-P900W") << "PT-P900W" << 0x2085 << 0x69 << 360 << 560 << 213 << 362 << true;
    QTest::newRow("PT-P950NW") << "PT-P950NW" << 0x2086 << 0x70 << 360 << 560 << 213 << 362 << true;
}

void TestPtouchPolicy::modelRowsAsPrinted()
{
    QFETCH(QString, name);
    QFETCH(int, usbId);
    QFETCH(int, code);
    QFETCH(int, dpi);
    QFETCH(int, pins);
    QFETCH(int, firstPin);
    QFETCH(int, lastPin);
    QFETCH(bool, halfCut);
    UsbBus bus;
    SimPrinter printer;
    printer.modelCode = code;
    // The simulated printer gets both the row's USB id and its status code, so a wrong entry for
    // either in the program's table shows up as a wrong name, a refusal or a wrong head.
    QVERIFY(bus.addPrinter(printer, usbId, QStringLiteral("S1")));
    UsbTransport link;
    QString error;
    QVERIFY2(link.open(QString(), &error), qPrintable(error));
    // Checked before the run, so the name can come only from opening the USB device and not from a
    // status reply.
    QCOMPARE(link.name(), QStringLiteral("the %1 on USB").arg(name));
    const auto rep = framedRun({30, 45}, 12);
    RunRequest r;
    r.report = rep.get();
    r.order = {0, 1};
    r.waits = quick();
    r.options.halfCut = halfCut;   // where it is offered
    r.options.cut = Cut::AtEnd;
    const RunOutcome out = printRun(link, r);
    QVERIFY2(out.ok, qPrintable(out.message));
    const ptstream::Stream s = ptstream::decode(printer.received());
    QVERIFY2(s.error.isEmpty(), qPrintable(s.error));
    QCOMPARE(int(s.pages.size()), 2);
    for (std::size_t i = 0; i < s.pages.size(); ++i) {
        const ptstream::Page& p = s.pages[i];
        // 30 mm at 180 dpi is 212.6 lines, rounded to 213; at 360 dpi it is 425.2, rounded to 425.
        QCOMPARE(p.lines(), int(std::lround((i == 0 ? 30 : 45) * dpi / 25.4)));   // the label's length at the head's dpi
        // 128 pins make 16 bytes a line, 560 pins make 70.
        QCOMPARE(p.bytesPerLine * 8, pins);
        // The frame inks both edges of the tape's printable band.
        QCOMPARE(p.firstPin(), firstPin);
        QCOMPARE(p.lastPin(), lastPin);
        // Packed, which some of them need to print at all.
        QVERIFY(p.packed && p.packedLines);
        QCOMPARE(bool(p.advanced & 0x04), halfCut);
    }
    const Model* m = modelNamed(name);
    QVERIFY2(m, qPrintable("Model doesn't exist: " + name));
    // checkHalfCut returns the reason for a refusal, so an empty text means that the model can
    // half-cut.
    QCOMPARE(checkHalfCut(*m, true).isEmpty(), halfCut);
}

// The word in `how` picks the branch in the test. The same printer is set up for all four rows,
// and all must give the same refusal.
void TestPtouchPolicy::disagreeingHeadIsRefused_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("a run") << "run";
    QTest::newRow("the command line") << "print";
    QTest::newRow("--status") << "status";
    QTest::newRow("the print dialog") << "dialog";
}

void TestPtouchPolicy::disagreeingHeadIsRefused()
{
    QFETCH(QString, how);
    // A PT-P700's USB id, a PT-P900's status: a 360 dpi job would go to a 180 dpi head.
    UsbBus bus;
    SimPrinter printer;
    printer.modelCode = 0x71;
    QVERIFY(bus.addPrinter(printer, 0x2061, QStringLiteral("A1")));
    const QString refusal = QStringLiteral("The PT-P700 on USB reports itself as a PT-P900 (360 dpi head), but its USB id is a "
                                           "PT-P700's (180 dpi head); nothing is sent to it.");
    if (how == QStringLiteral("run")) {
        UsbTransport link;
        QString error;
        QVERIFY2(link.open(QString(), &error), qPrintable(error));
        const auto rep = framedRun({30}, 12);
        RunRequest r;
        r.report = rep.get();
        r.order = {0};
        r.waits = quick();
        const RunOutcome out = printRun(link, r);
        QVERIFY(!out.ok);
        // Tells a refusal before printing from a run that failed with tape already moved.
        QVERIFY(out.nothingMoved);
        QCOMPARE(out.message, refusal);
    } else if (how == QStringLiteral("dialog")) {
        QString error;
        QVERIFY(!directPrinterInfo(QStringLiteral("PT-P700 (USB A1)"), &error));
        QCOMPARE(error, refusal);
    } else {
        CliOptions o;
        o.input = "Rack 1\n";
        // Both command lines end in the same text and exit code 1, the code for trouble with the
        // printer; refused arguments would give 2.
        const QStringList args = how == QStringLiteral("status") ? QStringList{"--device", "usb", "--status"}
                                                                 : QStringList{"--simple", "--tape", "12", "--device", "usb"};
        const CliRun run = runTagwright(args, o);
        QCOMPARE(run.errText(), refusal);
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, QByteArray());
    }
    // The printer was asked, and sent no raster.
    const ptstream::Stream s = ptstream::decode(printer.received());
    QVERIFY2(s.error.isEmpty(), qPrintable(s.error));
    // Exactly one request: the disagreement shows only in the printer's reply, so it has to be
    // asked, and that one reply must be enough to refuse.
    QCOMPARE(s.statusRequests, 1);
    QCOMPARE(int(s.pages.size()), 0);
    // ESC i a 1 switches the printer to raster mode. It is looked for separately because a job
    // could send it and stop before its first page, which the page count would not show.
    QVERIFY(!printer.received().contains(QByteArray("\x1b\x69\x61\x01", 4)));
}

void TestPtouchPolicy::networkRunChecksTheTapeOverSnmp()
{
    // A network printer whose agent calls the tape incompatible: refused before port 9100.
    for (const int media : {0xFF, 0x01}) {
        // The agent and the TCP printer are separate: the tape is known only from the agent, while
        // the label data would go to the simulated printer.
        SnmpAgent agent(SimPrinter::status(0x68, 12, media, 0, 0x00));
        QVERIFY(agent.port());
        SimPrinter printer;
        TcpPrinter server(printer);
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        TcpTransport link(QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("PT-P750W"));
        // The connection is already open when the run starts, so a refusal has to come from
        // printRun and not from a failed connection.
        QVERIFY2(link.open(kLimits.connectMs, &error), qPrintable(error));
        const auto rep = framedRun({30}, 12);
        RunRequest r;
        r.report = rep.get();
        r.order = {0};
        // The model is named here because a network printer has no USB id that could tell it.
        r.model = modelNamed(QStringLiteral("PT-P750W"));
        r.waits = quick();
        const quint16 port = agent.port();
        // Gives printRun a second way to a status, beside the link that carries the job. The
        // lambda holds a copy of the port number, not a reference to the agent.
        r.sideStatus = [port] { return snmpStatus(QStringLiteral("127.0.0.1"), port, kLimits.snmpMs); };
        const RunOutcome out = printRun(link, r);
        if (media == 0xFF) {
            QCOMPARE(out.message, QStringLiteral("The PT-P750W at 127.0.0.1:%1 cannot print: it calls the tape incompatible; "
                                                 "nothing was printed.").arg(server.port()));
            // Not even an initialisation may have been sent: the tape is judged before the first
            // byte of the job.
            QCOMPARE(printer.received(), QByteArray());
        } else {
            QVERIFY2(out.ok, qPrintable(out.message));
            // The data may still be on its way through the loopback connection when printRun
            // returns, so the count is waited for.
            QTRY_COMPARE(printer.printed(), 1);
        }
    }
}

void TestPtouchPolicy::settingsToJobOptions_data()
{
    QTest::addColumn<QString>("cut");       // as --cut and the dialog's Full cut take it
    QTest::addColumn<QString>("margin");    // the dialog's margin choice
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("kind");          // Cut
    QTest::addColumn<int>("every");
    QTest::addColumn<double>("marginMm");
    const QString bad = QStringLiteral("The cut must be label, end or a number of labels from 1 to 99, not %1.");
    QTest::newRow("every label") << "label" << "2" << "" << int(Cut::EveryLabel) << 1 << 2.0;
    // The count belongs to EveryN alone; for the other kinds it stays 1.
    QTest::newRow("at the end") << "end" << "5" << "" << int(Cut::AtEnd) << 1 << 5.0;
    QTest::newRow("every 5") << "5" << "10" << "" << int(Cut::EveryN) << 5 << 10.0;
    // A cut after 1 label is turned into EveryLabel, so the same wish does not exist in two forms.
    QTest::newRow("every 1 is every label") << "1" << "3" << "" << int(Cut::EveryLabel) << 1 << 3.0;
    QTest::newRow("every 99") << "99" << "2" << "" << int(Cut::EveryN) << 99 << 2.0;
    // A margin outside the limits is not an error: 1 is raised to kMinMarginMm, and 500 in the
    // next row is lowered to kMaxMarginMm.
    QTest::newRow("margin below the shortest feed") << "label" << "1" << "" << int(Cut::EveryLabel) << 1 << kMinMarginMm;
    QTest::newRow("margin past the longest") << "label" << "500" << "" << int(Cut::EveryLabel) << 1 << kMaxMarginMm;
    // A refused word gives its message and leaves the default of a cut after each label, which the
    // columns on the right check.
    QTest::newRow("0") << "0" << "2" << bad.arg("\"0\"") << int(Cut::EveryLabel) << 1 << 2.0;
    QTest::newRow("100") << "100" << "2" << bad.arg("\"100\"") << int(Cut::EveryLabel) << 1 << 2.0;
    // Blanks and signs are refused although a plain number conversion would accept them; only
    // digits count as a number of labels.
    QTest::newRow("blank before") << " 5" << "2" << bad.arg("\" 5\"") << int(Cut::EveryLabel) << 1 << 2.0;
    QTest::newRow("sign") << "+5" << "2" << bad.arg("\"+5\"") << int(Cut::EveryLabel) << 1 << 2.0;
    QTest::newRow("empty") << "" << "2" << bad.arg("\"\"") << int(Cut::EveryLabel) << 1 << 2.0;
    // A long word is not repeated in full: the message shows its first 25 characters and its
    // length. The number is also far too large for an int, so it must be refused and not wrap
    // around into the range.
    QTest::newRow("long") << QString(100000, u'9') << "2"
                          << bad.arg(QStringLiteral("\"%1...\" (100 000 characters)").arg(QString(25, u'9'))) << int(Cut::EveryLabel) << 1 << 2.0;
}

void TestPtouchPolicy::settingsToJobOptions()
{
    QFETCH(QString, cut);
    QFETCH(QString, margin);
    QFETCH(QString, error);
    QFETCH(int, kind);
    QFETCH(int, every);
    QFETCH(double, marginMm);
    RunSettings chosen;
    // readCut returns the error text, empty on success, and fills in the cut. After an error the
    // test goes on with `chosen` to see what it was left with.
    QCOMPARE(readCut(cut, &chosen), error);
    // Set without a limit on purpose; jobOptions is what brings it into range.
    chosen.margin = report::Mm(margin.toDouble());
    const JobOptions fromWords = jobOptions(chosen);
    // The dialog's options in the same words come to the same job; what it never offers is
    // a cut after every label.
    printing::PrintSettings dialog;
    // The dialog's way has no place for an error message, so a word that readCut refuses must
    // quietly come out as the default cut.
    dialog.driverOptions = {{kCutOption, cut.toLatin1()}, {kMarginOption, margin.toLatin1()}};
    const JobOptions fromDialog = jobOptions(runSettings(dialog));
    for (const JobOptions& o : {fromWords, fromDialog}) {
        QCOMPARE(int(o.cut), kind);
        QCOMPARE(o.cutEvery, every);
        // Both sides go through report::Mm, so the comparison does not depend on how a double is
        // rounded.
        QCOMPARE(o.margin, report::Mm(marginMm));
    }
}

QTEST_GUILESS_MAIN(TestPtouchPolicy)
#include "test_ptouch_policy.moc"
