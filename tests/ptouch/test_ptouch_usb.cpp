// The USB connection through unmodified libusb, against printers umockdev presents in this
// process: discovery, P-Lite mode, the kernel driver, and whole runs with failures on cue.
#include "CliRunner.h"
#include "DirectRunDialog.h"
#include "MessageRecorder.h"
#include "PrintFixtures.h"
#include "PrintDialog.h"
#include "DirectRun.h"
#include "PtouchRun.h"
#include "PtouchStream.h"
#include "PtouchUsb.h"
#include "ReportPrinter.h"
#include "SimPrinter.h"
#include "TcpPrinter.h"
#include "UsbPrinter.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QPushButton>
#include <QTimer>
#include <QLabel>

#include <QtTest>

using namespace printing::ptouch;

namespace {

// Answers the input boxes that open next, in turn, as a user types and presses OK.
void answerInputs(QStringList answers)
{
    // The box is modal, so the caller is blocked inside it and the answer has to come from a timer
    // that its event loop serves. The list is copied into the lambda, and takeFirst() needs at
    // least one answer in it.
    QTimer::singleShot(20, [answers]() mutable {
        auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        if (!box) {
            // The same list is tried again 20 ms later, so no answer is used up while the box is
            // still on its way.
            answerInputs(answers);   // not open yet
            return;
        }
        box->setTextValue(answers.takeFirst());
        // The timer for the next answer is set before this box closes, so it is already pending
        // when the caller opens its second box. With two answers, the first tick types the address
        // and a later one the model.
        if (!answers.isEmpty())
            answerInputs(answers);
        box->accept();
    });
}

// Short bounds for the simulated printer, so that the cases that must run into a timeout end
// quickly. The two 500 ms values also appear as "0.5 s" in the sentences failsOnCue expects;
// change them together.
Waits quick()
{
    Waits w;
    w.statusMs = 500;
    w.stallMs = 500;
    w.pageMs = 800;
    w.mmPerSecond = 1000;
    return w;
}

} // namespace

// Each case builds its own bus and simulated printers, so faults and counters start afresh, and
// bus.counts(n) follows the order in which devices were added. The list of network printers is
// kept outside the cases, which is why several of them call forgetNetworkPrinters(). Runs are
// judged from independent sides: the sentence the run gives, the number of labels the printer
// counted, and the decoded bytes it received.
class TestPtouchUsb : public QObject {
    Q_OBJECT

private slots:
    void findsPrinters();
    void massStorageModeIsExplained();
    void severalPrintersNeedASerial();
    void printsAndGivesTheKernelDriverBack();
    void statusOverUsb();
    void failsOnCue_data();
    void failsOnCue();
    void aStallIsClearedOnce_data();
    void aStallIsClearedOnce();
    void commandLine_data();
    void commandLine();
    void printDialogListsDirectPrinters();
    void printDialogAsksForTheModelInItsWords();
    void aChosenPrinterIsOpenedAlone();
    void anotherPrinterInItsPlaceIsPassedOver();
    void theRestIsOfferedAfterAStop();
    void printWaitsForTheCassetteChanged();
};

// One printer and two disks go on the bus, and two entries must come back: the printer and the
// disk whose id is a known P-Lite one. The P-Lite id differs from the id as a printer: the
// PT-P750W is 0x2062 as a printer and 0x2065 as a disk, the PT-P700 0x2061 and 0x2064.
void TestPtouchUsb::findsPrinters()
{
    UsbBus bus;
    QVERIFY(bus.ok());
    SimPrinter printer;
    QVERIFY(bus.addPrinter(printer, 0x2061, QStringLiteral("A1B2C3")));
    QVERIFY(bus.addDisk(0x2065));   // a PT-P750W in its P-Lite mode
    QVERIFY(bus.addDisk(0x0001));   // some other Brother disk: not a printer
    QString error;
    const std::vector<UsbPrinter> found = findUsbPrinters(&error);
    // The search reports trouble through the error text, so this has to be empty before the number
    // found means anything.
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(int(found.size()), 2);
    QCOMPARE(found[0].model, modelNamed(QStringLiteral("PT-P700")));
    QCOMPARE(found[0].serial, QStringLiteral("A1B2C3"));
    QVERIFY(!found[0].massStorage);
    QCOMPARE(found[0].label(), QStringLiteral("PT-P700 (serial A1B2C3)"));
    QCOMPARE(found[1].model, modelNamed(QStringLiteral("PT-P750W")));
    // The disk is still listed under its model, with this flag set, which lets a later open
    // explain the mode instead of saying that nothing is connected.
    QVERIFY(found[1].massStorage);
}

