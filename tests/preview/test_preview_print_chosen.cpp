// Printing chosen labels from the preview on a private CUPS scheduler: pages chosen in the
// page list by mouse and keyboard reach the print system, and only they; nothing chosen prints
// the whole run; a choice of two tape widths is refused as the whole run of them is.
#include "CupsServer.h"
#include "DriverChoices.h"
#include "LabelLayout.h"
#include "MessageRecorder.h"
#include "PageView.h"
#include "PreviewDialog.h"
#include "PrintDialog.h"
#include "ReportModel.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <functional>
#include <memory>

namespace {

const QString kQueue = QStringLiteral("TW_PS");   // a PostScript printer: every page keeps its size

// Texts of three lengths in turn, so that the labels differ in size as well as in text.
QString portText(int i)
{
    // Numbers are padded to three digits, and i % 3 picks zero, one or two trailing X: label 50
    // reads "PORT 050XX", 51 reads "PORT 051" and 52 "PORT 052X".
    return QStringLiteral("PORT %1%2").arg(i, 3, 10, QLatin1Char('0')).arg(QString(i % 3, QLatin1Char('X')));
}

// Label number i ends up at pages[i - 1] of the prepared report; the comparison after printing
// relies on that order.
std::shared_ptr<const report::PreparedReport> portRun(int labels)
{
    report::Report rep;
    for (int i = 1; i <= labels; ++i)
        LabelLayout::AddTape9mmPage(rep, portText(i), 12);
    return rep.Prepare();
}

// One page as it came out of the queue: mm is width by height in millimetres, text has its runs of
// white space collapsed to single spaces.
struct PrintedPage {
    QSizeF mm;
    QString text;
};

// The pages of what the queue wrote (PostScript made PDF by Ghostscript), as poppler reads them.
std::vector<PrintedPage> printedPages(const QByteArray& raw, const QString& scratch, QString* why)
{
    // Whatever the output holds ahead of the PostScript header is cut off, so that ps2pdf gets a
    // file starting with %!PS.
    const qsizetype ps = raw.indexOf("%!PS");
    if (ps < 0) {
        *why = QStringLiteral("no PostScript in %1 bytes").arg(raw.size());
        return {};
    }
    QFile f(scratch + QStringLiteral("/out.ps"));
    if (!f.open(QIODevice::WriteOnly) || f.write(raw.mid(ps)) < 0) {
        *why = QStringLiteral("cannot write ") + f.fileName();
        return {};
    }
    // Closing flushes the buffered bytes to disk before ps2pdf opens the same file.
    f.close();
    const QString pdf = scratch + QStringLiteral("/out.pdf");
    QProcess gs;
    gs.start(QStringLiteral("ps2pdf"), {f.fileName(), pdf});
    // waitForFinished also returns false when ps2pdf could not be started, so a missing program
    // ends here too.
    if (!gs.waitForFinished(60000) || gs.exitCode() != 0) {
        *why = QStringLiteral("ps2pdf failed: ") + QString::fromLocal8Bit(gs.readAllStandardError());
        return {};
    }
    QProcess info;
    // With a page range pdfinfo prints one numbered size line for each page, which is what the
    // expression below matches; without it there is a single "Page size:" line for the document.
    info.start(QStringLiteral("pdfinfo"), {QStringLiteral("-l"), QStringLiteral("1000"), pdf});
    info.waitForFinished(30000);
    const QString sizes = QString::fromUtf8(info.readAllStandardOutput());
    QProcess toText;
    toText.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    toText.waitForFinished(30000);
    // pdftotext ends every page with a form feed.
    QStringList texts = QString::fromUtf8(toText.readAllStandardOutput()).split(QLatin1Char('\f'));
    std::vector<PrintedPage> out;
    const QRegularExpression size(QStringLiteral("Page\\s+\\d+ size:\\s+([0-9.]+) x ([0-9.]+) pts"));
    for (auto it = size.globalMatch(sizes); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        PrintedPage page;
        // A PDF point is 1/72 inch, so 25.51 pts becomes 25.51 * 25.4 / 72, about 9.0 mm.
        page.mm = QSizeF(m.captured(1).toDouble() * 25.4 / 72, m.captured(2).toDouble() * 25.4 / 72);
        // out.size() is the index of the page being built, as it has not been pushed yet. The
        // split leaves an extra empty piece after the last form feed, which is never reached; a
        // page without a matching piece keeps an empty text.
        if (std::size_t(texts.size()) > out.size())
            page.text = texts[qsizetype(out.size())].simplified();
        out.push_back(page);
    }
    // An empty result goes with a reason in why, so callers can take an empty vector as failure.
    if (out.empty())
        *why = QStringLiteral("no pages in pdfinfo's answer: ") + sizes;
    return out;
}

QListView* pageList(PreviewDialog& d)
{
    auto* list = d.findChild<QListView*>(QStringLiteral("lb_Pages"));
    // qFatal ends the whole test program, so callers may use the returned pointer without a check.
    if (!list)
        qFatal("No page list: lb_Pages");
    return list;
}

QAction* action(PreviewDialog& d, const char* name)
{
    auto* a = d.findChild<QAction*>(QLatin1String(name));
    if (!a)
        qFatal("No action: %s", name);
    return a;
}

// Takes a zero-based row, one less than the label number. The row is scrolled into view first,
// because visualRect is in viewport coordinates and the click would otherwise land outside the
// visible part of the list.
void clickRow(QListView* list, int row, Qt::KeyboardModifiers modifiers = {})
{
    const QModelIndex index = list->model()->index(row, 0);
    list->scrollTo(index);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, list->visualRect(index).center());
}

} // namespace

