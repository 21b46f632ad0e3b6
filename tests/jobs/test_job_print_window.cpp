// A job of 9 mm labels, 12 mm labels and a sheet of blocks printed from the main window as a
// technician prints it: each medium's preview in turn, printed through the print dialog on a
// network P-touch (raw TCP, its status over SNMP) that holds 9 mm tape, the 12 mm labels
// waiting in the run's window until the cassette is changed, the sheets on a PDF queue of a
// private CUPS scheduler; and Cancel while the run waits for its cassette.
#include "CupsServer.h"
#include "DialogDriver.h"
#include "DirectRunDialog.h"
#include "JobPane.h"
#include "JobRuns.h"
#include "NetworkPrinters.h"
#include "PreviewDialog.h"
#include "PrintDialog.h"
#include "PtouchModels.h"
#include "PtouchRaster.h"
#include "PtouchStream.h"
#include "SimPrinter.h"
#include "SnmpAgent.h"
#include "TcpPrinter.h"
#include "uMain.h"

#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QString kPdfQueue = QStringLiteral("TW_JOB_SHEETS");
const QString kModel = QStringLiteral("PT-P750W");
constexpr int kModelCode = 0x68;
// The port a network P-touch answers SNMP on; the program asks it there and nowhere else.
constexpr quint16 kSnmp = 161;

QByteArray tapeStatus(int widthMm)
{
    return SimPrinter::status(kModelCode, widthMm, 0x01, 0, 0x00);
}

bool writeProc(const char* path, const QByteArray& text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    ::close(fd);
    return ok;
}

// A loopback network of the test's own, so that the SNMP port is the test's alone whatever
// else runs on the machine. Runs before any thread starts (a new user namespace needs a
// process of one thread); empty, or why there is none.
QString enterOwnNetwork()
{
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (::unshare(CLONE_NEWNET | (uid == 0 ? 0 : CLONE_NEWUSER)) != 0)
        return QStringLiteral("unshare: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    // Itself inside as outside; the new namespace's capabilities stay with this process only.
    if (uid != 0
        && (!writeProc("/proc/self/setgroups", "deny")
            || !writeProc("/proc/self/uid_map", QByteArray::number(uid) + ' ' + QByteArray::number(uid) + " 1")
            || !writeProc("/proc/self/gid_map", QByteArray::number(gid) + ' ' + QByteArray::number(gid) + " 1")))
        return QStringLiteral("the user namespace's id map cannot be written");
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq ifr{};
    std::strncpy(ifr.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = fd >= 0 && ::ioctl(fd, SIOCGIFFLAGS, &ifr) == 0;
    if (up) {
        ifr.ifr_flags = short(ifr.ifr_flags | IFF_UP);
        up = ::ioctl(fd, SIOCSIFFLAGS, &ifr) == 0;
    }
    if (fd >= 0)
        ::close(fd);
    return up ? QString() : QStringLiteral("the loopback interface cannot be brought up");
}

QString& ownNetworkProblem()
{
    static QString why;
    return why;
}

// The site's job: 12 mm strips, a sheet of blocks and 9 mm labels, in the order they were made.
jobs::TJob threeMediaJob()
{
    TRec_SimpleLabels twelve;
    twelve.Lines = {QStringLiteral("R2-01"), QStringLiteral("R2-02")};
    twelve.PrintEnds = 1;
    TRec_E1sGeneral sheet;
    sheet.SysName = QStringLiteral("SDH1");
    sheet.SysPos = QStringLiteral("R3");
    sheet.TotalPorts = 16;
    TRec_SimpleLabels nine;
    nine.Lines = {QStringLiteral("R1-01"), QStringLiteral("R1-02"), QStringLiteral("R1-03")};
    nine.PrintEnds = 0;
    return jobs::TJob{{jobs::makeRun(twelve), jobs::makeRun(sheet), jobs::makeRun(nine)}};
}

QStringList pageFacts(const report::PreparedPages& pages)
{
    QStringList out;
    for (const report::PreparedPage& page : pages) {
        QStringList texts;
        for (const auto& b : page.boxes)
            texts << b.box.Text;
        out << QStringLiteral("%1x%2 %3").arg(page.paperWidth.value()).arg(page.paperHeight.value()).arg(texts.join(u'|'));
    }
    return out;
}

// The user at the screen: works each modal window as it comes up. A preview runs its step
// (the steps in turn) and is closed; the print dialog gets `printer` chosen and OK; the run's
// window is watched, and `onWait` is told while it waits for a cassette. Everything left
// open after the time allowed is closed, so a fault cannot hang the test.
struct User {
    std::vector<std::function<void(PreviewDialog*)>> steps;
    QString printer;
    std::function<void(printing::DirectRunDialog*)> onWait;

    std::vector<std::shared_ptr<const report::PreparedReport>> previews;
    QStringList media;      // the print dialog's loaded medium, each time
    QStringList warnings;   // and its warnings
    QStringList waitLines;
    QStringList done;       // the preview's line of what the print did, after each print
    bool late = false;

    QTimer timer;
    QElapsedTimer clock;

    User()
    {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] { tick(); });
        clock.start();
        timer.start();
    }

    // The preview's Print, then what the preview says it did.
    void print(PreviewDialog* preview, const QString& on)
    {
        printer = on;
        control<QAction>(preview, "act_Print")->trigger();
        done << control<QLabel>(preview, "lbl_Done")->text();
    }

    void tick()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (clock.elapsed() > 30000) {
            late = true;
            if (auto* d = qobject_cast<QDialog*>(modal))
                d->reject();
            return;
        }
        if (modal->property("tw_seen").toBool() && !qobject_cast<printing::DirectRunDialog*>(modal))
            return;
        modal->setProperty("tw_seen", true);
        if (auto* preview = qobject_cast<PreviewDialog*>(modal)) {
            previews.push_back(preview->shownReport());
            const std::size_t n = previews.size() - 1;
            // Off this tick: printing opens windows of its own, which the ticks work.
            QTimer::singleShot(0, preview, [this, preview, n] {
                if (n < steps.size())
                    steps[n](preview);
                preview->reject();
            });
        } else if (auto* dialog = qobject_cast<printing::PrintDialog*>(modal)) {
            auto* printers = control<QComboBox>(dialog, "cb_Printer");
            printers->setCurrentText(printer);
            if (printers->currentText() != printer) {
                media << QStringLiteral("no printer %1 among %2").arg(printer).arg(printers->count());
                dialog->reject();
                return;
            }
            media << control<QLabel>(dialog, "lbl_Media")->text();
            warnings << dialog->warnings().join(u'\n');
            control<QDialogButtonBox>(dialog, "buttons")->button(QDialogButtonBox::Ok)->click();
        } else if (auto* run = qobject_cast<printing::DirectRunDialog*>(modal)) {
            const QString line = run->waitLine();
            if (line.isEmpty())
                return;
            if (waitLines.isEmpty() || waitLines.last() != line)
                waitLines << line;
            if (onWait)
                onWait(run);
        }
    }
};