// With nothing but a P-Lite disk on the bus, open() must fail with the way out of that mode, not
// with a plain "not found".
void TestPtouchUsb::massStorageModeIsExplained()
{
    UsbBus bus;
    QVERIFY(bus.addDisk(0x2064));
    UsbTransport link;
    QString error;
    QVERIFY(!link.open(QString(), &error));
    QCOMPARE(error, QStringLiteral("The PT-P700 on USB is in its P-Lite mode, where it shows up as a disk: hold its Editor Lite "
                                   "button for about 2 seconds, until the light goes off, to make it a printer again."));
}

// An empty serial number means "the one printer there is", so it is refused as soon as there are
// two. The refusal lists each printer in the form --device takes, so the user can copy it. A
// serial number that matches picks its printer, and one that matches nothing gets a sentence of
// its own.
void TestPtouchUsb::severalPrintersNeedASerial()
{
    UsbBus bus;
    SimPrinter a, b;
    // The code the printer reports in its status is set to go with the USB id 0x2062 it is added
    // under below.
    b.modelCode = 0x68;
    QVERIFY(bus.addPrinter(a, 0x2061, QStringLiteral("AAA1")));
    QVERIFY(bus.addPrinter(b, 0x2062, QStringLiteral("BBB2")));
    QString error;
    {
        UsbTransport link;
        QVERIFY(!link.open(QString(), &error));
        QCOMPARE(error, QStringLiteral("There are 2 Brother tape printers on USB; choose one with --device usb:SERIAL: "
                                       "usb:AAA1 (PT-P700 (serial AAA1)), usb:BBB2 (PT-P750W (serial BBB2))."));
    }
    {
        UsbTransport link;
        QVERIFY2(link.open(QStringLiteral("BBB2"), &error), qPrintable(error));
        // The model is known straight after open(), before the test has asked for any status, and
        // name() builds on it.
        QCOMPARE(link.identifiedModel(), modelNamed(QStringLiteral("PT-P750W")));
        QCOMPARE(link.name(), QStringLiteral("the PT-P750W on USB"));
    }
    UsbTransport none;
    QVERIFY(!none.open(QStringLiteral("CCC3"), &error));
    QCOMPARE(error, QStringLiteral("No Brother tape printer with serial number CCC3 is connected by USB."));
}

// Follows the interface through a run: opening takes it from the kernel driver and claims it, and
// the end of the run releases it and attaches the driver again. The last argument of addPrinter()
// puts a kernel driver on the device, without which there would be nothing to detach.
void TestPtouchUsb::printsAndGivesTheKernelDriverBack()
{
    UsbBus bus;
    SimPrinter printer;
    QVERIFY(bus.addPrinter(printer, 0x2061, QStringLiteral("A1"), true));
    UsbTransport link;
    QString error;
    QVERIFY2(link.open(QString(), &error), qPrintable(error));
    QCOMPARE(bus.counts(0).detaches, 1);
    QCOMPARE(bus.counts(0).claims, 1);
    const auto rep = framedRun({30, 45, 60}, 12);
    RunRequest r;
    r.report = rep.get();
    // Indexes into the report's pages, repeats allowed: three pages and four entries make four
    // labels, the first page coming out again at the end.
    r.order = {0, 1, 2, 0};
    r.waits = quick();
    const RunOutcome out = printRun(link, r);
    QVERIFY2(out.ok, qPrintable(out.message));
    QCOMPARE(out.printed, 4);
    QVERIFY(out.reported);
    // The link is still in scope here, so the release and the attach are the work of the run
    // itself and do not wait for the link's destructor.
    QCOMPARE(bus.counts(0).releases, 1);
    QCOMPARE(bus.counts(0).attaches, 1);
    const ptstream::Stream s = ptstream::decode(printer.received());
    QVERIFY2(s.error.isEmpty(), qPrintable(s.error));
    QCOMPARE(int(s.pages.size()), 4);
    // 45 x 180 / 25.4 = 318.9 raster lines, rounded to 319.
    QCOMPARE(s.pages[1].lines(), 319);   // 45 mm at 180 dpi
}

// Asks for the status without printing and turns the answer into the line a user reads. The model
// name is handed to statusLine() by the caller, while width, tape and readiness come from the
// status.
void TestPtouchUsb::statusOverUsb()
{
    UsbBus bus;
    SimPrinter printer;
    printer.modelCode = 0x68;
    printer.widthMm = 12;
    QVERIFY(bus.addPrinter(printer, 0x2062, QStringLiteral("X9")));
    UsbTransport link;
    QString error;
    QVERIFY2(link.open(QString(), &error), qPrintable(error));
    const StatusOutcome asked = askStatus(link, quick());
    // The status is optional and is dereferenced in the next check, so a missing answer has to end
    // the case here, with its reason.
    QVERIFY2(asked.status, qPrintable(asked.error));
    QCOMPARE(statusLine(QStringLiteral("PT-P750W"), *asked.status), QStringLiteral("PT-P750W: 12 mm laminated tape, black on white, ready"));
}