// One scheduler with both queues serves all tests here: initTestCase starts it and cleanupTestCase
// stops it. Each test builds its own report and preview.
class TestPreviewPrintChosen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { FServer.stop(); }
    // Runs before each test function and again before each data row, so that no row starts from
    // the print choices of the one before.
    void init() { printing::forgetChoices(); }
    void printsOnlyTheChosenLabels_data();
    void printsOnlyTheChosenLabels();
    void choiceOfTwoTapeWidthsIsRefused();

private:
    // Presses Print in the preview, picks the queue in the print dialog and prints; returns
    // the pages the queue received.
    std::vector<PrintedPage> printFromPreview(PreviewDialog& preview, QString* why);

    CupsServer FServer;
    // Shared by the data rows; each print overwrites out.ps and out.pdf of the last one.
    QTemporaryDir FScratch;
};

void TestPreviewPrintChosen::initTestCase()
{
    // A failure in initTestCase keeps the test functions from running, so a missing package shows
    // up once, by name.
    QVERIFY2(QFile::exists(QStringLiteral("/usr/lib/cups/daemon/cups-driverd")),
             "cups-driverd is missing (Debian package cups)");
    QVERIFY2(QFile::exists(QStringLiteral("/usr/lib/cups/filter/pdftops")), "pdftops is missing (Debian package cups-filters)");
    QString why;
    QVERIFY2(FServer.start(&why), qPrintable(QStringLiteral("no private CUPS scheduler: ") + why));
    // With abort-job a job that fails is dropped instead of being retried or stopping the queue
    // for the rows that follow.
    QVERIFY2(FServer.addQueue(kQueue, QStringLiteral("drv:///sample.drv/generic.ppd"),
                              {QStringLiteral("printer-error-policy=abort-job")}, &why),
             qPrintable(why));
    // The tape printer queue, set to 9 mm tape, is used only by the refusal test.
    QVERIFY2(FServer.addQueue(QStringLiteral("TW_P700"), QStringLiteral("ptouch:0/ppd/ptouch-driver/Brother-PT-P700-ptouch-pt.ppd"),
                              {QStringLiteral("printer-error-policy=abort-job"), QStringLiteral("PageSize=tz-9")}, &why),
             qPrintable(why));
    QVERIFY(FScratch.isValid());
}

