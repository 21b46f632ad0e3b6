// A run laid out for one medium on a printer that has another: the print dialog warns by the
// medium's name, and the run waits, reading the printer's status again, until the cassette is
// changed (then it prints exactly its labels), the user cancels (nothing sent, nothing
// counted), or the printer stops answering. Simulated printers by USB (in process), over the
// network with SNMP, on a loopback TCP port, and behind the run's window.
#include "DirectRunDialog.h"
#include "Media.h"
#include "MessageRecorder.h"
#include "PrintDialog.h"
#include "PrintFixtures.h"
#include "PtouchRun.h"
#include "PtouchSnmp.h"
#include "PtouchStream.h"
#include "PtouchTcp.h"
#include "SimpleLabelPages.h"
#include "SimPrinter.h"
#include "SimTransport.h"
#include "SnmpAgent.h"
#include "TcpPrinter.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace printing::ptouch;

namespace {

// Short bounds keep a silent or stalled printer from slowing the tests: a status read gives up
// after 300 ms, a stall counts after 300 ms and a page after 400 ms. The feed speed of 1000 mm a
// second keeps the time reckoned for moving tape small.
Waits quick()
{
    Waits w;
    w.statusMs = 300;
    w.stallMs = 300;
    w.pageMs = 400;
    w.mmPerSecond = 1000;
    return w;
}

// Builds the raw status bytes a printer would answer with, so that one helper serves both the SNMP
// agent and the direct calls to parseStatus. The defaults describe a healthy printer, so block(24)
// is 24 mm tape with no error. The error rows also pass a type of 0x02, and width 0 stands for no
// cassette.
QByteArray block(int width, int media = 0x01, unsigned errors = 0, int type = 0x00)
{
    return SimPrinter::status(0x68, width, media, errors, type);   // a PT-P750W
}

// These texts are compared in full, so a change of wording in the wait has to be made here too.
// Several tests share them.
const QString kLoad24 = QStringLiteral("Load the 12 mm tape cassette; the printer has 24 mm tape.");
const QString kCoverOpen = QStringLiteral("Load the 12 mm tape cassette; the printer's cover is open.");

// The wait's clock: no time passes, each interval it is asked to wait is kept, and `then`
// runs after each (a cassette changed, Cancel pressed, a printer gone quiet).
struct Clock {
    // Milliseconds asked for, one entry per pause, so its size is the number of pauses and not of
    // status reads. A run that reads once before its first pause has one read more than it has
    // pauses.
    std::vector<int> waited;
    std::function<void(int n)> then;
    // The returned wait holds a pointer to this Clock, so the Clock has to outlive the run and
    // stay where it is. The interval is left at the wait's own default, which the tests then see
    // in `waited`.
    CassetteWait wait()
    {
        CassetteWait w;
        // The cancel flag handed in is ignored: this pause returns at once either way, so a cancel
        // set by `then` has to be noticed by the wait itself after the pause.
        w.pause = [this](int ms, const std::atomic<bool>*) {
            waited.push_back(ms);
            // Called after the push, so n counts from 1: n == 3 means the third pause has just
            // ended and the next status read is still to come.
            if (then)
                then(int(waited.size()));
        };
        return w;
    }
};

// Runs `r` on the simulated printer over USB, or ("net") on the network with its status asked
// of `agent` over SNMP, each question given `snmpMs`.
RunOutcome runOver(const QString& link, SimPrinter& printer, const SnmpAgent& agent, RunRequest& r, int snmpMs = 1000)
{
    if (link == QStringLiteral("net")) {
        // Copied into the closure together with snmpMs, so the status question depends on no local
        // of this function. The agent itself must go on running until the run has ended.
        const quint16 port = agent.port();
        r.sideStatus = [port, snmpMs] { return snmpStatus(QStringLiteral("127.0.0.1"), port, snmpMs); };
        SimTransport sim(printer, QStringLiteral("the PT-P750W at 10.0.0.9"), SimTransport::Kind::Network);
        return printRun(sim, r);
    }
    SimTransport sim(printer);
    return printRun(sim, r);
}

// The labels the printer got, against the same labels made for its 12 mm tape directly.
void checkPrintedExactly(const SimPrinter& printer, const report::PreparedReport& rep, int labels)
{
    const ptstream::Stream s = ptstream::decode(printer.received());
    QVERIFY2(s.error.isEmpty(), qPrintable(s.error));
    QVERIFY(s.ended);
    QCOMPARE(int(s.pages.size()), labels);
    QString error;
    // The reference job is made for 12 mm directly, with no printer and no wait involved, so a
    // difference in rows means that waiting changed what was printed.
    const Job job = encodeJob(rep, inOrder(labels), *modelNamed(QStringLiteral("PT-P750W")), report::Mm(12), {}, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The job's start and its pages are joined because the decoder reads one continuous stream, in
    // which the settings come before the raster data.
    QByteArray whole = job.start;
    for (const QByteArray& page : job.pages)
        whole += page;
    const ptstream::Stream made = ptstream::decode(whole);
    for (int i = 0; i < labels; ++i) {
        QCOMPARE(s.pages[std::size_t(i)].widthMm, 12);
        QCOMPARE(s.pages[std::size_t(i)].rows, made.pages[std::size_t(i)].rows);
    }
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data fills the
// table for the test of the same name, which then runs once per row; withoutAWaitTheRunIsRefused
// has no table and runs once.
class TestPtouchCassette : public QObject {
    Q_OBJECT

private slots:
    void waitsForTheCassetteThenPrints_data();
    void waitsForTheCassetteThenPrints();
    void linesWhileChanging_data();
    void linesWhileChanging();
    void cancelWhileWaiting_data();
    void cancelWhileWaiting();
    void printerGoesSilentWhileWaiting_data();
    void printerGoesSilentWhileWaiting();
    void withoutAWaitTheRunIsRefused();
    void runWindowShowsTheWait_data();
    void runWindowShowsTheWait();
    void printDialogNamesTheLoadedMedium_data();
    void printDialogNamesTheLoadedMedium();
};

void TestPtouchCassette::waitsForTheCassetteThenPrints_data()
{
    QTest::addColumn<QString>("link");   // usb, net (in process, SNMP on loopback), tcp (loopback, SNMP)
    QTest::addColumn<int>("width");      // loaded when the run starts (0: none, in the middle of a change)
    QTest::newRow("usb") << "usb" << 24;
    QTest::newRow("usb, no cassette at the start") << "usb" << 0;
    QTest::newRow("network, in process") << "net" << 24;
    QTest::newRow("tcp") << "tcp" << 24;
}

void TestPtouchCassette::waitsForTheCassetteThenPrints()
{
    QFETCH(QString, link);
    QFETCH(int, width);
    const auto rep = numberedLabels12(3);
    SimPrinter printer;
    // The same model code that block() writes and that r.model names, so both status paths
    // describe one printer.
    printer.modelCode = 0x68;
    // Asked once before the run and twice more with 24 mm tape, twice with the cover open, then 12 mm.
    printer.widthMm = width;
    printer.mediaType = width ? 0x01 : 0x00;
    printer.changeAfterRequests = 3;
    printer.changingRequests = 2;
    // One block is answered per question, in this order, matching the USB printer's script: three
    // with 24 mm, two with the cover open, then 12 mm. The USB rows ask the agent nothing, so its
    // first block need not agree with a width of 0.
    SnmpAgent agent({block(24), block(24), block(24), block(0, 0, CoverOpen, 0x02), block(0, 0, CoverOpen, 0x02), block(12)});
    Clock clock;
    RunRequest r;
    r.report = rep.get();
    r.order = inOrder(3);
    r.model = modelNamed(QStringLiteral("PT-P750W"));
    r.waits = quick();
    r.cassette = clock.wait();
    QStringList lines;
    int announced = 0;
    // A progress report carries either a waiting line or a label number. They are kept apart so
    // that `lines` holds the wait's texts alone and `announced` ends as the last label reported, 3
    // here.
    r.progress = [&](const RunProgress& p) {
        if (!p.waiting.isEmpty())
            lines << p.waiting;
        else
            announced = p.label;
    };
    const quint16 port = agent.port();
    // With sideStatus set, the status is asked over SNMP and not through the print connection,
    // which is why the two network links are checked by the agent's count of questions.
    if (link != QStringLiteral("usb"))
        r.sideStatus = [port] { return snmpStatus(QStringLiteral("127.0.0.1"), port, 1000); };
    RunOutcome out;
    if (link == QStringLiteral("tcp")) {
        printer.widthMm = 12;   // what the network printer really has is for SNMP to say
        printer.changeAfterRequests = -1;
        TcpPrinter server(printer);
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        TcpTransport tcp(QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("PT-P750W"));
        QVERIFY2(tcp.open(2000, &error), qPrintable(error));
        // A real socket gets a longer stall bound than the 300 ms of quick(), so ordinary loopback
        // delays are not taken for a stopped printer.
        r.waits.stallMs = 1000;
        out = printRun(tcp, r);
        // The run can return before the server has worked through all the bytes, so the count is
        // polled instead of read once.
        QTRY_COMPARE(printer.printed(), 3);
    } else if (link == QStringLiteral("net")) {
        printer.widthMm = 12;
        printer.changeAfterRequests = -1;
        SimTransport sim(printer, QStringLiteral("the PT-P750W at 10.0.0.9"), SimTransport::Kind::Network);
        out = printRun(sim, r);
    } else {
        SimTransport sim(printer);
        out = printRun(sim, r);
    }
    QVERIFY2(out.ok, qPrintable(out.message));
    // Six statuses give two lines: a line is reported when it changes, not at each read. The three
    // reads of 24 mm give one line, the two with the cover open another, and the final 12 mm gives
    // none.
    QCOMPARE(lines, (QStringList{width ? kLoad24 : QStringLiteral("Load the 12 mm tape cassette; there is no tape in the printer."), kCoverOpen}));
    // Read again at the interval until the printer had the run's tape, and no more.
    QCOMPARE(clock.waited, (std::vector<int>(5, 1000)));
    // Six reads go with the five pauses above: one before the first pause and one after each. A
    // seventh would mean that the status was read again after the right tape was seen.
    if (link == QStringLiteral("usb"))
        QCOMPARE(printer.statusRequests(), 6);
    else
        QCOMPARE(agent.questions.load(), 6);
    QCOMPARE(announced, 3);
    checkPrintedExactly(printer, *rep, 3);
    QCOMPARE(out.printed, 3);
}

void TestPtouchCassette::linesWhileChanging_data()
{
    QTest::addColumn<QList<QByteArray>>("statuses");   // the first, then one a read
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("loaded");                   // else the printer went silent after the last
    // Both error blocks have width 0, but the line follows the error: NoMedia speaks of missing
    // tape, CoverOpen of the cover. The last block adds no line, as it ends the wait.
    QTest::newRow("no cassette, the cover open, then 12 mm")
        << QList<QByteArray>{block(0, 0, NoMedia, 0x02), block(0, 0, CoverOpen, 0x02), block(12)}
        << QStringList{"Load the 12 mm tape cassette; there is no tape in the printer.", kCoverOpen} << true;
    // The right width is not enough while an error stands. The wait goes on, but the line no
    // longer asks for a cassette that is already in.
    QTest::newRow("the right tape with the cover still open")
        << QList<QByteArray>{block(24), block(12, 0x01, CoverOpen, 0x02), block(12)}
        << QStringList{kLoad24, "The 12 mm tape is loaded, but the printer's cover is open."} << true;
    // Width 12 with media 0xFF does not count as loaded, so the wait reads once more, gets no
    // answer and ends as lost.
    QTest::newRow("a cassette it calls incompatible")
        << QList<QByteArray>{block(24), block(12, 0xFF)}
        << QStringList{kLoad24, "Load the 12 mm tape cassette; the printer calls the tape incompatible."} << false;
    QTest::newRow("the right tape on an overheated head is waited out")
        << QList<QByteArray>{block(24), block(12, 0x01, Overheating, 0x02), block(12)}
        << QStringList{kLoad24, "The 12 mm tape is loaded, but the printer's print head is overheated; let it cool down."} << true;
    // The width field is 12 for the tube as well, so the media byte has to decide. Two equal tube
    // statuses give one line, and media 0x03 is accepted as 12 mm tape just as 0x01 is elsewhere.
    QTest::newRow("a tube in a 12 mm cassette is not 12 mm tape")
        << QList<QByteArray>{block(12, 0x11), block(12, 0x11), block(12, 0x03)}
        << QStringList{"Load the 12 mm tape cassette; the printer has 11.7 mm heat-shrink 2:1 tube."} << true;
    QTest::newRow("18 mm tape, then silence")
        << QList<QByteArray>{block(18)} << QStringList{"Load the 12 mm tape cassette; the printer has 18 mm tape."} << false;
}

void TestPtouchCassette::linesWhileChanging()
{
    QFETCH(QList<QByteArray>, statuses);
    QFETCH(QStringList, lines);
    QFETCH(bool, loaded);
    const auto first = parseStatus(statuses.front());
    QVERIFY(first);
    // A row is only meaningful if its first status is one the wait applies to; this also checks
    // the test that decides whether a run waits or not.
    QVERIFY(waitsForCassette(*first, report::Mm(12)));
    // Index 0 was already used as the first status, so reads start at 1.
    qsizetype next = 1;
    auto read = [&]() -> StatusRead {
        // Past the end of the list the printer is silent: no status, just an error text. That text
        // does not appear in the final message, which is built from the printer's name and the
        // medium.
        if (next >= statuses.size())
            return {std::nullopt, QStringLiteral("no answer")};
        return {parseStatus(statuses[next++]), {}};
    };
    Clock clock;
    QStringList shown;
    const CassetteOutcome out = waitForCassette(*first, report::Mm(12), read, clock.wait(), nullptr,
                                                [&](const QString& line) { shown << line; }, QStringLiteral("The PT-P700 on USB"));
    QCOMPARE(shown, lines);
    QCOMPARE(out.end, loaded ? CassetteEnd::Loaded : CassetteEnd::Lost);
    // The unanswered read is counted too. With three statuses and a loaded end there are 2 reads;
    // with the single 18 mm status the one failed read makes 1, the size of the list.
    QCOMPARE(out.reads, int(loaded ? statuses.size() - 1 : statuses.size()));
    if (loaded)
        QVERIFY(out.status && out.status->widthMm == 12);
    else
        QCOMPARE(out.message, QStringLiteral("The PT-P700 on USB stopped answering while waiting for the 12 mm tape cassette; nothing was printed."));
}

void TestPtouchCassette::cancelWhileWaiting_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("media");
    QTest::addColumn<QString>("line");
    QTest::newRow("usb, 24 mm tape") << "usb" << 24 << 0x01 << kLoad24;
    QTest::newRow("usb, a tube in a 12 mm cassette") << "usb" << 12 << 0x11
                                                     << "Load the 12 mm tape cassette; the printer has 11.7 mm heat-shrink 2:1 tube.";
    // No tube row is needed for the network here: the line depends on the status, and this row
    // shows that a cancel ends the wait when the status comes by SNMP.
    QTest::newRow("network, 24 mm tape") << "net" << 24 << 0x01 << kLoad24;
}

void TestPtouchCassette::cancelWhileWaiting()
{
    QFETCH(QString, link);
    QFETCH(int, width);
    QFETCH(int, media);
    QFETCH(QString, line);
    const auto rep = numberedLabels12(4);
    SimPrinter printer;
    printer.modelCode = 0x68;
    printer.widthMm = width;
    printer.mediaType = media;
    // A single block is repeated for every question, so the wrong medium stays in for as long as
    // the run asks.
    SnmpAgent agent(block(width, media));
    std::atomic<bool> cancel{false};
    Clock clock;
    // The flag is raised inside the fourth pause, so the cancel is set at a fixed point between
    // two status reads, with no thread or timer involved.
    clock.then = [&](int n) {
        if (n == 4)
            cancel = true;   // the wrong medium all along, until the user gives up
    };
    RunRequest r;
    r.report = rep.get();
    r.order = inOrder(4);
    r.model = modelNamed(QStringLiteral("PT-P750W"));
    r.waits = quick();
    r.cassette = clock.wait();
    r.cancel = &cancel;
    QStringList lines;
    // Labels are recorded in the same list as the waiting lines, so the comparison below with
    // exactly one line also proves that no label was ever announced.
    r.progress = [&](const RunProgress& p) { lines << (p.waiting.isEmpty() ? QStringLiteral("label %1").arg(p.label) : p.waiting); };
    const RunOutcome out = runOver(link, printer, agent, r);
    QVERIFY(!out.ok);
    QVERIFY(out.cancelled);
    // nothingMoved, zero for both counts and no place to resume at (-1) together say that the
    // whole order is still to be printed; a later run has nothing to skip.
    QVERIFY(out.nothingMoved);
    QCOMPARE(out.message, QStringLiteral("Printing was cancelled while waiting for the 12 mm tape cassette; nothing was printed."));
    QCOMPARE(lines, QStringList{line});
    QCOMPARE(out.printed, 0);
    QCOMPARE(out.atMost, 0);
    QCOMPARE(out.resumeAt, -1);
    QCOMPARE(printer.printed(), 0);
    // Questions only: no page, no raster line reached the printer.
    const ptstream::Stream s = ptstream::decode(printer.received());
    QVERIFY2(s.error.isEmpty(), qPrintable(s.error));
    QCOMPARE(int(s.pages.size()), 0);
    // Stricter than the page count: raster lines that never grew into a complete page would not
    // have to show up as a page, but their command byte would be found here.
    QVERIFY(!printer.received().contains('G'));
}

void TestPtouchCassette::printerGoesSilentWhileWaiting_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("message");
    QTest::newRow("usb") << "usb" << "The PT-P700 on USB stopped answering while waiting for the 12 mm tape cassette; nothing was printed.";
    QTest::newRow("network") << "net" << "The PT-P750W at 10.0.0.9 stopped answering while waiting for the 12 mm tape cassette; nothing was printed.";
}

void TestPtouchCassette::printerGoesSilentWhileWaiting()
{
    QFETCH(QString, link);
    QFETCH(QString, message);
    const auto rep = numberedLabels12(2);
    SimPrinter printer;
    printer.widthMm = 24;
    // Requests 1 to 3 are answered and the fourth is not. That gives three pauses, the same count
    // as on the network, where the agent is turned off in the third pause.
    printer.silentAfterRequests = 3;
    SnmpAgent agent(block(24));
    Clock clock;
    clock.then = [&](int n) {
        if (n == 3)
            agent.answers = false;
    };
    RunRequest r;
    r.report = rep.get();
    r.order = inOrder(2);
    r.model = modelNamed(QStringLiteral("PT-P750W"));
    r.waits = quick();
    r.cassette = clock.wait();
    QElapsedTimer elapsed;
    elapsed.start();
    // The last argument bounds each SNMP question at 300 ms, equal to statusMs in quick(), so both
    // links should give up after about the same time.
    const RunOutcome out = runOver(link, printer, agent, r, 300);
    QVERIFY(!out.ok);
    QVERIFY(!out.cancelled);
    // On USB the message says PT-P700 although r.model is the PT-P750W, so the name in it does not
    // come from the requested model.
    QCOMPARE(out.message, message);
    QCOMPARE(clock.waited.size(), std::size_t(3));
    // One read's bound after the last answer (0.3 s here), not a wait for ever.
    QVERIFY2(elapsed.elapsed() < 3000, qPrintable(QString::number(elapsed.elapsed())));
    QCOMPARE(printer.printed(), 0);
    QCOMPARE(int(ptstream::decode(printer.received()).pages.size()), 0);
}

void TestPtouchCassette::withoutAWaitTheRunIsRefused()
{
    // The command line's run: no one to change the cassette, so nothing waits and nothing prints.
    const auto rep = numberedLabels12(2);
    SimPrinter printer;
    printer.widthMm = 24;
    // From the second request on the printer would report a change of cassette. The single request
    // checked below shows that the run did not look again.
    printer.changeAfterRequests = 1;
    SimTransport sim(printer);
    RunRequest r;
    r.report = rep.get();
    r.order = inOrder(2);
    // r.cassette is left as constructed, with no wait set, and that makes the run refuse the wrong
    // tape at once. The message also differs from the waiting lines: it states the mismatch and
    // asks for nothing.
    r.waits = quick();
    const RunOutcome out = printRun(sim, r);
    QVERIFY(!out.ok);
    QCOMPARE(out.message, QStringLiteral("The PT-P700 on USB has 24 mm tape loaded, but these labels are for 12 mm tape; nothing was printed."));
    QCOMPARE(printer.statusRequests(), 1);
    QCOMPARE(printer.printed(), 0);
}

void TestPtouchCassette::runWindowShowsTheWait_data()
{
    QTest::addColumn<bool>("changed");   // the cassette is changed; else Cancel is pressed
    QTest::newRow("cassette changed") << true;
    QTest::newRow("cancelled") << false;
}

void TestPtouchCassette::runWindowShowsTheWait()
{
    QFETCH(bool, changed);
    SimPrinter printer;
    printer.widthMm = 24;
    if (changed) {
        // At 20 ms an interval the 24 mm line stands for about 8 x 20 = 160 ms and the cover line
        // for about 4 x 20 = 80 ms, long enough for a watcher that looks every 5 ms to see both.
        printer.changeAfterRequests = 8;
        printer.changingRequests = 4;
    }
    const auto rep = numberedLabels12(3);
    QStringList seen;
    QString stopping;
    // runWithProgress returns only when the run is over, so the window can be observed only from a
    // timer that fires while it handles events.
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* d = qobject_cast<printing::DirectRunDialog*>(w);
            if (!d || !d->isVisible())
                continue;
            // The wait line wins while there is one; otherwise the label line is taken. Repeats
            // are dropped, so `seen` is the sequence of texts and not one entry per tick.
            const QString line = d->waitLine().isEmpty() ? d->labelLine() : d->waitLine();
            if (seen.isEmpty() || seen.last() != line)
                seen << line;
            // Cancel is pressed only after at least four status reads, so the run is known to be
            // in its repeated wait, and only while the button is enabled.
            if (!changed && !d->waitLine().isEmpty() && d->cancelButton()->isEnabled() && printer.statusRequests() >= 4) {
                d->cancelButton()->click();
                // Read straight after the click, before the run can end and close the window,
                // since the button's changed text is visible only in between.
                stopping = d->cancelButton()->text();
            }
        }
    });
    watch.start();
    DirectRunHooks hooks;
    CassetteWait wait;
    wait.intervalMs = 20;   // a real clock, at a test's pace
    hooks.cassette = wait;
    // The progress and cancel hooks must be taken from h, which the window supplies; `hooks` out
    // here has only the cassette wait set. The captured report and printer outlive the call
    // because it returns the finished outcome.
    const printing::PrintOutcome outcome = printing::runWithProgress(nullptr, [&](const DirectRunHooks& h) {
        SimTransport link(printer);
        RunRequest r;
        r.report = rep.get();
        r.order = inOrder(3);
        r.waits = quick();
        r.progress = h.progress;
        r.cancel = h.cancel;
        r.cassette = h.cassette;
        const RunOutcome run = printRun(link, r);
        printing::PrintOutcome o;
        o.ok = run.ok;
        o.error = run.message;
        return o;
    }, hooks);
    watch.stop();
    // Checked with contains and not as an exact list, because real time decides which short-lived
    // texts the timer catches.
    QVERIFY2(seen.contains(kLoad24), qPrintable(seen.join(u'|')));
    if (changed) {
        QVERIFY2(outcome.ok, qPrintable(outcome.error));
        QVERIFY2(seen.contains(QStringLiteral("Load the 12 mm tape cassette; the printer's cover is open.")), qPrintable(seen.join(u'|')));
        QCOMPARE(printer.printed(), 3);
        QCOMPARE(int(ptstream::decode(printer.received()).pages.size()), 3);
    } else {
        QVERIFY(!outcome.ok);
        QCOMPARE(outcome.error, QStringLiteral("Printing was cancelled while waiting for the 12 mm tape cassette; nothing was printed."));
        QCOMPARE(stopping, QStringLiteral("Stopping…"));
        QCOMPARE(printer.printed(), 0);
        QCOMPARE(int(ptstream::decode(printer.received()).pages.size()), 0);
        // A label line in the window would mean that printing had begun before the cancel took
        // effect.
        QVERIFY2(!seen.join(u'|').contains(QStringLiteral("Printing label")), qPrintable(seen.join(u'|')));
    }
}