// One row for each way a run can stop, with the exact sentence. The counts follow the cue: a cover
// that opens after 1 label gives "1 of 3", a cable pulled after 2 gives "2 of 3", and a stall at
// 400 bytes falls within the first label and gives "none". The last two rows stop at the status
// check, before any label is sent.
void TestPtouchUsb::failsOnCue_data()
{
    QTest::addColumn<QString>("cue");
    QTest::addColumn<QString>("message");
    QTest::newRow("cover opens") << "cover" << "The PT-P700 on USB stopped: its cover is open; 1 of 3 labels came out.";
    QTest::newRow("unplugged") << "unplug" << "The PT-P700 on USB stopped taking the job: it was unplugged; 2 of 3 labels came out.";
    QTest::newRow("stalls") << "stall" << "The PT-P700 on USB stopped taking the job: it took no data for 0.5 s; none of the 3 labels came out.";
    QTest::newRow("never answers") << "silent" << "The PT-P700 on USB did not answer a status request within 0.5 s. Nothing was printed.";
    QTest::newRow("wrong tape") << "narrow" << "The PT-P700 on USB has 9 mm tape loaded, but these labels are for 12 mm tape; nothing was printed.";
}

// Sets one fault on the printer and prints three labels. Opening must succeed for every cue: the
// fault has to surface in printRun(), which turns it into the sentence.
void TestPtouchUsb::failsOnCue()
{
    QFETCH(QString, cue);
    QFETCH(QString, message);
    UsbBus bus;
    SimPrinter printer;
    if (cue == QStringLiteral("cover"))
        printer.coverOpenAfter = 1;
    else if (cue == QStringLiteral("unplug"))
        printer.unplugAfter = 2;
    else if (cue == QStringLiteral("stall"))
        printer.stallAfterBytes = 400;
    else if (cue == QStringLiteral("silent"))
        printer.answersStatus = false;
    else
        printer.widthMm = 9;
    QVERIFY(bus.addPrinter(printer, 0x2061, QStringLiteral("A1")));
    UsbTransport link;
    QString error;
    QVERIFY2(link.open(QString(), &error), qPrintable(error));
    const auto rep = framedRun({30, 30, 30}, 12);
    RunRequest r;
    r.report = rep.get();
    r.order = {0, 1, 2};
    r.waits = quick();
    const RunOutcome out = printRun(link, r);
    QVERIFY(!out.ok);
    QCOMPARE(out.message, message);
}

// The address tells the direction: 0x02 carries data to the printer, and 0x81, with its top bit
// set, carries answers back. "after" counts the transfers let through first: 0 halts the very
// first one, and 2 lets two pass and halts the third, which belongs to the second label. With
// "times" at 2 the transfer halts again after the clear, and clears stays at 1 because the run
// gives up then.
void TestPtouchUsb::aStallIsClearedOnce_data()
{
    QTest::addColumn<int>("endpoint");
    QTest::addColumn<int>("after");   // transfers on that endpoint before it halts
    QTest::addColumn<int>("times");   // halts in a row
    QTest::addColumn<QString>("message");   // empty: every label came out
    QTest::addColumn<int>("clears");
    QTest::newRow("out, once, on the status request") << 0x02 << 0 << 1 << "" << 1;
    QTest::newRow("out, once, in the second label") << 0x02 << 2 << 1 << "" << 1;
    QTest::newRow("in, once, on the answer") << 0x81 << 0 << 1 << "" << 1;
    QTest::newRow("out, again once cleared") << 0x02 << 2 << 2
        << "The PT-P700 on USB stopped taking the job: it stalled the USB transfer again after it was cleared; 1 of 3 labels came out." << 1;
    QTest::newRow("in, again once cleared") << 0x81 << 0 << 2
        << "The PT-P700 on USB was lost: it stalled the USB transfer again after it was cleared. Nothing was printed." << 1;
}