// The labels the printer was sent, page by page: their tape and their dots.
struct Printed {
    int widthMm;
    std::vector<QByteArray> rows;
    friend bool operator==(const Printed&, const Printed&) = default;
};

std::vector<Printed> printedPages(const QByteArray& received, QString* error)
{
    const ptstream::Stream s = ptstream::decode(received);
    *error = s.error;
    std::vector<Printed> out;
    for (const ptstream::Page& page : s.pages)
        out.push_back({page.widthMm, page.rows});
    return out;
}

// The same labels as this program lays them out for the printer's tape, made directly.
std::vector<Printed> expectedPages(const jobs::TJob& job, int run, int widthMm)
{
    const auto rep = jobs::prepareRuns(job, {run});
    std::vector<int> order;
    for (int i = 0; i < int(rep->pages.size()); ++i)
        order.push_back(i);
    QString error;
    const printing::ptouch::Job made =
        printing::ptouch::encodeJob(*rep, order, *printing::ptouch::modelNamed(kModel), report::Mm(widthMm), {}, &error);
    QByteArray whole = made.start;
    for (const QByteArray& page : made.pages)
        whole += page;
    QString why;
    std::vector<Printed> out = printedPages(whole, &why);
    if (!error.isEmpty() || !why.isEmpty())
        qFatal("the expected labels cannot be made: %s%s", qPrintable(error), qPrintable(why));
    return out;
}

} // namespace

class TestJobPrintWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase() { FServer.stop(); }
    void printedMediumByMedium();
    void cancelledWhileWaitingForTheCassette_data();
    void cancelledWhileWaitingForTheCassette();

private:
    // The window with the job opened from its file, as after File > Open.
    std::unique_ptr<TMain> openedWindow();

    CupsServer FServer;
    QTemporaryDir FDir;
    QString FJobPath;
    jobs::TJob FJob;
    std::unique_ptr<SimPrinter> FPrinter;
    std::unique_ptr<TcpPrinter> FTcp;
    std::unique_ptr<SnmpAgent> FSnmp;
    QString FTape;   // the network printer as the print dialog lists it
};

