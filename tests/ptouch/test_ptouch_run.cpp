// Whole direct runs against simulated printers that fail as real ones do: what the user is
// told, where a run would print again from, and what the printer actually decoded. In
// process (USB, and a network printer that tells what it took), on a loopback TCP port, from
// the command line, and behind the window's progress dialog.
#include "CliRunner.h"
#include "DirectRunDialog.h"
#include "PrintFixtures.h"
#include "PtouchRun.h"
#include "PtouchStream.h"
#include "PtouchTcp.h"
#include "SimPrinter.h"
#include "SimTransport.h"
#include "SimpleLabelPages.h"
#include "TcpPrinter.h"
#include "TraceTransport.h"

#include <QApplication>
#include <QInputDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace printing::ptouch;

namespace {

// Short waits, so that a fault costs the tests a fraction of a second. The sentences expected in
// runs_data quote them: a page wait of 400 ms is the "within 0.4 s" there, the status and stall
// waits are the 0.3 s and the pause is the 3.0 s. Change a value here and those rows must change
// with it.
Waits quick()
{
    Waits w;
    w.statusMs = 300;
    w.stallMs = 300;
    w.pageMs = 400;
    w.mmPerSecond = 1000;
    w.pauseMs = 3000;
    return w;
}

// Only a name given to the in-process transport, so nothing connects to it. It starts with a small
// "the" because the run puts it at the head of a sentence and capitalises it, as the expected
// messages show.
const QString kNet = QStringLiteral("the PT-P750W at 10.0.0.9");

} // namespace

// Qt Test calls the private slots by name. A slot ending in _data fills the rows for the test of
// the same name, which then runs once per row, so the two names must stay in step.
class TestPtouchRun : public QObject {
    Q_OBJECT

private slots:
    void runs_data();
    void runs();
    void cancelStopsAfterTheLabelBeingPrinted_data();
    void cancelStopsAfterTheLabelBeingPrinted();
    void resumesAtTheNamedLabel();
    void commandLineResumes();
    void commandLineProgressOnATerminal_data();
    void commandLineProgressOnATerminal();
    void traceWritesEveryByte();
    void traceGoesOnlyWhereItMay_data();
    void traceGoesOnlyWhereItMay();
    void progressDialog();
    void resumeQuestion();
};