// A halted endpoint refuses transfers until it is cleared. The run may clear it once and carry on;
// a second halt ends the run. The checks look for both ways a retry can go wrong, a label sent
// twice and a label lost.
void TestPtouchUsb::aStallIsClearedOnce()
{
    QFETCH(int, endpoint);
    QFETCH(int, after);
    QFETCH(int, times);
    QFETCH(QString, message);
    QFETCH(int, clears);
    UsbBus bus;
    SimPrinter printer;
    QVERIFY(bus.addPrinter(printer, 0x2061, QStringLiteral("A1")));
    // Set before the link opens, so that the count of transfers starts with the first one the run
    // makes.
    bus.haltEndpoint(0, endpoint, after, times);
    UsbTransport link;
    QString error;
    QVERIFY2(link.open(QString(), &error), qPrintable(error));
    const auto rep = framedRun({30, 30, 30}, 12);
    RunRequest r;
    r.report = rep.get();
    r.order = {0, 1, 2};
    r.waits = quick();
    const RunOutcome out = printRun(link, r);
    QCOMPARE(out.message, message);
    QCOMPARE(out.ok, message.isEmpty());
    QCOMPARE(bus.counts(0).clears, clears);
    // What the printer took is a whole job or whole labels: nothing sent twice, nothing lost.
    const ptstream::Stream s = ptstream::decode(printer.received());
    QVERIFY2(s.error.isEmpty(), qPrintable(s.error));
    // After a failure the printer's own count must equal what the run claims: with the second
    // label halted twice, both say 1.
    QCOMPARE(printer.printed(), message.isEmpty() ? 3 : out.printed);
    // The number of pages is checked on success alone: after a failure the stream may also hold a
    // label that was sent but did not come out.
    if (message.isEmpty())
        QCOMPARE(int(s.pages.size()), 3);
}

// The columns describe the printer first (USB id, tape width, error bits), then what the program
// must return. The rows show three exit codes: 0 when it went well, 1 when the printer is not
// ready, does not fit the run or is of an unknown model, and 2 when an option asks for something
// the model cannot do. Zero pages means that no label data reached the printer.
void TestPtouchUsb::commandLine_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("product");
    QTest::addColumn<int>("width");
    QTest::addColumn<unsigned>("errors");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::addColumn<int>("pages");
    QTest::newRow("status ready") << QStringList{"--device", "usb", "--status"} << 0x2062 << 12 << 0u << 0
                                  << "PT-P750W: 12 mm laminated tape, black on white, ready\n" << "" << 0;
    // "Not ready" is the answer to the question asked, so it goes to standard output and leaves
    // standard error empty, while the exit code still says 1. The cast makes the value match the
    // column's type, which QtTest checks.
    QTest::newRow("status no tape") << QStringList{"--device", "usb:A1", "--status"} << 0x2061 << 0 << unsigned(NoMedia) << 1
                                    << "PT-P700: no tape, not ready: there is no tape in it\n" << "" << 0;
    QTest::newRow("prints, cut at the end") << QStringList{"--simple", "--tape", "12", "--device", "usb", "--cut", "end"} << 0x2061 << 12 << 0u << 0
                                           << "" << "" << 3;
    // The tape must match exactly: this row has tape wider than the labels, with room enough for
    // them, and is refused all the same.
    QTest::newRow("9 mm run on 12 mm tape") << QStringList{"--simple", "--tape", "9", "--device", "usb"} << 0x2061 << 12 << 0u << 1
                                            << "" << "The PT-P700 on USB has 12 mm tape loaded, but these labels are for 9 mm tape; nothing was printed." << 0;
    QTest::newRow("12 mm run on 24 mm tape") << QStringList{"--simple", "--tape", "12", "--device", "usb"} << 0x2061 << 24 << 0u << 1
                                             << "" << "The PT-P700 on USB has 24 mm tape loaded, but these labels are for 12 mm tape; nothing was printed." << 0;
    QTest::newRow("half cut it has not") << QStringList{"--simple", "--tape", "12", "--device", "usb", "--half-cut"} << 0x2061 << 12 << 0u << 2
                                         << "" << "The PT-P700 cannot half-cut." << 0;
    // A model neither its USB id nor its status names: asked for in the command line's words.
    const QString name = QStringLiteral("name it with --model (%1).").arg(printing::ptouch::modelNames());
    QTest::newRow("status, a model not known") << QStringList{"--device", "usb", "--status"} << 0x20FF << 12 << 0u << 1
                                                << "" << "The Brother printer on USB reports itself as model 0x6a, which this program does not know; " + name << 0;
    QTest::newRow("prints, a model not known") << QStringList{"--simple", "--tape", "12", "--device", "usb"} << 0x20FF << 12 << 0u << 1
                                               << "" << "The Brother printer on USB reports itself as model 0x6a, which this program does not know; " + name << 0;
}