void TestJobPrintWindow::initTestCase()
{
    // Without a network of its own the test takes the machine's SNMP port, where it can.
    if (!ownNetworkProblem().isEmpty()) {
        SnmpAgent probe(tapeStatus(9), true, kSnmp);
        if (probe.port() != kSnmp)
            QSKIP(qPrintable("the SNMP port 161 of 127.0.0.1 cannot be had: no network of the test's own (" + ownNetworkProblem()
                             + ") and the machine's port is taken or privileged"));
    }
    QVERIFY(FDir.isValid());
    FJob = threeMediaJob();
    FJobPath = FDir.filePath(QStringLiteral("site.tgj"));
    QCOMPARE(jobs::saveJob(FJob, FJobPath), QString());
    QVERIFY2(QFile::exists("/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd"),
             "the generic PDF printer driver is missing (Debian package cups-filters)");
    QVERIFY2(!QStandardPaths::findExecutable("pdfinfo").isEmpty(), "pdfinfo is missing (Debian package poppler-utils)");
    QString why;
    QVERIFY2(FServer.start(&why), qPrintable("no private CUPS scheduler: " + why));
    QVERIFY2(FServer.addQueue(kPdfQueue, "lsb/usr/cupsfilters/Generic-PDF_Printer-PDF.ppd",
                              {"printer-error-policy=abort-job", "PageSize=A4"}, &why),
             qPrintable(why));
}

// A fresh printer with 9 mm tape on the network, added to the program's list by its address.
void TestJobPrintWindow::init()
{
    QFile::remove(TMain::recoveryPath());
    FPrinter = std::make_unique<SimPrinter>();
    FPrinter->modelCode = kModelCode;
    FPrinter->widthMm = 9;
    FTcp = std::make_unique<TcpPrinter>(*FPrinter);
    QString error;
    QVERIFY2(FTcp->start(&error), qPrintable(error));
    FSnmp = std::make_unique<SnmpAgent>(tapeStatus(9), true, kSnmp);
    QVERIFY2(FSnmp->port() == kSnmp, "the SNMP port 161 of 127.0.0.1 is taken");
    printing::ptouch::forgetNetworkPrinters();
    const auto added = printing::ptouch::addNetworkPrinter(QStringLiteral("tcp:127.0.0.1:%1").arg(FTcp->port()), kModel, &error);
    QVERIFY2(added, qPrintable(error));
    FTape = *added;
}

void TestJobPrintWindow::cleanup()
{
    FSnmp.reset();
    FTcp.reset();
    FPrinter.reset();
    printing::ptouch::forgetNetworkPrinters();
    QFile::remove(TMain::recoveryPath());
}

std::unique_ptr<TMain> TestJobPrintWindow::openedWindow()
{
    auto w = std::make_unique<TMain>();
    w->show();
    if (const QString why = w->openJobFile(FJobPath); !why.isEmpty())
        qFatal("the job does not open: %s", qPrintable(why));
    return w;
}