void TestPtouchRun::runs_data()
{
    QTest::addColumn<QString>("link");      // usb, net (in process, says what it took), tcp (loopback)
    QTest::addColumn<QString>("fault");
    // The unit depends on the fault: labels for cover, unplug and cool, bytes for stall and lies.
    // The other faults ignore it.
    QTest::addColumn<int>("after");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("message");   // the whole sentence, or its start ending in "..."
    QTest::addColumn<int>("resume");        // 1-based; 0: nothing to print again
    QTest::addColumn<bool>("paused");       // a pause was shown

    const QString usb = QStringLiteral("The PT-P700 on USB ");
    QTest::newRow("usb done") << "usb" << "" << 0 << true << "" << 0 << false;
    // With USB the printer reports each label, so the count is exact and the run resumes right
    // behind it: 2 labels out, so label 3 is next.
    QTest::newRow("usb cover opens") << "usb" << "cover" << 2 << false
                                     << usb + "stopped: its cover is open; 2 of 8 labels came out." << 3 << false;
    QTest::newRow("usb unplugged") << "usb" << "unplug" << 3 << false
                                   << usb + "stopped taking the job: it was unplugged; 3 of 8 labels came out." << 4 << false;
    // Label 1 was sent but never reported, so it may or may not be on the tape. The sentence gives
    // both bounds, and the run resumes at label 1: a label printed twice is preferred to one lost.
    QTest::newRow("usb prints without a word") << "usb" << "silent" << 0 << false
                                               << usb + "did not report label 1 printed within 0.4 s; at least 0, at most 1 of 8 labels came out." << 1 << false;
    QTest::newRow("usb floods while printing") << "usb" << "flood silent" << 0 << false
                                               << usb + "did not report label 1 printed within 0.4 s; at least 0, at most 1 of 8 labels came out." << 1 << false;
    // The status question comes before any label is sent, so a printer that does not answer it has
    // printed nothing and there is no resume point.
    QTest::newRow("usb floods the question") << "usb" << "flood mute" << 0 << false
                                             << usb + "did not answer a status request within 0.3 s. Nothing was printed." << 0 << false;
    QTest::newRow("usb junk for an answer") << "usb" << "junk mute" << 0 << false
                                            << usb + "did not answer a status request within 0.3 s. Nothing was printed." << 0 << false;
    // The pause of 700 ms outlasts the page wait of 400 ms but not the pause wait of 3000 ms, so
    // the run must still succeed. The next row cools for 10000 ms and goes past both.
    QTest::newRow("usb cools down") << "usb" << "cool" << 2 << true << "" << 0 << true;
    QTest::newRow("usb cools for ever") << "usb" << "cool long" << 2 << false
                                        << usb + "did not end its pause within 3.0 s; at least 2, at most 3 of 8 labels came out." << 3 << true;

    // A network printer does not report labels as they come out. The run knows only what was
    // taken, so its sentences give an upper limit and its resume points lie further back than on
    // USB.
    const QString net = QStringLiteral("The PT-P750W at 10.0.0.9 ");
    QTest::newRow("net done") << "net" << "" << 0 << true << "" << 0 << false;
    // The printer took labels 1 to 5, but they may still be in its buffer: all are printed again.
    QTest::newRow("net closes after label 5") << "net" << "unplug" << 5 << false
                                              << net + "stopped taking the job: the connection was lost; the printer took 5 of 8 labels whole, so at most that many came out." << 1 << false;
    // Long labels (about 20 KB each): those more than 128 KiB behind what the printer took
    // are out of its buffer, so the run would print again from label 4.
    QTest::newRow("net closes after long label 10") << "net long" << "unplug" << 10 << false
                                                    << net + "stopped taking the job: the connection was lost; the printer took 10 of 20 labels whole, so at most that many came out." << 4 << false;
    // How many labels fit in 8192 bytes is left open, so the expected text ends in "..." and only
    // its start is compared.
    QTest::newRow("net stops reading after 8 KB") << "net" << "stall" << 8192 << false << net + "stopped taking the job: it took no data for 0.3 s; the printer took ..." << 1 << false;
    QTest::newRow("net says it is done but is not") << "net" << "lies" << 8192 << false << net + "did not take the whole job; the printer took ..." << 1 << false;

    // The loopback port is chosen when the server starts, so the failing rows can give the message
    // only up to the colon before it.
    QTest::newRow("tcp done") << "tcp" << "" << 0 << true << "" << 0 << false;
    QTest::newRow("tcp hangs up after label 3") << "tcp" << "unplug" << 3 << false << "The PT-P750W at 127.0.0.1:..." << 1 << false;
    QTest::newRow("tcp stops reading") << "tcp" << "stall" << 20000 << false << "The PT-P750W at 127.0.0.1:..." << 1 << false;
}