// Runs the real program as a user would, from arguments and standard input to exit code, and then
// looks at what reached the simulated printer.
void TestPtouchUsb::commandLine()
{
    QFETCH(QStringList, args);
    QFETCH(int, product);
    QFETCH(int, width);
    QFETCH(unsigned, errors);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QFETCH(int, pages);
    UsbBus bus;
    SimPrinter printer;
    // Keeps the code in the status in step with the USB id: 0x2062 goes with 0x68, 0x2061 with
    // 0x67, and any other id gets 0x6a, the code the "not known" rows expect to read back.
    printer.modelCode = product == 0x2062 ? 0x68 : product == 0x2061 ? 0x67 : 0x6a;
    printer.widthMm = width;
    printer.errors = errors;
    QVERIFY(bus.addPrinter(printer, product, QStringLiteral("A1")));
    // The program in a process of its own sees the same bus.
    CliOptions o;
    // One label for each line, hence the 3 pages of the printing row.
    o.input = "Rack 1\nRack 2\nRack 3\n";
    const CliRun run = runTagwright(args, o);
    // Standard error is compared first: a check that fails ends the case, and the program's own
    // sentence says more than a wrong exit code.
    QCOMPARE(run.errText(), err);
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(QString::fromUtf8(run.out), out);
    const ptstream::Stream s = ptstream::decode(printer.received());
    QVERIFY2(s.error.isEmpty(), qPrintable(s.error));
    QCOMPARE(int(s.pages.size()), pages);
    QCOMPARE(printer.printed(), pages);
    // The bit 0x40 asks for a cut, and with "--cut end" the last label must carry it. The guard is
    // needed because a refused run leaves no last page to look at.
    if (pages)
        QCOMPARE(s.pages.back().mode & 0x40, 0x40);
}

// Takes one dialog through both kinds of direct printer: a PT-P700 on USB, whose tape can be read,
// and a PT-P750W on the network, whose tape cannot. Each choice must change the tape line, the
// warnings and the options offered. Then it prints with the options chosen and adds a third
// printer by its address.
void TestPtouchUsb::printDialogListsDirectPrinters()
{
    UsbBus bus;
    SimPrinter usbPrinter;
    usbPrinter.widthMm = 9;
    QVERIFY(bus.addPrinter(usbPrinter, 0x2061, QStringLiteral("A1")));
    SimPrinter netPrinter;
    TcpPrinter server(netPrinter);
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    // The list is compared as a whole below, so printers kept from before must go first.
    forgetNetworkPrinters();
    // The model may be given in a short form: "p750w" is listed as PT-P750W.
    QVERIFY2(addNetworkPrinter(QStringLiteral("tcp:127.0.0.1:%1").arg(server.port()), QStringLiteral("p750w"), &error), qPrintable(error));
    QVERIFY(!addNetworkPrinter(QStringLiteral("usb"), QStringLiteral("PT-P750W"), &error));
    QCOMPARE(error, QStringLiteral("A network printer's address is tcp:HOST[:PORT], not \"usb\"."));
    const QString usbName = QStringLiteral("PT-P700 (USB A1)");
    const QString netName = QStringLiteral("PT-P750W at 127.0.0.1:%1").arg(server.port());
    // USB printers come first, then those on the network.
    QCOMPARE(directPrinterNames(), (QStringList{usbName, netName}));

    const auto rep = framedRun({30, 40}, 12);
    // The dialog knows printers through these two functions alone: one lists the names, the other
    // describes the printer behind a name or says why it cannot.
    printing::PrinterSource source{[](QString*) { return directPrinterNames(); },
                                   [](const QString& name, QString* why) { return directPrinterInfo(name, why); }};
    printing::PrintDialog dialog(rep.get(), source);
    auto* printers = dialog.findChild<QComboBox*>(QStringLiteral("cb_Printer"));
    QVERIFY2(printers, "Combo box doesn't exist: cb_Printer");
    printers->setCurrentText(usbName);
    auto* media = dialog.findChild<QLabel*>(QStringLiteral("lbl_Media"));
    QVERIFY2(media, "Label doesn't exist: lbl_Media");
    QCOMPARE(media->text(), QStringLiteral("9 mm tape (PT-P700, 9 mm laminated tape, black on white, by USB)"));
    QCOMPARE(dialog.warnings(), QStringList{QStringLiteral("The printer has 9 mm tape loaded; these labels are laid out for 12 mm tape.")});
    QVERIFY2(dialog.driverOption(kCutOption), "Option doesn't exist: TwCut");
    QVERIFY2(!dialog.driverOption(kHalfCutOption), "The PT-P700 offers no half cut");

    // The network printer: its options, and a run printed with them.
    printers->setCurrentText(netName);
    QCOMPARE(media->text(), QStringLiteral("not reported (PT-P750W on the network; the tape cannot be read there)"));
    QComboBox* cut = dialog.driverOption(kCutOption);
    QComboBox* half = dialog.driverOption(kHalfCutOption);
    QComboBox* chain = dialog.driverOption(kChainOption);
    QVERIFY2(cut && half && chain, "Cut options don't exist for the PT-P750W");
    // The run line: labels, 2 mm at each end of each, the 24.5 mm leader; none when chained.
    auto* runLine = dialog.findChild<QLabel*>(QStringLiteral("lbl_Run"));
    QVERIFY2(runLine, "Label doesn't exist: lbl_Run");
    // 30 + 40 mm of labels, 4 ends of 2 mm and the 24.5 mm leader: 70 + 8 + 24.5 = 102.5.
    QCOMPARE(runLine->text(), QStringLiteral("2 labels on 12 mm tape: 102.5 mm of tape"));
    QComboBox* margin = dialog.driverOption(kMarginOption);
    QVERIFY2(margin, "Option doesn't exist: TwMargin");
    // Choices are found by the value stored with them, not by the text shown, so the wording in
    // the box can change without breaking this.
    margin->setCurrentIndex(margin->findData(QByteArray("5")));
    // The four ends are now 5 mm each: 70 + 20 + 24.5 = 114.5.
    QCOMPARE(runLine->text(), QStringLiteral("2 labels on 12 mm tape: 114.5 mm of tape"));
    margin->setCurrentIndex(margin->findData(QByteArray("2")));
    cut->setCurrentIndex(cut->findData(QByteArray("end")));
    half->setCurrentIndex(half->findData(QByteArray("Yes")));
    chain->setCurrentIndex(chain->findData(QByteArray("Yes")));
    // Back at 2 mm and chained, the leader drops out: 70 + 8 = 78.0.
    QCOMPARE(runLine->text(), QStringLiteral("2 labels on 12 mm tape: 78.0 mm of tape"));
    QVERIFY(dialog.printer());
    const printing::PrintOutcome outcome = printOnDirectPrinter(*rep, *dialog.printer(), dialog.settings(), {});
    QVERIFY2(outcome.ok, qPrintable(outcome.error));
    // Waits for the count, because a network run is done once the printer's system has
    // acknowledged the bytes, and the simulated printer may read them a moment later.
    QTRY_COMPARE(netPrinter.printed(), 2);
    const ptstream::Stream s = ptstream::decode(netPrinter.received());
    QVERIFY2(s.error.isEmpty(), qPrintable(s.error));
    // Cut at the end: the first label carries no cut, the last one does.
    QCOMPARE(s.pages[0].mode & 0x40, 0);
    QCOMPARE(s.pages[1].mode & 0x40, 0x40);
    QCOMPARE(s.pages[0].advanced, 0x04);   // half cut, chain

    // Adding one by address: listed, chosen, and kept for the next dialog.
    auto* add = dialog.findChild<QPushButton*>(QStringLiteral("btn_AddPrinter"));
    QVERIFY2(add, "Button doesn't exist: btn_AddPrinter");
    // The answers are lined up before the click, because click() does not return until both boxes
    // are closed. The address is typed without "tcp:" and stored with it.
    answerInputs({QStringLiteral("127.0.0.1:9101"), QStringLiteral("PT-P950NW")});
    add->click();
    QCOMPARE(printers->currentText(), QStringLiteral("PT-P950NW at 127.0.0.1:9101"));
    QCOMPARE(directPrinterNames().last(), QStringLiteral("PT-P950NW at 127.0.0.1:9101"));
    QCOMPARE(networkPrinters().back().address, QStringLiteral("tcp:127.0.0.1:9101"));
    // Empties the list again, so that the printers added here do not turn up in the cases that
    // follow.
    forgetNetworkPrinters();
}