std::vector<PrintedPage> TestPreviewPrintChosen::printFromPreview(PreviewDialog& preview, QString* why)
{
    // Remembered so that jobs of earlier rows are not counted as this one's.
    const int before = FServer.lastJob();
    QString problem;
    // Queued before the key press, because the print dialog is modal and holds up the code after
    // it. The timer fires inside the dialog's own event loop, where it can pick the queue and
    // press OK.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<printing::PrintDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            problem = QStringLiteral("no print dialog");
            return;
        }
        dialog->findChild<QComboBox*>(QStringLiteral("cb_Printer"))->setCurrentText(kQueue);
        QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    QTest::keyClick(&preview, Qt::Key_P, Qt::ControlModifier);
    if (!problem.isEmpty()) {
        *why = problem;
        return {};
    }
    // Exactly one job must have appeared; two jobs for one press of Print fail as surely as none.
    const std::vector<int> jobs = FServer.jobsAfter(kQueue, before);
    if (jobs.size() != 1) {
        *why = QStringLiteral("%1 jobs instead of one").arg(jobs.size());
        return {};
    }
    // The output file is read only after the job has ended, since it may be incomplete before
    // that.
    if (!FServer.waitForJob(kQueue, jobs.front(), why))
        return {};
    QFile f(FServer.outputFile(kQueue));
    if (!f.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("no output from ") + kQueue;
        return {};
    }
    return printedPages(f.readAll(), FScratch.path(), why);
}

void TestPreviewPrintChosen::printsOnlyTheChosenLabels_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QList<int>>("printed");   // 1-based label numbers
    QTest::addColumn<QString>("caption");
    QTest::newRow("one from the middle, clicked") << "click 50" << QList<int>{50} << "Print 1 label…";
    // The Shift-click extends from row 12, the last one clicked, and keeps 10 chosen, so 11 stays
    // out: four labels.
    QTest::newRow("Ctrl-click and Shift-click") << "click 10, ctrl 12, shift 14" << QList<int>{10, 12, 13, 14}
                                                << "Print 4 labels…";
    QTest::newRow("Shift+arrows") << "click 70, shift down 2" << QList<int>{70, 71, 72} << "Print 3 labels…";
    // No steps are carried out, and the empty list of numbers stands for the whole run of 100.
    QTest::newRow("nothing chosen") << "" << QList<int>{} << "Print…";
}

void TestPreviewPrintChosen::printsOnlyTheChosenLabels()
{
    QFETCH(QString, how);
    QFETCH(QList<int>, printed);
    QFETCH(QString, caption);
    MessageRecorder messages;
    const int labels = 100;
    const auto run = portRun(labels);
    PreviewDialog preview(run);
    preview.resize(1000, 700);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    QListView* list = pageList(preview);

    // "click 10, ctrl 12, shift 14" becomes three steps of two words each. Skipping empty parts
    // makes an empty string give no step at all.
    for (const QString& step : how.split(QStringLiteral(", "), Qt::SkipEmptyParts)) {
        const QStringList w = step.split(QLatin1Char(' '));
        if (w[0] == QLatin1String("click"))
            clickRow(list, w[1].toInt() - 1);
        else if (w[0] == QLatin1String("ctrl"))
            clickRow(list, w[1].toInt() - 1, Qt::ControlModifier);
        else if (w[0] == QLatin1String("shift") && w[1] == QLatin1String("down")) {
            // This case has to come before the plain "shift" one, which would read "down" as
            // number 0 and click row -1.
            for (int i = 0; i < w[2].toInt(); ++i)
                QTest::keyClick(list, Qt::Key_Down, Qt::ShiftModifier);
        } else if (w[0] == QLatin1String("shift"))
            clickRow(list, w[1].toInt() - 1, Qt::ShiftModifier);
        else
            QFAIL(qPrintable(QStringLiteral("unknown step: ") + step));
    }
    QCOMPARE(action(preview, "act_Print")->text(), caption);
    // Paging on afterwards keeps the choice.
    QTest::keyClick(&preview, Qt::Key_End);
    QCOMPARE(action(preview, "act_Print")->text(), caption);

    QString why;
    const std::vector<PrintedPage> pages = printFromPreview(preview, &why);
    QVERIFY2(!pages.empty(), qPrintable(why + QLatin1Char('\n') + FServer.errorLog()));
    // An office printer is asked about, once, and printed on anyway (the recorder says Yes).
    QCOMPARE(messages.texts(),
             QStringList{QStringLiteral("The printer \"%1\" has A3 paper loaded, but these labels are for 9 mm tape. Print anyway?").arg(kQueue)});
    // A copy is filled up to 1..100 when nothing was chosen; printed itself stays empty, as the
    // wording of the final message is picked by it.
    QList<int> expected = printed;
    if (expected.isEmpty())
        for (int i = 1; i <= labels; ++i)
            expected << i;
    // Checked before the loop, which indexes expected by printed page; it also catches labels
    // printed beyond the chosen ones.
    QCOMPARE(int(pages.size()), int(expected.size()));
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const int label = expected[qsizetype(p)];
        const report::PreparedPage page = run->pages[std::size_t(label - 1)];
        const QString where = QStringLiteral("printed page %1 (label %2): %3 x %4 mm, \"%5\"")
                                  .arg(p + 1).arg(label).arg(pages[p].mm.width()).arg(pages[p].mm.height()).arg(pages[p].text);
        // The queue turns a tape label upright: the tape across, the length down.
        QVERIFY2(std::abs(pages[p].mm.height() - page.paperWidth.value()) <= 0.2, qPrintable(where));
        // The 0.2 mm allowance covers sizes rounded to whole points, which are off by up to half a
        // point, about 0.18 mm.
        QVERIFY2(std::abs(pages[p].mm.width() - page.paperHeight.value()) <= 0.2, qPrintable(where));
        // Spaces are dropped on both sides, since pdftotext sets them by the gaps it finds on the
        // page: label 50 is compared as "PORT050XX".
        QVERIFY2(QString(pages[p].text).remove(QLatin1Char(' ')) == portText(label).remove(QLatin1Char(' ')), qPrintable(where));
    }
    const QString done = preview.findChild<QLabel*>(QStringLiteral("lbl_Done"))->text();
    QCOMPARE(done, printed.isEmpty() ? QStringLiteral("Sent to the printer \"%1\".").arg(kQueue)
                                     : QStringLiteral("Sent to the printer \"%1\" (chosen pages only).").arg(kQueue));
    // Compares the shared pointers, so it must be the very same report, not an equal copy.
    QCOMPARE(preview.shownReport(), run);   // the preview still holds the whole run
}