// Turns the fault's name into settings of the simulated printer, runs the job over the link asked
// for, and then holds the outcome against two witnesses: the count of labels the printer printed
// and the stream decoded from the bytes it received.
void TestPtouchRun::runs()
{
    QFETCH(QString, link);
    QFETCH(QString, fault);
    QFETCH(int, after);
    QFETCH(bool, ok);
    QFETCH(QString, message);
    QFETCH(int, resume);
    QFETCH(bool, paused);
    SimPrinter printer;
    if (fault == QStringLiteral("cover"))
        printer.coverOpenAfter = after;
    else if (fault == QStringLiteral("unplug"))
        printer.unplugAfter = after;
    else if (fault == QStringLiteral("stall") || fault == QStringLiteral("lies"))
        printer.stallAfterBytes = after;
    else if (fault.startsWith(QStringLiteral("cool"))) {
        printer.coolAfter = after;
        // Both lengths also have to be seen against the 3000 ms pause wait: 700 ends within it,
        // 10000 does not.
        printer.coolingMs = fault.endsWith(QStringLiteral("long")) ? 10000 : 700;   // past the page's 0.4 s
    }
    // These four look for a word in the fault's name, so that faults combine: "flood silent" both
    // floods and withholds page reports. An empty name leaves a healthy printer.
    printer.reportsPages = !fault.contains(QStringLiteral("silent"));
    printer.answersStatus = !fault.contains(QStringLiteral("mute"));
    printer.floodsNotifications = fault.startsWith(QStringLiteral("flood"));
    printer.sendsJunkHeaders = fault.startsWith(QStringLiteral("junk"));

    // The numbers of labels, 30, 20 and 8, appear in the expected sentences as "of 8" or "of 20".
    // For "net long" the size matters too: behind label 10, seven labels of 20 KB are 140 KB and
    // exceed 128 KiB, six are 120 KB and do not, so labels 1 to 3 count as out and label 4 is the
    // resume point.
    const auto rep = link == QStringLiteral("tcp") ? stripedRun(30) : link == QStringLiteral("net long") ? stripedRun(20) : numberedLabels12(8);
    const int labels = int(rep->pages.size());
    RunRequest r;
    r.report = rep.get();
    r.order = inOrder(labels);
    // The USB rows use this model too, yet their sentences name the PT-P700: the name in a message
    // comes from the transport, not from the model.
    r.model = modelNamed(QStringLiteral("PT-P750W"));
    r.waits = quick();
    QStringList pauses;
    int announced = 0;
    // A report carries either a pause or a label. Pauses leave the last label number alone, so
    // after a full run it equals the number of labels.
    r.progress = [&](const RunProgress& p) {
        if (!p.pause.isEmpty())
            pauses << p.pause;
        else
            announced = p.label;
    };
    QElapsedTimer clock;
    clock.start();
    RunOutcome out;
    if (link == QStringLiteral("tcp")) {
        TcpPrinter server(printer);
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        TcpTransport tcp(QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("PT-P750W"));
        QVERIFY2(tcp.open(2000, &error), qPrintable(error));
        // Longer than the 300 ms of the in-process links. The tcp rows do not compare the part of
        // the sentence where the time would stand, so this value can differ.
        r.waits.stallMs = 500;
        out = printRun(tcp, r);
        // The run can end while data is still on its way through the socket, so the count is
        // polled, and that has to happen while the server still exists.
        if (ok)
            QTRY_COMPARE(printer.printed(), labels);
    } else {
        SimTransport sim(printer, link == QStringLiteral("usb") ? QStringLiteral("the PT-P700 on USB") : kNet,
                         link == QStringLiteral("usb") ? SimTransport::Kind::Usb : SimTransport::Kind::Network);
        // The printer stops reading after 8192 bytes, but a send buffer of 1 MiB goes on accepting
        // data. The run therefore meets no stall and has to find out at the end that the job was
        // not taken whole.
        if (fault == QStringLiteral("lies")) {
            sim.sendBuffer = 1 << 20;
            sim.finishLies = true;
        }
        out = printRun(sim, r);
    }
    // Every wait is bounded, whatever the printer sends: the question by one wait for the
    // whole answer, however many blocks come that are not it.
    QVERIFY2(clock.elapsed() < 8000, qPrintable(QString::number(clock.elapsed())));
    // The wait for an answer is 300 ms. Were it started afresh by each block that is not the
    // answer, a flooding printer would push the time past this limit.
    if (message.contains(QStringLiteral("status request")))
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY2(out.ok == ok, qPrintable(out.message));
    if (message.endsWith(QStringLiteral("...")))
        QVERIFY2(out.message.startsWith(message.chopped(3)), qPrintable(out.message));
    else
        QCOMPARE(out.message, message);
    // resumeAt counts from 0 and is -1 when there is nothing to print again; adding 1 gives the
    // table's numbering. With the cover opening after label 2, resumeAt is 2 and the row says 3.
    QCOMPARE(out.resumeAt + 1, resume);
    QCOMPARE(!pauses.isEmpty(), paused);

    const ptstream::Stream s = ptstream::decode(printer.received());
    if (ok) {
        // Done means the printer has every label, whole, and the job's end.
        QVERIFY2(s.error.isEmpty(), qPrintable(s.error));
        QVERIFY(s.ended);
        QCOMPARE(int(s.pages.size()), labels);
        QCOMPARE(printer.printed(), labels);
        QCOMPARE(out.printed, labels);
        QCOMPARE(announced, labels);
        // The checks below are for failed runs. There resumeAt is an index and printed() a count,
        // so equal values are right: with 2 labels printed, indexes 0 and 1 are out and index 2 is
        // the first one missing.
        return;
    }
    // Never a label skipped: every label the printer did not print is at or after the resume point.
    if (out.resumeAt >= 0)
        QVERIFY2(out.resumeAt <= printer.printed(), qPrintable(QStringLiteral("resume at %1, printed %2").arg(out.resumeAt).arg(printer.printed())));
    // Never more counted than the printer printed, nor fewer allowed for.
    QVERIFY(out.printed <= printer.printed());
    // A sentence that says it cannot tell how many came out promises no upper limit, so none is
    // checked.
    if (!out.message.contains(QStringLiteral("cannot tell")))
        QVERIFY2(out.atMost >= printer.printed(), qPrintable(QStringLiteral("at most %1, printed %2").arg(out.atMost).arg(printer.printed())));
    // A failed run must not leave a stream that reads as a finished job, except where nothing was
    // printed at all.
    QVERIFY(!s.ended || out.nothingMoved);
}