// A printer on USB whose id and status name no model this program knows: the print dialog,
// which has no --model, asks for the model in its own words.
void TestPtouchUsb::printDialogAsksForTheModelInItsWords()
{
    UsbBus bus;
    SimPrinter printer;
    printer.modelCode = 0x6a;
    QVERIFY(bus.addPrinter(printer, 0x20FF, QStringLiteral("Z9")));
    forgetNetworkPrinters();
    // Listing needs no model: the printer appears under a general name with its serial number, and
    // the trouble shows when its details are asked for.
    const QStringList names = directPrinterNames();
    QCOMPARE(names, QStringList{QStringLiteral("Brother printer (USB Z9)")});
    QString error;
    QVERIFY(!directPrinterInfo(names.front(), &error));
    QCOMPARE(error, QStringLiteral("The Brother printer on USB reports itself as model 0x6a, which this program does not know; "
                                   "choose its model when adding it by its address (%1).").arg(printing::ptouch::modelNames()));
}

// Counts how often each device is opened, to show that choosing or printing on one printer leaves
// the other alone.
void TestPtouchUsb::aChosenPrinterIsOpenedAlone()
{
    UsbBus bus;
    SimPrinter a, b;
    b.modelCode = 0x68;
    QVERIFY(bus.addPrinter(a, 0x2061, QStringLiteral("A1")));
    QVERIFY(bus.addPrinter(b, 0x2062, QStringLiteral("B2")));
    forgetNetworkPrinters();
    const auto rep = framedRun({30, 40}, 12);
    printing::PrinterSource source{[](QString*) { return directPrinterNames(); },
                                   [](const QString& name, QString* why) {
                                       return isDirectPrinter(name) ? directPrinterInfo(name, why) : std::nullopt;
                                   }};
    printing::PrintDialog dialog(rep.get(), source);
    auto* printers = dialog.findChild<QComboBox*>(QStringLiteral("cb_Printer"));
    QVERIFY2(printers, "Combo box doesn't exist: cb_Printer");
    QCOMPARE(printers->count(), 2);
    printers->setCurrentText(QStringLiteral("PT-P700 (USB A1)"));
    // Building the dialog may itself have opened printers, so the checks below compare with the
    // counts at this point and not with zero.
    const UsbBus::Counts listedA = bus.counts(0), listedB = bus.counts(1);

    // Choosing the other one asks it for its tape, and touches nothing else.
    printers->setCurrentText(QStringLiteral("PT-P750W (USB B2)"));
    auto* media = dialog.findChild<QLabel*>(QStringLiteral("lbl_Media"));
    QVERIFY2(media, "Label doesn't exist: lbl_Media");
    QCOMPARE(media->text(), QStringLiteral("12 mm tape (PT-P750W, 12 mm laminated tape, black on white, by USB)"));
    QCOMPARE(bus.counts(1).opens, listedB.opens + 1);
    QCOMPARE(bus.counts(0).opens, listedA.opens);

    // The run on it opens it once more, and only it.
    QVERIFY(dialog.printer());
    const printing::PrintOutcome outcome = printOnDirectPrinter(*rep, *dialog.printer(), dialog.settings(), {});
    QVERIFY2(outcome.ok, qPrintable(outcome.error));
    QCOMPARE(b.printed(), 2);
    QCOMPARE(a.printed(), 0);
    // One open for the tape when it was chosen and one for the run make two.
    QCOMPARE(bus.counts(1).opens, listedB.opens + 2);
    QCOMPARE(bus.counts(0).opens, listedA.opens);
}