// The whole job: the 9 mm labels printed on the 9 mm tape; the 12 mm cassette asked for, its
// preview printed, the run waiting until the cassette is changed; the sheets refused by the
// tape printer in one sentence and printed on the PDF queue. The printer holds exactly the
// 9 mm labels, then the 12 mm ones, each on its tape.
void TestJobPrintWindow::printedMediumByMedium()
{
    MessageRecorder messages;   // Yes to every question
    auto w = openedWindow();
    User user;
    int waitFrom = -1;   // the SNMP questions when the wait was first seen
    bool changed = false;
    QByteArray atChange;   // what the printer had when the cassette went in
    user.onWait = [&](printing::DirectRunDialog*) {
        if (changed)
            return;
        if (waitFrom < 0)
            waitFrom = FSnmp->questions;
        else if (FSnmp->questions >= waitFrom + 2) {   // read twice more, then the cassette is in
            atChange = FPrinter->received();
            FSnmp->load(tapeStatus(12));
            FPrinter->loadCassette(12, 0x01);
            changed = true;
        }
    };
    // What the printer had taken after each tape's print. A run over TCP is done when the
    // printer's system has acknowledged every byte, which the simulated printer reads a
    // moment later.
    const auto takenLabels = [&](int labels) {
        if (!QTest::qWaitFor([&] { return FPrinter->printed() >= labels; }, 5000))
            qWarning("the printer read %d of %d labels", FPrinter->printed(), labels);
        return FPrinter->received();
    };
    QByteArray afterNine, afterTapes;
    std::vector<qsizetype> askedBefore;   // messages before each preview opened
    user.steps = {
        [&](PreviewDialog* p) {
            askedBefore.push_back(messages.entries().size());
            user.print(p, FTape);
            afterNine = takenLabels(3);
        },
        [&](PreviewDialog* p) {
            askedBefore.push_back(messages.entries().size());
            user.print(p, FTape);
            afterTapes = takenLabels(3 + 2);
        },
        [&](PreviewDialog* p) {
            askedBefore.push_back(messages.entries().size());
            user.print(p, FTape);   // the wrong printer first
            user.print(p, kPdfQueue);
        },
    };
    const int before = FServer.lastJob();
    click(w->jobPane(), "btn_PrintJob");
    QVERIFY(!user.late);

    // Each medium's preview, in turn, with the pages of its runs alone.
    QCOMPARE(int(user.previews.size()), 3);
    const std::vector<std::vector<int>> groups{{2}, {0}, {1}};
    for (std::size_t g = 0; g < groups.size(); ++g)
        QCOMPARE(pageFacts(user.previews[g]->pages), pageFacts(jobs::prepareRuns(FJob, groups[g])->pages));

    // What the user was shown, asked and told, in order.
    const QString media = QStringLiteral("%1 mm tape (%2, %1 mm laminated tape, black on white, on the network)");
    QCOMPARE(user.media, (QStringList{media.arg(9).arg(kModel), media.arg(9).arg(kModel), media.arg(12).arg(kModel),
                                      QStringLiteral("A4 (Generic PDF Printer)")}));
    const QString wrongTape = QStringLiteral("The printer has 9 mm tape loaded; these labels are laid out for 12 mm tape.");
    const QString sheetsOnTape = QStringLiteral("The printer \"%1\" has 12 mm tape loaded, but these pages are sheets.").arg(FTape);
    QCOMPARE(user.warnings, (QStringList{QString(), wrongTape, sheetsOnTape, QString()}));
    QCOMPARE(messages.texts(), (QStringList{
        QStringLiteral("Load the 12 mm tape cassette for run(s) 1, then choose Yes to print them; No stops here."),
        wrongTape + QStringLiteral(" Print once the 12 mm tape cassette is loaded?"),
        QStringLiteral("Put A4 sheets in the printer for run(s) 2, then choose Yes to print them; No stops here."),
        sheetsOnTape + QStringLiteral(" Print anyway?"),
        QStringLiteral("Only tape labels of one width can be printed on the %1.").arg(FTape),
    }));
    // Each medium asked for once the last one's preview was closed.
    QCOMPARE(askedBefore, (std::vector<qsizetype>{0, 1, 3}));
    QCOMPARE(user.waitLines, QStringList{QStringLiteral("Load the 12 mm tape cassette; the printer has 9 mm tape.")});
    QVERIFY(changed);
    const QString sent = QStringLiteral("Sent to the printer \"%1\".");
    QCOMPARE(user.done, (QStringList{sent.arg(FTape), sent.arg(FTape), QString(), sent.arg(kPdfQueue)}));

    // The printer: a job of the 9 mm labels, then one of the 12 mm ones, each as made for its
    // tape; the sheets sent nothing to it.
    QCOMPARE(FPrinter->received(), afterTapes);
    QVERIFY(afterTapes.startsWith(afterNine));
    // Nothing of the 12 mm labels went out while the printer had 9 mm tape.
    QVERIFY(atChange.startsWith(afterNine));
    QVERIFY(!atChange.mid(afterNine.size()).contains('G'));
    const std::vector<Printed> expected9 = expectedPages(FJob, 2, 9);
    const std::vector<Printed> expected12 = expectedPages(FJob, 0, 12);
    for (const auto& [job, expected] : {std::pair{afterNine, expected9}, std::pair{afterTapes.mid(afterNine.size()), expected12}}) {
        QString error;
        const std::vector<Printed> printed = printedPages(job, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(printed.size(), expected.size());
        for (std::size_t i = 0; i < printed.size(); ++i) {
            QCOMPARE(printed[i].widthMm, expected[i].widthMm);
            QVERIFY2(printed[i] == expected[i], qPrintable(QStringLiteral("%1 mm label %2").arg(expected[i].widthMm).arg(i + 1)));
        }
    }
    QCOMPARE(FPrinter->printed(), int(expected9.size() + expected12.size()));
    QString error;

    // The sheets: one job on the queue, A4 pages with the blocks' texts.
    const std::vector<int> jobsDone = FServer.jobsAfter(kPdfQueue, before);
    QCOMPARE(jobsDone.size(), std::size_t(1));
    QVERIFY2(FServer.waitForJob(kPdfQueue, jobsDone.front(), &error), qPrintable(error));
    QFile out(FServer.outputFile(kPdfQueue));
    QVERIFY(out.open(QIODevice::ReadOnly));
    const QByteArray raw = out.readAll();
    // The generic PDF driver wraps the document in PJL; the PDF lies within.
    const qsizetype from = raw.indexOf("%PDF-");
    const qsizetype to = raw.lastIndexOf("%%EOF");
    QVERIFY2(from >= 0 && to > from, qPrintable(QString::number(raw.size()) + " bytes, no PDF\n" + FServer.errorLog()));
    const QString pdf = FDir.filePath(QStringLiteral("sheets.pdf"));
    {
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(raw.mid(from, to + 5 - from));
    }
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {QStringLiteral("-l"), QStringLiteral("100"), pdf});
    QVERIFY(info.waitForFinished(10000));
    const QString facts = QString::fromUtf8(info.readAll());
    const int sheets = int(user.previews[2]->pages.size());
    QVERIFY2(facts.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\b").arg(sheets))), qPrintable(facts));
    QCOMPARE(int(facts.count(QRegularExpression(QStringLiteral("Page\\s+\\d+ size:\\s+595(\\.\\d+)? x 84[12](\\.\\d+)? pts")))), sheets);
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    QVERIFY(text.waitForFinished(10000));
    const QString words = QString::fromUtf8(text.readAll());
    QVERIFY2(words.contains(QStringLiteral("SDH1")), qPrintable(words));
    w->Job.dropRecovery();
}

void TestJobPrintWindow::cancelledWhileWaitingForTheCassette_data()
{
    QTest::addColumn<bool>("goOn");   // the answer to the sheets' question after the Cancel
    QTest::newRow("then the sheets") << true;
    QTest::newRow("then stop") << false;
}

// Cancel while the 12 mm labels wait for their cassette: nothing of them reaches the
// printer, the preview does not call them sent, and the window asks about the sheets, going
// on to them only on Yes.
void TestJobPrintWindow::cancelledWhileWaitingForTheCassette()
{
    QFETCH(bool, goOn);
    MessageRecorder messages;
    messages.answerNext(true);   // the 12 mm cassette's question
    messages.answerNext(true);   // the print dialog's: print once it is loaded
    messages.answerNext(goOn);   // the sheets' question
    auto w = openedWindow();
    User user;
    bool cancelled = false;
    user.onWait = [&](printing::DirectRunDialog* run) {
        if (!cancelled && run->cancelButton()->isEnabled()) {
            run->cancelButton()->click();
            cancelled = true;
        }
    };
    user.steps = {
        [&](PreviewDialog* p) { user.print(p, FTape); },
        [&](PreviewDialog* p) { user.print(p, FTape); },
        [](PreviewDialog*) {},   // the sheets' preview looked at and closed
    };
    click(w->jobPane(), "btn_PrintJob");
    QVERIFY(!user.late);
    QVERIFY(cancelled);
    QCOMPARE(int(user.previews.size()), goOn ? 3 : 2);
    QCOMPARE(user.waitLines, QStringList{QStringLiteral("Load the 12 mm tape cassette; the printer has 9 mm tape.")});
    const QString cancelLine = QStringLiteral("Printing was cancelled while waiting for the 12 mm tape cassette; nothing was printed.");
    QCOMPARE(messages.texts(),
             (QStringList{QStringLiteral("Load the 12 mm tape cassette for run(s) 1, then choose Yes to print them; No stops here."),
                          QStringLiteral("The printer has 9 mm tape loaded; these labels are laid out for 12 mm tape. "
                                         "Print once the 12 mm tape cassette is loaded?"),
                          QStringLiteral("Printing was cancelled while waiting for the 12 mm tape cassette; nothing was printed."),
                          QStringLiteral("Put A4 sheets in the printer for run(s) 2, then choose Yes to print them; No stops here.")}));
    QCOMPARE(messages.entries()[2].kind, Messages::Kind::Error);
    QCOMPARE(user.done, (QStringList{QStringLiteral("Sent to the printer \"%1\".").arg(FTape), QString()}));

    // The 9 mm labels alone came out.
    QTRY_COMPARE(FPrinter->printed(), 3);
    QString error;
    const std::vector<Printed> printed = printedPages(FPrinter->received(), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(printed == expectedPages(FJob, 2, 9));
    QCOMPARE(FPrinter->printed(), int(printed.size()));
    w->Job.dropRecovery();
}

int main(int argc, char** argv)
{
    ownNetworkProblem() = enterOwnNetwork();
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestJobPrintWindow test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_job_print_window.moc"