void TestPtouchRun::cancelStopsAfterTheLabelBeingPrinted_data()
{
    QTest::addColumn<bool>("usb");
    QTest::addColumn<QString>("message");
    // The same cancel gives two sentences, because USB knows that 3 labels came out while the
    // network knows only that 3 were taken.
    QTest::newRow("usb") << true << "Printing was cancelled after label 3; 3 of 50 labels came out.";
    QTest::newRow("network") << false << "Printing was cancelled after label 3; the printer took 3 of 50 labels whole, so at most that many came out.";
}

// Cancelling takes effect between labels: the one under way is finished and no further one is
// sent, whatever the link.
void TestPtouchRun::cancelStopsAfterTheLabelBeingPrinted()
{
    QFETCH(bool, usb);
    QFETCH(QString, message);
    SimPrinter printer;
    SimTransport sim(printer, usb ? QStringLiteral("the PT-P700 on USB") : kNet, usb ? SimTransport::Kind::Usb : SimTransport::Kind::Network);
    const auto rep = numberedLabels12(50);
    // The request holds only a pointer to this flag, so it must outlive printRun. It is atomic
    // because a cancel may come from another thread, as it does behind the progress dialog.
    std::atomic<bool> cancel{false};
    RunRequest r;
    r.report = rep.get();
    r.order = inOrder(50);
    r.model = modelNamed(QStringLiteral("PT-P750W"));
    r.waits = quick();
    r.cancel = &cancel;
    r.progress = [&](const RunProgress& p) {
        if (p.label == 3)
            cancel = true;   // pressed while label 3 prints
    };
    const RunOutcome out = printRun(sim, r);
    QVERIFY(!out.ok);
    QVERIFY(out.cancelled);
    QCOMPARE(out.message, message);
    const ptstream::Stream s = ptstream::decode(printer.received());
    // A label cut off in the middle would show up here as a decoding error, even if the page count
    // were right.
    QVERIFY2(s.error.isEmpty(), qPrintable(s.error));
    QCOMPARE(int(s.pages.size()), 3);
    QCOMPARE(printer.printed(), 3);
}