// Both printers have the same USB id, so the serial number in the name is what tells them apart.
// The printer must be found by it and not by the place on the bus where it was seen before.
void TestPtouchUsb::anotherPrinterInItsPlaceIsPassedOver()
{
    // Listed, then unplugged; another PT-P700 takes its place on the bus and the first
    // comes back at the next address.
    {
        UsbBus before;
        SimPrinter first;
        QVERIFY(before.addPrinter(first, 0x2061, QStringLiteral("A1")));
        // The whole list is compared here, so no network printer may be stored at this point.
        QCOMPARE(directPrinterNames(), QStringList{QStringLiteral("PT-P700 (USB A1)")});
    }
    UsbBus bus;
    SimPrinter other, first;
    QVERIFY(bus.addPrinter(other, 0x2061, QStringLiteral("C3")));
    QVERIFY(bus.addPrinter(first, 0x2061, QStringLiteral("A1")));
    const auto found = findDirectPrinter(QStringLiteral("PT-P700 (USB A1)"));
    QVERIFY(found);
    const Model* model = nullptr;
    QString error;
    // Takes the printer found by name and returns the link, or null with a reason in error.
    auto link = openDirectPrinter(*found, &error, &model);
    QVERIFY2(link, qPrintable(error));
    const auto rep = framedRun({30}, 12);
    RunRequest r;
    r.report = rep.get();
    r.order = {0};
    r.waits = quick();
    const RunOutcome out = printRun(*link, r);
    QVERIFY2(out.ok, qPrintable(out.message));
    QCOMPARE(first.printed(), 1);
    QCOMPARE(other.printed(), 0);
    // The other printer may be opened to see who it is, but its interface must not be claimed.
    QCOMPARE(bus.counts(0).claims, 0);
}

// The cover opens after two of five labels. The hook stands for the user, who closes the cover and
// accepts the offer, and the run then goes on with what is left.
void TestPtouchUsb::theRestIsOfferedAfterAStop()
{
    UsbBus bus;
    SimPrinter printer;
    printer.coverOpenAfter = 2;
    QVERIFY(bus.addPrinter(printer, 0x2061, QStringLiteral("A1")));
    const auto rep = framedRun({30, 40, 50, 60, 70}, 12);
    QString error;
    const auto info = directPrinterInfo(QStringLiteral("PT-P700 (USB A1)"), &error);
    QVERIFY2(info, qPrintable(error));
    printing::PrintSettings settings;
    // Pages count from 0 here, while the offer counts labels from 1: "3 of 5" is page 2, the 50 mm
    // one.
    settings.pages = {0, 1, 2, 3, 4};
    QStringList offers;
    DirectRunHooks hooks;
    // Called when a run stops partway; the number it returns is the label to go on from. Each call
    // is recorded, so the check below also shows that the user was asked just once.
    hooks.offerResume = [&](const QString& why, int from, int labels, const QString&) -> std::optional<int> {
        offers << QStringLiteral("%1 | %2 of %3").arg(why).arg(from).arg(labels);
        printer.coverOpenAfter = -1;   // the user closes the cover
        return from;
    };
    const printing::PrintOutcome outcome = printOnDirectPrinter(*rep, *info, settings, hooks);
    QVERIFY2(outcome.ok, qPrintable(outcome.error));
    QCOMPARE(offers, QStringList{QStringLiteral("The PT-P700 on USB stopped: its cover is open; 2 of 5 labels came out. | 3 of 5")});
    QCOMPARE(printer.printed(), 5);
    // The dialog's question, then two jobs: the first two labels, then the three left, in order.
    const ptstream::Stream s = ptstream::decode(printer.received());
    QVERIFY2(s.error.isEmpty(), qPrintable(s.error));
    // One for the question by directPrinterInfo() above and one for each of the two jobs.
    QCOMPARE(s.initialisations, 3);
    QCOMPARE(s.statusRequests, 3);
    QCOMPARE(int(s.pages.size()), 2 + 1 + 3);   // the third label was sent once and dropped
    // The pages received are 30, 40, 50 (dropped), 50, 60 and 70 mm, so index 3 is the first of
    // the second job. 50 x 180 / 25.4 = 354.3 lines, and 70 mm gives 496.06.
    QCOMPARE(s.pages[3].lines(), 354);          // 50 mm: printed again first
    QCOMPARE(s.pages[5].lines(), 496);          // 70 mm
}