void TestPreviewPrintChosen::choiceOfTwoTapeWidthsIsRefused()
{
    // A job's preview: labels on 9 mm tape, then on 12 mm tape.
    report::Report rep;
    LabelLayout::AddTape9mmPage(rep, QStringLiteral("NINE 1"), 12);
    LabelLayout::AddTape9mmPage(rep, QStringLiteral("NINE 2"), 12);
    LabelLayout::AddTape12mmPage(rep, QStringLiteral("TWELVE 1"), 14);
    const auto run = rep.Prepare();
    MessageRecorder messages;
    PreviewDialog preview(run);
    preview.resize(1000, 700);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    QListView* list = pageList(preview);
    // Rows count from zero: these two are "NINE 2" and "TWELVE 1", one label of each width.
    clickRow(list, 1);
    clickRow(list, 2, Qt::ControlModifier);
    QCOMPARE(action(preview, "act_Print")->text(), QStringLiteral("Print 2 labels…"));

    QStringList refusals;
    const auto answer = [&](bool cancelAfter) {
        // cancelAfter is captured by value because the timer fires after answer has returned;
        // refusals and messages outlive it and are taken by reference.
        QTimer::singleShot(0, [&, cancelAfter] {
            auto* dialog = qobject_cast<printing::PrintDialog*>(QApplication::activeModalWidget());
            if (!dialog) {
                refusals << QStringLiteral("no print dialog");
                return;
            }
            dialog->findChild<QComboBox*>(QStringLiteral("cb_Printer"))->setCurrentText(QStringLiteral("TW_P700"));
            QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
            refusals << messages.last();
            // A refused print leaves the dialog open, and trigger() below would not return until
            // it is closed.
            if (cancelAfter && dialog->isVisible())
                dialog->reject();
        });
    };
    const int before = FServer.lastJob();
    // Must be queued before trigger(), which blocks while the dialog is open.
    answer(true);
    action(preview, "act_Print")->trigger();
    // A missing dialog would show up here too, as its own text in place of the refusal.
    QCOMPARE(refusals, QStringList{"These labels need tapes of different widths (9 mm and 12 mm); print each width on its own."});
    QCOMPARE(preview.findChild<QLabel*>(QStringLiteral("lbl_Done"))->text(), QString());
    QCOMPARE(FServer.lastJob(), before);   // nothing went to the print system
}

QTEST_MAIN(TestPreviewPrintChosen)
#include "test_preview_print_chosen.moc"