// Stops a run that began in the middle, resumes it where the outcome says, and checks that label
// numbers stay those of the whole run and that the second job carries the right labels.
void TestPtouchRun::resumesAtTheNamedLabel()
{
    const auto rep = numberedLabels12(8);
    const Model* m = modelNamed(QStringLiteral("PT-P700"));
    QString error;
    // The reference: all 8 labels encoded as one job, from which the pages of labels 7 and 8 are
    // taken at the end.
    const Job whole = encodeJob(*rep, inOrder(8), *m, report::Mm(12), {}, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    SimPrinter printer;
    // Counts labels this printer prints, not label numbers: label 6 comes out and the cover opens
    // on label 7.
    printer.coverOpenAfter = 1;
    SimTransport sim(printer);
    RunRequest r;
    r.report = rep.get();
    r.order = inOrder(8);
    // An index from 0 into the order. Of 8 labels 5 are skipped, which makes the "of 3" in the
    // message below.
    r.first = 5;   // from label 6
    r.waits = quick();
    QStringList named;
    r.progress = [&](const RunProgress& p) { named << QStringLiteral("%1 %2").arg(p.label).arg(p.text); };
    const RunOutcome out = printRun(sim, r);
    QVERIFY(!out.ok);
    QCOMPARE(out.message, QStringLiteral("The PT-P700 on USB stopped: its cover is open; 1 of 3 labels came out."));
    QCOMPARE(out.resumeAt, 6);   // label 7 in the numbers of the whole run
    // Label 7 is announced although it never came out: progress names the label being printed, not
    // one that is done.
    QCOMPARE(named, (QStringList{QStringLiteral("6 P06"), QStringLiteral("7 P07")}));
    QCOMPARE(labelName(rep->pages[6]), QStringLiteral("P07"));

    // Closes the cover again. Printer and transport are the same as before, so received() and
    // printed() go on adding up over both runs.
    printer.coverOpenAfter = -1;
    r.first = out.resumeAt;
    named.clear();
    const RunOutcome rest = printRun(sim, r);
    QVERIFY2(rest.ok, qPrintable(rest.message));
    QCOMPARE(named, (QStringList{QStringLiteral("7 P07"), QStringLiteral("8 P08")}));
    // Label 6, label 7 dropped with the open cover, then labels 7 and 8 as a job of their own.
    const ptstream::Stream s = ptstream::decode(printer.received());
    QVERIFY2(s.error.isEmpty(), qPrintable(s.error));
    QCOMPARE(int(s.pages.size()), 4);
    // Page 2 is the first of the second job and page 3 its last, and their kinds must say so. Had
    // the resumed run merely carried on the old job, page 2 would not be marked as a start.
    QCOMPARE(s.pages[2].kind, 0);
    QCOMPARE(s.pages[3].kind, 2);
    QVERIFY(s.ended);
    // One less than the pages received, since label 7 was sent twice and printed once.
    QCOMPARE(printer.printed(), 3);
    // The start of the whole job followed by pages 6 and 7, which are labels 7 and 8, makes a
    // stream that can be decoded. Only the rows are compared, because the place of a page in its
    // job differs between the two.
    const ptstream::Stream w = ptstream::decode(whole.start + whole.pages[6] + whole.pages[7]);
    QCOMPARE(s.pages[2].rows, w.pages[0].rows);
    QCOMPARE(s.pages[3].rows, w.pages[1].rows);
}

// The command line numbers labels from 1, unlike RunRequest::first. Exit code 2 stands for a wrong
// argument and 1 for a run that failed.
void TestPtouchRun::commandLineResumes()
{
    SimPrinter printer;
    TcpPrinter server(printer);
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    const QString device = QStringLiteral("tcp:127.0.0.1:%1").arg(server.port());
    CliOptions o;
    o.input = "P01\nP02\nP03\nP04\nP05\n";
    const QStringList args{"--simple", "--tape", "12", "--device", device, "--model", "PT-P750W", "--quiet"};
    // Of five labels, 4 and 5 remain, so two pages are expected.
    CliRun run = runTagwright(args + QStringList{"--from", "4"}, o);
    QVERIFY2(run.exitCode == 0, qPrintable(run.errText()));
    QTRY_COMPARE(printer.printed(), 2);
    const ptstream::Stream s = ptstream::decode(printer.received());
    QCOMPARE(int(s.pages.size()), 2);

    run = runTagwright(args + QStringList{"--from", "6"}, o);
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.errText(), QStringLiteral("--from 6 is past the last of the 5 labels."));
    run = runTagwright(args + QStringList{"--from", "x"}, o);
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.errText(), QStringLiteral("--from must be the number of a label of the run, 1 for the first, not \"x\"."));

    // A printer that hangs up: the sentence names the command that prints the rest.
    SimPrinter stuck;
    stuck.unplugAfter = 3;
    TcpPrinter slow(stuck);
    QVERIFY2(slow.start(&error), qPrintable(error));
    QByteArray many;
    // 400 labels, so that the job is far from over when the printer hangs up after label 3.
    for (int i = 1; i <= 400; ++i)
        many += "Rack " + QByteArray::number(i) + " / Port " + QByteArray::number(i % 48) + "\n";
    o.input = many;
    run = runTagwright({"--simple", "--tape", "12", "--device", QStringLiteral("tcp:127.0.0.1:%1").arg(slow.port()), "--model", "PT-P750W"}, o);
    QCOMPARE(run.exitCode, 1);
    // From 1 and not from 4: the three labels taken may still have been in the printer's buffer.
    QVERIFY2(run.errText().endsWith(QStringLiteral("; to print the rest, run again with --from 1.")), qPrintable(run.errText()));
}