void TestPtouchCassette::printDialogNamesTheLoadedMedium_data()
{
    QTest::addColumn<QString>("medium");   // as the command line names it
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("warning");
    QTest::newRow("24 mm tape") << "24" << "24 mm tape" << "The printer has 24 mm tape loaded; these labels are laid out for 12 mm tape.";
    QTest::newRow("a tube") << "hse-5.8" << "5.8 mm heat-shrink 2:1 tube"
                            << "The printer has 5.8 mm heat-shrink 2:1 tube loaded; these labels are laid out for 12 mm tape.";
    // An empty warning marks the matching medium; the test uses it to choose the path where no
    // question is asked.
    QTest::newRow("the run's own") << "12" << "12 mm tape" << "";
}

void TestPtouchCassette::printDialogNamesTheLoadedMedium()
{
    QFETCH(QString, medium);
    QFETCH(QString, shown);
    QFETCH(QString, warning);
    const report::Medium* loaded = report::mediumNamed(medium);
    // The medium is dereferenced below, so an unknown name has to stop the row here.
    QVERIFY2(loaded, qPrintable(medium));
    printing::PrinterInfo p;
    p.name = QStringLiteral("PT-P700 (USB A1)");
    p.directDevice = QStringLiteral("usb:A1");
    p.tapePrinter = true;
    p.sizePerPageInOneJob = true;
    // Width and medium are both filled in from the same entry, so they cannot disagree. A tube
    // needs the medium, since the warning names its kind and not just its width.
    p.loadedWidth = loaded->width;
    p.loadedMedium = loaded;
    p.description = QStringLiteral("by USB");
    // The printer is captured by value in both functions, which gives the dialog the same single
    // printer whatever name it asks for.
    printing::PrinterSource source{[p](QString*) { return QStringList{p.name}; },
                                   [p](const QString&, QString*) { return std::optional<printing::PrinterInfo>(p); }};
    // Created before any click, since the answers given by answerNext stand in for a user at the
    // confirmation box.
    MessageRecorder messages;
    const auto rep = numberedLabels12(2);
    printing::PrintDialog dialog(rep.get(), source);
    // Needed for the visibility checks: a child widget does not report itself visible while its
    // window is hidden.
    dialog.show();
    auto* media = dialog.findChild<QLabel*>(QStringLiteral("lbl_Media"));
    QVERIFY2(media, "Label doesn't exist: lbl_Media");
    auto* warnings = dialog.findChild<QLabel*>(QStringLiteral("lbl_Warnings"));
    QVERIFY2(warnings, "Label doesn't exist: lbl_Warnings");
    auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttons"));
    QVERIFY2(buttons, "Button box doesn't exist: buttons");
    QCOMPARE(media->text(), shown + QStringLiteral(" (by USB)"));
    QCOMPARE(warnings->isVisible(), !warning.isEmpty());
    // With the right medium loaded, Ok accepts the dialog at once and no message appears.
    if (warning.isEmpty()) {
        buttons->button(QDialogButtonBox::Ok)->click();
        QCOMPARE(messages.entries().size(), 0);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        return;
    }
    QCOMPARE(warnings->text(), warning);
    // No: the dialog stays, nothing is printed; Yes: the run goes, and waits for the cassette.
    messages.answerNext(false);
    buttons->button(QDialogButtonBox::Ok)->click();
    QVERIFY(dialog.isVisible());
    QCOMPARE(messages.entries().size(), 1);
    QCOMPARE(messages.entries().front().caption, QStringLiteral("Confirm"));
    // The question repeats the warning on the label word for word and then names the cassette the
    // run will wait for.
    QCOMPARE(messages.last(), warning + QStringLiteral(" Print once the 12 mm tape cassette is loaded?"));
    // The same dialog is used again after the refusal, which shows that answering No leaves it
    // fully usable.
    messages.answerNext(true);
    buttons->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

// The tests open real windows, so the main function made here must create a QApplication, which it
// does when Qt Widgets is in use.
QTEST_MAIN(TestPtouchCassette)
#include "test_ptouch_cassette.moc"