void TestPtouchUsb::printWaitsForTheCassetteChanged()
{
    // As a user prints: the print dialog reads 24 mm tape from the printer and warns; Yes to
    // printing once the 12 mm cassette is in; the run's window says what to load until the
    // cassette is changed, then the labels print on it.
    UsbBus bus;
    SimPrinter printer;
    printer.widthMm = 24;
    QVERIFY(bus.addPrinter(printer, 0x2061, QStringLiteral("A1")));
    forgetNetworkPrinters();
    MessageRecorder messages;   // answers Yes
    const auto rep = framedRun({30, 40}, 12);
    const QString usbName = QStringLiteral("PT-P700 (USB A1)");
    QString media, warning, waitLine;
    bool changed = false;
    // printWithDialog() blocks until everything is over, so the user's part is played by a timer
    // that runs inside the dialogs' event loops. Every 10 ms it looks at which window is in front
    // and does the next step when that step is due.
    QTimer user;
    user.setInterval(10);
    QObject::connect(&user, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        // The tape text also serves as the mark that this dialog has been dealt with: once it is
        // filled in, later ticks pass it by.
        if (auto* d = qobject_cast<printing::PrintDialog*>(modal); d && media.isEmpty()) {
            auto* printers = d->findChild<QComboBox*>(QStringLiteral("cb_Printer"));
            QVERIFY2(printers, "Combo box doesn't exist: cb_Printer");
            printers->setCurrentText(usbName);
            media = d->findChild<QLabel*>(QStringLiteral("lbl_Media"))->text();
            warning = d->findChild<QLabel*>(QStringLiteral("lbl_Warnings"))->text();
            d->findChild<QDialogButtonBox*>(QStringLiteral("buttons"))->button(QDialogButtonBox::Ok)->click();
        } else if (auto* run = qobject_cast<printing::DirectRunDialog*>(modal); run && !changed && !run->waitLine().isEmpty()) {
            waitLine = run->waitLine();
            printer.loadCassette(12, 0x01);
            changed = true;
        }
    });
    user.start();
    QElapsedTimer clock;
    clock.start();
    const bool printed = printing::printWithDialog(nullptr, *rep);
    user.stop();
    QVERIFY2(printed, qPrintable(messages.texts().join(u'|')));
    QCOMPARE(media, QStringLiteral("24 mm tape (PT-P700, 24 mm laminated tape, black on white, by USB)"));
    QCOMPARE(warning, QStringLiteral("The printer has 24 mm tape loaded; these labels are laid out for 12 mm tape."));
    // One question in all: the dialog's own warning, followed by the offer to wait for the right
    // tape.
    QCOMPARE(messages.texts(), QStringList{warning + QStringLiteral(" Print once the 12 mm tape cassette is loaded?")});
    QCOMPARE(waitLine, QStringLiteral("Load the 12 mm tape cassette; the printer has 24 mm tape."));
    QVERIFY(changed);
    QVERIFY2(clock.elapsed() < 15000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(printer.printed(), 2);
    const ptstream::Stream s = ptstream::decode(printer.received());
    QVERIFY2(s.error.isEmpty(), qPrintable(s.error));
    QCOMPARE(int(s.pages.size()), 2);
    // The job must be made out for the cassette that was put in, not for the 24 mm the printer
    // reported at first.
    for (const ptstream::Page& page : s.pages)
        QCOMPARE(page.widthMm, 12);
}

// The dialogs are widgets and need a QApplication, which this macro sets up; the guiless one would
// not do.
QTEST_MAIN(TestPtouchUsb)
#include "test_ptouch_usb.moc"