void TestPtouchRun::commandLineProgressOnATerminal_data()
{
    QTest::addColumn<bool>("quiet");
    QTest::newRow("shown") << false;
    QTest::newRow("--quiet") << true;
}

void TestPtouchRun::commandLineProgressOnATerminal()
{
    QFETCH(bool, quiet);
    SimPrinter printer;
    TcpPrinter server(printer);
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    QTemporaryDir dir;
    const QString list = dir.filePath(QStringLiteral("labels.txt"));
    QFile f(list);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("P1\nP2\nP3\n");
    f.close();
    // script(1) gives the program a terminal for its standard error, as a person's shell does.
    const QString command = QStringLiteral("'%1' --simple '%2' --tape 12 --device tcp:127.0.0.1:%3 --model PT-P750W%4")
                                .arg(QStringLiteral(TW_TAGWRIGHT_BINARY), list).arg(server.port())
                                .arg(quiet ? QStringLiteral(" --quiet") : QString());
    // The options of script matter: -e hands on the program's exit code, without which the check
    // of it below would prove nothing, and -c names the command. The record goes to /dev/null, as
    // the same text arrives on script's standard output.
    QProcess p;
    p.start(QStringLiteral("script"), {QStringLiteral("-qec"), command, QStringLiteral("/dev/null")});
    QVERIFY(p.waitForFinished(20000));
    QCOMPARE(p.exitCode(), 0);
    const QString screen = QString::fromUtf8(p.readAllStandardOutput());
    // Only the progress line depends on --quiet. The warning that the tape is not checked must
    // appear either way.
    QCOMPARE(screen.contains(QStringLiteral("Printing label 3 of 3 (P3), ")), !quiet);
    QVERIFY2(screen.contains(QStringLiteral("the tape is not checked")), qPrintable(screen));
    QTRY_COMPARE(printer.printed(), 3);
}

void TestPtouchRun::traceWritesEveryByte()
{
    QTemporaryDir dir;
    SimPrinter printer;
    const QString path = dir.filePath(QStringLiteral("trace.txt"));
    QString error;
    // The wrapper takes over the simulated transport and passes the job through while writing it
    // down. It returns null and fills the error when the file cannot be opened.
    auto link = TraceTransport::wrap(std::make_unique<SimTransport>(printer), path, &error);
    QVERIFY2(link, qPrintable(error));
    const auto rep = numberedLabels12(2);
    RunRequest r;
    r.report = rep.get();
    r.order = inOrder(2);
    r.waits = quick();
    const RunOutcome out = printRun(*link, r);
    QVERIFY2(out.ok, qPrintable(out.message));
    // Destroys the wrapper before the file is read, so that the trace is complete and closed.
    link.reset();
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QByteArray sent, lastHeader;
    int statusLines = 0;
    // A header line gives the direction, ">" for sent and "<" for received, and the indented hex
    // lines after it belong to that direction. Headers are tested first, so one that itself begins
    // with spaces is not taken for hex.
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.contains(" ms  > "))
            lastHeader = ">";
        else if (line.contains(" ms  < "))
            lastHeader = "<";
        else if (line.contains("status: reply"))
            ++statusLines;
        else if (line.startsWith("      ") && lastHeader == ">")
            sent += QByteArray::fromHex(line.trimmed());
    }
    // The trace holds the very bytes the printer got, and its decoded answer.
    QCOMPARE(sent, printer.received());
    QCOMPARE(statusLines, 1);
    // A folder that does not exist must give no transport at all, rather than one that prints
    // without its trace.
    QVERIFY(!TraceTransport::wrap(std::make_unique<SimTransport>(printer), dir.filePath(QStringLiteral("no/such/dir/t")), &error));
    QVERIFY2(error.startsWith(QStringLiteral("The trace file \"")), qPrintable(error));
}

void TestPtouchRun::traceGoesOnlyWhereItMay_data()
{
    QTest::addColumn<QString>("where");   // what the trace is named
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("sentence");   // on standard error
    QTest::newRow("the label list itself") << "list" << 2 << "\"labels.txt\" is the input itself";
    // Opening a pipe for writing normally blocks until someone reads it, so this row would hang if
    // the program simply opened the file.
    QTest::newRow("a pipe nobody reads") << "fifo" << 1 << "The trace file \"";
    QTest::newRow("a folder") << "folder" << 2 << "is a folder; name a file in it.";
    // Every write to /dev/full fails for lack of space. Losing the trace is only worth a warning:
    // the exit code stays 0 and the labels are printed.
    QTest::newRow("a full disk") << "/dev/full" << 0 << "Warning: The trace \"/dev/full\" stopped here";
    QTest::newRow("nowhere") << "/dev/null" << 0 << "";
}

void TestPtouchRun::traceGoesOnlyWhereItMay()
{
    QFETCH(QString, where);
    QFETCH(int, exitCode);
    QFETCH(QString, sentence);
    SimPrinter printer;
    TcpPrinter server(printer);
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    QTemporaryDir dir;
    const QByteArray labels = "P1\nP2\n";
    QFile list(dir.filePath(QStringLiteral("labels.txt")));
    QVERIFY(list.open(QIODevice::WriteOnly));
    list.write(labels);
    list.close();
    QString trace = where;
    if (where == QStringLiteral("list"))
        trace = QStringLiteral("labels.txt");
    else if (where == QStringLiteral("fifo")) {
        trace = dir.filePath(QStringLiteral("trace.fifo"));
        QCOMPARE(::mkfifo(QFile::encodeName(trace).constData(), 0600), 0);
    } else if (where == QStringLiteral("folder")) {
        trace = dir.path();
    }
    CliOptions o;
    // The program runs in this folder, so the bare name "labels.txt" means the list for both the
    // input and the trace.
    o.workDir = dir.path();
    QElapsedTimer clock;
    clock.start();
    const CliRun run = runTagwright({"--simple", "--tape", "12", "--device", QStringLiteral("tcp:127.0.0.1:%1").arg(server.port()),
                                     "--model", "PT-P750W", "--quiet", "--trace", trace, "labels.txt"}, o);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(clock.elapsed() < 15000, "a trace held the run");
    // An empty sentence demands the opposite: standard error must not mention a trace at all.
    QVERIFY2(sentence.isEmpty() ? !run.errText().contains(QStringLiteral("trace")) : run.errText().contains(sentence),
             qPrintable(run.errText()));
    // The list is never replaced by the trace.
    QVERIFY(list.open(QIODevice::ReadOnly));
    QCOMPARE(list.readAll(), labels);
    if (exitCode == 0)
        QTRY_COMPARE(printer.printed(), 2);
}

void TestPtouchRun::progressDialog()
{
    // 50 labels on a printer that cools down after label 4; Cancel pressed during the pause.
    SimPrinter printer;
    printer.coolAfter = 4;
    printer.coolingMs = 1500;
    const auto rep = numberedLabels12(50);
    QStringList seen;
    int ticks = 0;
    QTimer watch;
    watch.setInterval(10);
    // The timer fires in the event loop that runs while runWithProgress waits, and finds the
    // dialog among the top-level windows because the caller gets no pointer to it.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        ++ticks;   // the window's thread runs while the printer works
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* d = qobject_cast<printing::DirectRunDialog*>(w);
            if (!d || !d->isVisible())
                continue;
            if (seen.isEmpty() || seen.last() != d->labelLine())
                seen << d->labelLine();
            if (!d->pauseLine().isEmpty() && d->cancelButton()->isEnabled()) {
                // The tape line is read at the pause, with 4 labels done: 4 times 35.2 mm and two
                // margins of 2 mm is 156.8 mm, and the 156.9 expected below comes from the label
                // length before rounding.
                seen << d->pauseLine() << d->tapeLine();
                d->cancelButton()->click();
            }
        }
    });
    watch.start();
    // The job runs in a thread of its own and uses the printer and the labels by reference. The
    // counts are read only after this call has returned.
    const printing::PrintOutcome outcome = printing::runWithProgress(nullptr, [&](const DirectRunHooks& hooks) {
        SimTransport link(printer);   // made and used in the run's own thread
        RunRequest r;
        r.report = rep.get();
        r.order = inOrder(50);
        // The pause wait of 3000 ms is longer than the 1500 ms of cooling, so the run ends by the
        // cancel and not by a timeout.
        r.waits = quick();
        r.progress = hooks.progress;
        r.cancel = hooks.cancel;
        const RunOutcome run = printRun(link, r);
        printing::PrintOutcome o;
        o.ok = run.ok;
        o.error = run.message;
        return o;
    }, {});
    watch.stop();
    QVERIFY(!outcome.ok);
    // Label 5 was already under way when the printer paused, so it is finished before the cancel
    // takes effect.
    QCOMPARE(outcome.error, QStringLiteral("Printing was cancelled after label 5; 5 of 50 labels came out."));
    QCOMPARE(printer.printed(), 5);
    QVERIFY2(seen.contains(QStringLiteral("Printing label 5 of 50 (P05)")), qPrintable(seen.join(u'|')));
    QVERIFY2(seen.contains(QStringLiteral("The PT-P700 on USB is cooling down; printing goes on when it is done.")), qPrintable(seen.join(u'|')));
    // Labels 1 to 4 before it: 35.2 mm each and a 2 mm margin at each end.
    QVERIFY2(seen.contains(QStringLiteral("156.9 mm of tape used")), qPrintable(seen.join(u'|')));
    // At one tick per 10 ms the pause alone has room for about 150, so 20 leaves slack for a slow
    // machine, while a blocked window would give hardly any.
    QVERIFY(ticks > 20);
}

void TestPtouchRun::resumeQuestion()
{
    for (const bool yes : {true, false}) {
        QString shown;
        // Has to be queued before askResume, which blocks until it is answered; the dialog's own
        // event loop then runs this.
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* ask = qobject_cast<QInputDialog*>(w)) {
                    shown = ask->labelText();
                    // A number other than the 7 proposed, to show that the answer comes from the
                    // box.
                    ask->findChild<QSpinBox*>()->setValue(4);
                    if (yes)
                        ask->accept();
                    else
                        ask->reject();
                }
        });
        const auto from = printing::askResume(nullptr, QStringLiteral("The PT-P700 on USB stopped: its cover is open; 6 of 50 labels came out."),
                                              7, 50, QStringLiteral("P07"));
        QCOMPARE(shown, QStringLiteral("The PT-P700 on USB stopped: its cover is open; 6 of 50 labels came out.\n\nPrint again from label 7 (P07)?"));
        // Rejecting gives no value, although the box had been set to 4 by then.
        QCOMPARE(from, yes ? std::optional<int>(4) : std::nullopt);
    }
}

// Creates the QApplication that the dialog tests need before any test runs.
QTEST_MAIN(TestPtouchRun)
#include "test_ptouch_run.moc"
