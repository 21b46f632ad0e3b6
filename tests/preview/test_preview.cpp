// The preview window driven as a user drives it: keys, clicks, the wheel, typed text, and
// the file dialogs answered through the file-choosing seam.
#include "FileAnswers.h"
#include "LabelLayout.h"
#include "MessageRecorder.h"
#include "PageView.h"
#include "PngExport.h"
#include "PreparedFile.h"
#include "PreviewDialog.h"
#include "PageChoice.h"
#include "PreviewLogic.h"
#include "PrintDialog.h"
#include "Renderer.h"
#include "ReportFixtures.h"
#include "ReportModel.h"
#include "uReport.h"
#include "TextFind.h"
#include "Units.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolBar>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QToolButton>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include <memory>

using report::PreparedReport;

using PageRanges = std::vector<std::pair<int, int>>;
// Drives the preview dialog through key presses, mouse clicks, wheel events and triggered actions,
// then reads the result back from its widgets, from the files it wrote and from the messages it
// raised. Reports come from fixtures, file dialogs are answered from a queue, and modal dialogs
// are closed by timers set before they open. Settings go to a temporary folder and are cleared
// before each test, so that tests start from the defaults. A few tests at the end call the zoom,
// suffix and page-choice functions directly.
Q_DECLARE_METATYPE(PageRanges)

namespace {

// The run of X grows with the number, so neighbouring labels differ in length as well as in text:
// number 3 gives "RACK 3 XXX". Tests can then tell pages apart by their size.
QStringList numberedTexts(int n)
{
    QStringList out;
    for (int i = 1; i <= n; ++i)
        out << QStringLiteral("RACK %1 %2").arg(i).arg(QString(i, QLatin1Char('X')));
    return out;
}

// What poppler reads of a PDF: each page's size in mm and its words.
struct PdfPage {
    QSizeF mm;
    QString text;
};
// Runs pdfinfo for the page sizes and pdftotext for the words, then pairs them by page order. A
// tool that cannot be started yields no output; without pdfinfo the list comes back empty and a
// caller's page count check fails.
QList<PdfPage> pdfPages(const QString& pdf)
{
    QProcess info;
    // With a last page given, pdfinfo prints a numbered size line per page, which is what the
    // pattern below matches; without it there is one unnumbered line for the whole file.
    info.start(QStringLiteral("pdfinfo"), {QStringLiteral("-l"), QStringLiteral("100000"), pdf});
    info.waitForFinished(30000);
    QProcess toText;
    toText.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    toText.waitForFinished(30000);
    // pdftotext ends each page with a form feed, so the split leaves an empty piece after the last
    // page; the loop never reaches it because it runs over the size lines.
    const QStringList texts = QString::fromUtf8(toText.readAllStandardOutput()).split(QLatin1Char('\f'));
    QList<PdfPage> out;
    static const QRegularExpression size(QStringLiteral(R"(Page\s+\d+ size:\s+([\d.]+) x ([\d.]+) pts)"));
    for (auto it = size.globalMatch(QString::fromUtf8(info.readAllStandardOutput())); it.hasNext();) {
        const auto m = it.next();
        // PDF sizes are in points, 72 to the inch, so 72 pts becomes 25.4 mm. The list's size
        // before the append is the index of the page being added, and simplified() removes line
        // breaks that would spoil a comparison of words.
        out.append({QSizeF(m.captured(1).toDouble() * 25.4 / 72, m.captured(2).toDouble() * 25.4 / 72),
                    out.size() < texts.size() ? texts[out.size()].simplified() : QString()});
    }
    return out;
}

// Clicks the middle of a row as a user would, with the given keys held. The row is scrolled into
// view first, since a row outside the viewport has no place there to click.
void clickRow(QListView* list, int row, Qt::KeyboardModifiers modifiers = {})
{
    const QModelIndex index = list->model()->index(row, 0);
    list->scrollTo(index);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, list->visualRect(index).center());
}

// Returns a folder in which no file can be created. It is made without write permission and then
// tried out with a probe file, because permission bits do not stop every user; if the probe can be
// written it is removed and another folder is returned.
QString lockedFolder(const QTemporaryDir& tmp)
{
    const QString dir = tmp.filePath(QStringLiteral("locked"));
    QDir().mkpath(dir);
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QFile probe(dir + QStringLiteral("/probe"));
    if (!probe.open(QIODevice::WriteOnly))
        return dir;
    probe.close();
    probe.remove();
    return QStringLiteral("/sys");   // root writes through permission bits
}

} // namespace

// The fixture keeps one temporary folder for the whole run and builds a fresh dialog in each test
// that needs one. Controls are looked up by object name, so those names are part of what the tests
// depend on.
class TestPreview : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void navigation();
    void userScrollingMovesTheCurrentPage();
    void zoom();
    void find();
    void escapeCloses();
    void showReportOpensThePreview();
    void saveAndOpen();
    void saveRefusesWhatWouldNotOpen();
    void openingABadFileKeepsTheReport_data();
    void openingABadFileKeepsTheReport();
    void exports();
    void choosingPagesInTheList();
    void exportsTakeTheChosenPages_data();
    void exportsTakeTheChosenPages();
    void exportToAnUnwritableFolder();
    void preferencesPersist();
    void printAsksForAPrinter();
    void everyControlHasAName();
    void zoomArithmetic();
    void chosenRunOfRanges_data();
    void chosenRunOfRanges();
    void emptyReport();

private:
    std::unique_ptr<PreviewDialog> show(std::shared_ptr<const PreparedReport> report);
    // Finds a control by type and object name together; a wrong name or a wrong type stops at the
    // assertion in builds that have assertions on, instead of at a null pointer later.
    template <typename T> T* child(PreviewDialog& d, const char* name)
    {
        T* w = d.findChild<T*>(QLatin1String(name));
        Q_ASSERT(w);
        return w;
    }
    // Triggering a disabled action does nothing in Qt, so a test that relies on the effect also
    // relies on the action being enabled.
    void trigger(PreviewDialog& d, const char* action) { child<QAction>(d, action)->trigger(); }

    // Holds the settings file, so it has to live as long as the test object and not just for one
    // test.
    QTemporaryDir FTmp;
};

// Runs once before the tests. QSettings applies a path only to objects created after the call, so
// this has to come before the first dialog, or the tests would read and clear the user's own
// settings.
void TestPreview::initTestCase()
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, FTmp.filePath(QStringLiteral("settings")));
}

// Runs before each test and each data row, so a resolution or folder remembered by one test cannot
// change what the next one sees.
void TestPreview::init()
{
    QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tagwright"), QStringLiteral("Tagwright")).clear();
}

// Opens a preview without blocking, unlike the modal way in. The size is fixed because several
// tests depend on which pages and rows fit in view.
std::unique_ptr<PreviewDialog> TestPreview::show(std::shared_ptr<const PreparedReport> report)
{
    auto d = std::make_unique<PreviewDialog>(std::move(report));
    d->resize(1000, 700);
    d->show();
    if (!QTest::qWaitForWindowExposed(d.get()))
        qWarning("preview not exposed");
    // Shortcuts are matched in the active window, and a known focus keeps keys from landing in a
    // text box.
    d->activateWindow();
    d->pageView()->setFocus();
    return d;
}

// Walks through the ways to change page and checks after the moves that the view, the number box,
// the size label and the list agree. The view counts pages from 0 and the box from 1, so index 11
// shows as 12.
void TestPreview::navigation()
{
    const auto report = fixtures::tapeRun(numberedTexts(12));
    auto d = show(report);
    PageView* view = d->pageView();
    auto* page = child<QSpinBox>(*d, "spin_Page");
    auto* size = child<QLabel>(*d, "lbl_PageSize");
    // The expected text is built with the program's own formatter, so this checks that the label
    // follows the page and not how a size is worded.
    auto sizeOf = [&](int i) {
        return QStringLiteral("Page size: ") + preview::pageSizeText(report->pages[std::size_t(i)]);
    };
    QCOMPARE(view->currentPage(), 0);
    QCOMPARE(size->text(), sizeOf(0));
    QVERIFY(!child<QAction>(*d, "act_Prior")->isEnabled());

    QTest::keyClick(d.get(), Qt::Key_End);
    QCOMPARE(view->currentPage(), 11);
    QCOMPARE(page->value(), 12);
    QCOMPARE(size->text(), sizeOf(11));
    QCOMPARE(child<QLabel>(*d, "lbl_Status")->text(), QStringLiteral("Page 12 of 12"));
    QVERIFY(!child<QAction>(*d, "act_Next")->isEnabled());
    QVERIFY(!child<QAction>(*d, "act_Last")->isEnabled());

    QTest::keyClick(d.get(), Qt::Key_PageUp);
    QCOMPARE(view->currentPage(), 10);
    QTest::keyClick(d.get(), Qt::Key_Home);
    QCOMPARE(view->currentPage(), 0);
    QTest::keyClick(d.get(), Qt::Key_PageDown);
    QTest::keyClick(d.get(), Qt::Key_PageDown);
    QCOMPARE(view->currentPage(), 2);
    QCOMPARE(size->text(), sizeOf(2));

    // The page number box: type a number and press Enter.
    page->setFocus();
    // The box holds 3 at this point; without selecting it first, the typed 7 would be joined to it
    // instead of replacing it.
    page->selectAll();
    QTest::keyClicks(page, QStringLiteral("7"));
    QTest::keyClick(page, Qt::Key_Return);
    QCOMPARE(view->currentPage(), 6);

    // The page list beside the pages.
    auto* list = child<QListView>(*d, "lb_Pages");
    QCOMPARE(list->model()->rowCount(), 12);
    QVERIFY(list->model()->index(8, 0).data().toString().contains(QLatin1String("RACK 9")));
    // The row is clicked without scrolling to it, so row 4 must be in view at the dialog's fixed
    // size.
    const QRect row = list->visualRect(list->model()->index(4, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
    QCOMPARE(view->currentPage(), 4);
    QCOMPARE(page->value(), 5);
    QCOMPARE(size->text(), sizeOf(4));
    // ... and it follows the navigation.
    QTest::keyClick(d.get(), Qt::Key_End);
    QCOMPARE(list->currentIndex().row(), 11);

    // A click on a label in view makes it the current page.
    QTest::keyClick(d.get(), Qt::Key_Home);
    // pageRect() is measured from the start of the whole run, while a click is measured from the
    // viewport's corner, so the scroll offsets are taken off. Home was pressed first so that the
    // third label is near the top.
    const QRect third = view->pageRect(2).translated(-view->horizontalScrollBar()->value(),
                                                     -view->verticalScrollBar()->value());
    QVERIFY(view->viewport()->rect().contains(third.center()));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, third.center());
    QCOMPARE(view->currentPage(), 2);
    QCOMPARE(size->text(), sizeOf(2));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(2, 2));   // beside the pages
    QCOMPARE(view->currentPage(), 2);
}

void TestPreview::userScrollingMovesTheCurrentPage()
{
    auto d = show(fixtures::tapeRun(numberedTexts(60)));
    PageView* view = d->pageView();
    // Sixty labels must be taller than the view; otherwise the scroll bar could not move and the
    // rest would prove nothing.
    QVERIFY(view->verticalScrollBar()->maximum() > 0);
    // Stops 12 px short of label 20, leaving a gap above it, as scrolling by hand would; the label
    // must still count as the current one.
    view->verticalScrollBar()->setValue(view->pageRect(20).top() - 12);
    QCOMPARE(view->currentPage(), 20);
    QCOMPARE(child<QSpinBox>(*d, "spin_Page")->value(), 21);
    // Without Ctrl the wheel scrolls.
    const int before = view->verticalScrollBar()->value();
    // An angle of -120 is one notch of an ordinary wheel turned towards the user, which scrolls
    // down.
    QWheelEvent wheel(QPointF(100, 100), view->viewport()->mapToGlobal(QPointF(100, 100)), {}, QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &wheel);
    QVERIFY(view->verticalScrollBar()->value() > before);
    QCOMPARE(view->zoom(), 1.0);
}

// Checks the keys, the wheel, the two fitting modes and typed values against both the view's
// factor and the text in the box, since either could be updated without the other.
void TestPreview::zoom()
{
    auto d = show(fixtures::blockSheets(2, 36, 20));
    PageView* view = d->pageView();
    auto* combo = child<QComboBox>(*d, "cb_Zoom");
    QCOMPARE(view->zoom(), 1.0);   // opens at 100 %
    QCOMPARE(combo->currentText(), QStringLiteral("100 %"));

    QTest::keyClick(d.get(), Qt::Key_Plus);
    QCOMPARE(view->zoom(), 1.25);
    QCOMPARE(combo->currentText(), QStringLiteral("125 %"));
    // Two steps down from 1.25 pass through 1.0 and end at 0.75.
    QTest::keyClick(d.get(), Qt::Key_Minus);
    QTest::keyClick(d.get(), Qt::Key_Minus);
    QCOMPARE(view->zoom(), 0.75);
    // The sheet is 210 mm wide, and its width on screen is rounded to a whole pixel after the zoom
    // is applied.
    QCOMPARE(view->pageRect(0).width(), int(std::lround(report::units::mm(210) * 0.75)));
    trigger(*d, "act_ZoomActual");
    QCOMPARE(view->zoom(), 1.0);

    // Ctrl + wheel.
    QWheelEvent wheel(QPointF(100, 100), view->viewport()->mapToGlobal(QPointF(100, 100)), {}, QPoint(0, 120),
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &wheel);
    QCOMPARE(view->zoom(), 1.25);

    // The room is read once, before either fitting mode is used, and serves as the measure for
    // both; the checks allow one pixel for rounding.
    const QSize room = view->pageRoom();
    trigger(*d, "act_ZoomPageWidth");
    QVERIFY(std::abs(view->pageRect(0).width() - room.width()) <= 1);

    // On a run of tape labels of different lengths, the widest fits whichever is current.
    {
        // The longest label is the second one while the first is current, so fitting the current
        // page instead of the widest would fail here.
        auto tape = show(fixtures::tapeRun({QStringLiteral("A"), QStringLiteral("RACK 12 PATCH 48 TO CORE SWITCH 3"), QStringLiteral("BB")}));
        PageView* v = tape->pageView();
        QCOMPARE(v->currentPage(), 0);
        trigger(*tape, "act_ZoomPageWidth");
        const QSize fit = v->pageRoom();
        QVERIFY2(std::abs(v->pageRect(1).width() - fit.width()) <= 1,
                 qPrintable(QStringLiteral("%1 px in %2 px").arg(v->pageRect(1).width()).arg(fit.width())));
        QVERIFY(v->pageRect(0).width() < v->pageRect(1).width());
    }
    trigger(*d, "act_ZoomWholePage");
    const QRect whole = view->pageRect(0);
    QVERIFY(whole.width() <= room.width() + 1 && whole.height() <= room.height() + 1);
    // Fitting inside the room is not enough, as a tiny page would fit too; at least one side must
    // also fill it to within a pixel.
    QVERIFY(std::abs(whole.height() - room.height()) <= 1 || std::abs(whole.width() - room.width()) <= 1);

    // A typed zoom; a wrong one is put back.
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo->lineEdit(), QStringLiteral("150"));
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    QCOMPARE(view->zoom(), 1.5);
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo->lineEdit(), QStringLiteral("lots"));
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    QCOMPARE(view->zoom(), 1.5);
    QCOMPARE(combo->currentText(), QStringLiteral("150 %"));
}

// Follows one search through a hit, the next hit, the wrap to the start and a miss, and checks the
// marked page together with the message each time.
void TestPreview::find()
{
    const auto report = fixtures::tapeRun({QStringLiteral("SHELF 2"), QStringLiteral("SKN+001"), QStringLiteral("IP 192.168.1.91"),
                                           QStringLiteral("NODE SHELF 3")});
    auto d = show(report);
    PageView* view = d->pageView();
    auto* edit = child<QLineEdit>(*d, "edt_Find");
    auto* result = child<QLabel>(*d, "lbl_FindResult");
    QVERIFY(!edit->isVisible());

    QTest::keyClick(d.get(), Qt::Key_F, Qt::ControlModifier);
    QVERIFY(edit->isVisible());
    QCOMPARE(QApplication::focusWidget(), edit);
    // The text is typed in lower case while the labels are in capitals, so a hit also shows that
    // case is ignored.
    QTest::keyClicks(edit, QStringLiteral("shelf"));
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(view->highlightPage(), 0);
    QCOMPARE(result->text(), QStringLiteral("Found on page 1."));

    // The mark covers "SHELF" where it is drawn.
    const report::PreparedPage first = report->pages[0];
    const report::PreparedBox box = first.boxes[0];
    QCOMPARE(view->highlightRects().size(), std::size_t(1));
    const QRectF mark = view->highlightRects().front();
    const QRectF boxRect = report::boxRectOnPage(first, box);
    // The mark must start where the line's text starts, not at the edge of the box; both sides are
    // sums of the same numbers, so the tolerance covers floating-point noise alone.
    QVERIFY(qAbs(mark.left() - (boxRect.left() + box.lines[0].x)) < 1e-9);
    // The expected width is measured on a copy of the box whose text is just the word found and
    // whose side gap is 0, so the gap is not counted as part of the word.
    QVERIFY(qAbs(mark.width() - report::TextLayout::calcWidth([&] {
                     report::MemoView m = box.box;
                     m.Text = QStringLiteral("SHELF");
                     m.GapX = 0;
                     return m;
                 }())) <= 0.5);
    QVERIFY(boxRect.contains(mark.center()));

    // Labels 2 and 3 do not contain the word, so the next hit is index 3; one more step finds
    // nothing after it and wraps to index 0, which the message has to say.
    QTest::keyClick(d.get(), Qt::Key_F3);
    QCOMPARE(view->highlightPage(), 3);
    QCOMPARE(view->currentPage(), 3);
    QCOMPARE(result->text(), QStringLiteral("Found on page 4."));
    QTest::keyClick(d.get(), Qt::Key_F3);
    QCOMPARE(view->highlightPage(), 0);
    QCOMPARE(result->text(), QStringLiteral("Found on page 1 (from the start again)."));

    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("ROUTE"));
    QTest::keyClick(edit, Qt::Key_Return);
    // A failed search must also remove the mark of the earlier hit, and -1 stands for no marked
    // page.
    QCOMPARE(view->highlightPage(), -1);
    QCOMPARE(result->text(), QStringLiteral("\"ROUTE\" was not found."));

    // A new search starts on the page the user is on.
    edit->selectAll();
    // "1" is in both "SKN+001" on index 1 and the address on index 2. Starting from index 2 must
    // find that page; a search from the top would stop at index 1.
    QTest::keyClicks(edit, QStringLiteral("1"));
    view->scrollToPage(2);
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(view->highlightPage(), 2);
}

void TestPreview::escapeCloses()
{
    auto d = show(fixtures::tapeRun({QStringLiteral("A")}));
    QTest::keyClick(d.get(), Qt::Key_Escape);
    QVERIFY(!d->isVisible());
    QCOMPARE(d->result(), int(QDialog::Rejected));
}

// Goes through the report host as the program does. ShowReport() blocks while the dialog is open,
// so the code that inspects and closes it has to be queued beforehand.
void TestPreview::showReportOpensThePreview()
{
    TReport host(&PreviewDialog::showModal);
    host.frxReport.AddPage();
    host.frxReport.AddPage();
    // Starts at a value no page count can have, so a dialog that was never inspected fails the
    // comparison.
    int pagesSeen = -1;
    bool wasModal = false;
    // Tries again every 10 ms until the dialog is the active modal one. It is a std::function so
    // that it can pass itself to the next timer, and it outlives the timers because ShowReport()
    // returns after the dialog closes.
    std::function<void()> closeIt = [&] {
        auto* dialog = qobject_cast<PreviewDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            QTimer::singleShot(10, closeIt);
            return;
        }
        wasModal = dialog->isModal();
        pagesSeen = dialog->pageView()->pageCount();
        QTest::keyClick(dialog, Qt::Key_Escape);
    };
    QTimer::singleShot(0, closeIt);
    host.ShowReport();
    QVERIFY(wasModal);
    QCOMPARE(pagesSeen, 2);
}

// Covers a run that could be written but not opened again, and a path that is not an ordinary
// file. In both cases the user gets one sentence and the report on screen stays.
void TestPreview::saveRefusesWhatWouldNotOpen()
{
    // The recorder and the queued answers are declared before the dialog, so they are still in
    // place when the dialog is destroyed.
    MessageRecorder messages;
    FileAnswers files;
    QTemporaryDir dir;
    report::Report r;
    LabelLayout::AddCableFlagPage(r, QStringLiteral("MDF"), QStringLiteral("ODF"), 3200, 1, true);
    auto d = show(r.Prepare());
    files.answerNext(dir.filePath(QStringLiteral("flag.tgp")));
    QTest::keyClick(d.get(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(messages.texts(), QStringList{"Page 1 is longer than 10 m, so the labels cannot be saved."});
    QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());

    // A FIFO is refused at once; the open report stays.
    const QString fifo = dir.filePath(QStringLiteral("pipe.tgp"));
    // Opening a pipe for reading waits until something writes to it, so a preview that simply
    // opened this path would hang the test.
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const auto shown = d->shownReport();
    files.answerNext(fifo);
    QTest::keyClick(d.get(), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(messages.texts().last(), QStringLiteral("The file \"%1\" is not a regular file and was not opened.").arg(fifo));
    // Compares the pointers, so the very same report must still be shown, not an equal one.
    QCOMPARE(d->shownReport(), shown);
}

// Saves a run, opens it in a second preview and saves it over itself, comparing the contents at
// each end. The fixture has four pages, as the texts checked here say.
void TestPreview::saveAndOpen()
{
    MessageRecorder messages;
    FileAnswers files;
    const auto original = fixtures::everyProperty();
    QTemporaryDir dir;

    auto d = show(original);
    files.answerNext(dir.filePath(QStringLiteral("run")));   // the suffix is added
    QTest::keyClick(d.get(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(files.captions.last(), QStringLiteral("Save prepared output"));
    const QString saved = dir.filePath(QStringLiteral("run.tgp"));
    QVERIFY(QFile::exists(saved));
    QCOMPARE(messages.texts(), QStringList());
    QCOMPARE(child<QLabel>(*d, "lbl_Done")->text(), QStringLiteral("Written: %1 (4 pages)").arg(saved));

    auto other = show(fixtures::tapeRun({QStringLiteral("OTHER")}));
    files.answerNext(saved);
    QTest::keyClick(other.get(), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(files.starts.last(), dir.path());   // the folder saved to last
    // The opened report is a new object, so the contents are compared and not the pointers.
    QVERIFY(*other->shownReport() == *original);
    QCOMPARE(other->pageView()->pageCount(), int(original->pages.size()));
    QCOMPARE(other->windowTitle(), QStringLiteral("Preview - run.tgp"));
    QCOMPARE(child<QLabel>(*other, "lbl_PageCount")->text(), QStringLiteral(" of 4 "));

    // Cancelling changes nothing.
    const auto shown = other->shownReport();
    // The answer queue is empty here, which the dialogs see as the user pressing Cancel.
    QTest::keyClick(other.get(), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(other->shownReport(), shown);
    QCOMPARE(messages.texts(), QStringList());

    // Saved onto the file it was opened from (the run is held whole, not read from the file).
    files.answerNext(saved);
    QTest::keyClick(other.get(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(messages.texts(), QStringList());
    const report::PreparedFileResult again = report::openPreparedFile(saved);
    QVERIFY2(again.ok(), qPrintable(again.message));
    QVERIFY(*again.report == *original);
    // The whole folder is listed, hidden entries included, so a temporary or backup copy left by
    // saving over the file would show up.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"run.tgp"});
}

// Each row damages or replaces a valid file in one way and gives the sentence the user must see,
// since the three cases call for different advice.
void TestPreview::openingABadFileKeepsTheReport_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("message");
    const QByteArray good = report::serializePrepared(*fixtures::tapeRun({QStringLiteral("SHELF 2")}));
    // Cutting 10 bytes off the end leaves a proper beginning, so the file is recognised as the
    // right kind but incomplete.
    QTest::newRow("truncated") << good.left(good.size() - 10)
                               << "The file \"bad.tgp\" is damaged or incomplete and was not opened.";
    QTest::newRow("foreign") << QByteArray("%PDF-1.5\n") << "The file \"bad.tgp\" is not a Tagwright prepared output file.";
    QByteArray future = good;
    // Depends on the exact text of the version field as it is written. If that text changed,
    // nothing would be replaced, the file would open and the row would fail.
    future.replace("\"version\":1", "\"version\":7");
    QTest::newRow("future") << future
                            << "The file \"bad.tgp\" was written by a newer version of Tagwright (format 7) and cannot be opened by this one.";
}

// Tries to open the bad file over a report that is already shown, and checks that the message is
// an error and that nothing on screen has moved.
void TestPreview::openingABadFileKeepsTheReport()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, message);
    MessageRecorder messages;
    FileAnswers files;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.tgp"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
    f.close();

    const auto report = fixtures::tapeRun(numberedTexts(5));
    auto d = show(report);
    // Moves to the last page first, so that keeping the place can be told from starting again at
    // page 0.
    QTest::keyClick(d.get(), Qt::Key_End);
    files.answerNext(path);
    trigger(*d, "act_Open");
    QCOMPARE(messages.texts(), QStringList{message});
    QCOMPARE(messages.entries().front().kind, Messages::Kind::Error);
    QCOMPARE(d->shownReport(), report);
    QCOMPARE(d->pageView()->pageCount(), 5);
    QCOMPARE(d->pageView()->currentPage(), 4);
    QCOMPARE(d->windowTitle(), QStringLiteral("Preview"));
}

// Exports the same three labels as PDF, as PNG and by quick export, checking the files themselves
// and the line in the status bar. The order matters: the later steps rely on the folder remembered
// from the earlier ones.
void TestPreview::exports()
{
    MessageRecorder messages;
    FileAnswers files;
    QTemporaryDir dir;
    const auto report = fixtures::tapeRun(numberedTexts(3));
    auto d = show(report);

    files.answerNext(dir.filePath(QStringLiteral("labels")));
    trigger(*d, "act_ExportPdf");
    QFile pdf(dir.filePath(QStringLiteral("labels.pdf")));
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QVERIFY(pdf.read(5) == "%PDF-");
    // The status bar says what was written, beside the page count.
    auto* done = child<QLabel>(*d, "lbl_Done");
    QVERIFY(done->isVisible());
    QCOMPARE(done->text(), QStringLiteral("Written: %1 (3 pages)").arg(dir.filePath(QStringLiteral("labels.pdf"))));

    auto* dpi = child<QSpinBox>(*d, "spin_PngDpi");
    // 300 is the default, visible because the settings were cleared before the test.
    QCOMPARE(dpi->value(), 300);
    dpi->setFocus();
    dpi->selectAll();
    QTest::keyClicks(dpi, QStringLiteral("203"));
    QTest::keyClick(dpi, Qt::Key_Return);
    files.answerNext(dir.filePath(QStringLiteral("labels.png")));
    trigger(*d, "act_ExportPng");
    QCOMPARE(files.starts.last(), dir.filePath(QStringLiteral("Labels.png")));   // the folder exported to last
    // The names are worked out by the program's own function from the chosen path and the page
    // count, so the test does not fix how files are numbered.
    for (const QString& name : report::pngFileNames(dir.filePath(QStringLiteral("labels.png")), 3)) {
        const QImage image(name);
        QVERIFY2(!image.isNull(), qPrintable(name));
        // PNG stores the resolution per metre: 203 / 0.0254 is 7992.1, kept as 7992.
        QCOMPARE(image.dotsPerMeterX(), int(std::lround(203 / 0.0254)));
    }
    const QStringList pngs = report::pngFileNames(dir.filePath(QStringLiteral("labels.png")), 3);
    QCOMPARE(done->text(), QStringLiteral("Written: 3 PNG files, %1 to %2").arg(pngs.front(), QFileInfo(pngs.back()).fileName()));

    // Quick export: no dialog, into the last export folder, and the user is told where.
    const int dialogs = int(files.captions.size());
    // The count of dialogs is taken just before, so any file dialog opened by quick export would
    // raise it.
    trigger(*d, "act_QuickExport");
    QCOMPARE(int(files.captions.size()), dialogs);
    // The space in the pattern keeps out the labels.pdf exported earlier, leaving the quick
    // export's file as the one match.
    const QStringList quick = QDir(dir.path()).entryList({QStringLiteral("Labels *.pdf")}, QDir::Files);
    QCOMPARE(quick.size(), 1);
    QCOMPARE(messages.texts(),
             QStringList{QStringLiteral("The labels were exported to \"%1\".").arg(dir.filePath(quick.front()))});
    QCOMPARE(done->text(), QStringLiteral("Written: %1 (3 pages)").arg(dir.filePath(quick.front())));
}

// Keeps two ideas apart that a list easily mixes: the current page, which follows navigation, and
// the chosen pages, which change through the list and the choosing commands. The wording on the
// print action and beside the list is checked along with the choice.
void TestPreview::choosingPagesInTheList()
{
    const auto report = fixtures::tapeRun(numberedTexts(12));
    auto d = show(report);
    auto* list = child<QListView>(*d, "lb_Pages");
    QAction* print = child<QAction>(*d, "act_Print");
    auto* chosen = child<QLabel>(*d, "lbl_Chosen");
    auto* none = child<QToolButton>(*d, "btn_ChooseNone");
    // Copied into a QList so that a failed comparison prints the rows; they count from 0 and are
    // expected in ascending order.
    auto chosenRows = [&] { return QList<int>(d->chosenPages().begin(), d->chosenPages().end()); };
    auto printButton = [&] { return child<QToolBar>(*d, "ToolBar")->widgetForAction(print); };

    // Moving through the pages chooses none.
    QTest::keyClick(d.get(), Qt::Key_End);
    QTest::keyClick(d.get(), Qt::Key_PageUp);
    QCOMPARE(chosenRows(), QList<int>());
    QCOMPARE(print->text(), QStringLiteral("Print…"));
    QVERIFY(!chosen->isVisible());
    QVERIFY(!none->isVisible());

    // A click chooses one label and shows it; the preview goes there.
    clickRow(list, 4);
    QCOMPARE(chosenRows(), QList<int>{4});
    QCOMPARE(d->pageView()->currentPage(), 4);
    QCOMPARE(print->text(), QStringLiteral("Print 1 label…"));
    // The visible text ends in an ellipsis, while the name given to a screen reader leaves it out.
    QCOMPARE(printButton()->accessibleName(), QStringLiteral("Print 1 label"));
    QVERIFY(chosen->isVisible());
    QCOMPARE(chosen->text(), QStringLiteral("1 of 12 labels chosen"));
    QVERIFY(none->isVisible());
    // Ctrl-click adds and takes away, Shift-click adds a range.
    clickRow(list, 7, Qt::ControlModifier);
    QCOMPARE(chosenRows(), (QList<int>{4, 7}));
    // Ctrl is held as well, because Shift alone would replace the choice with the range and drop
    // row 4. The range runs from the last row clicked, 7, to 9.
    clickRow(list, 9, Qt::ShiftModifier | Qt::ControlModifier);
    QCOMPARE(chosenRows(), (QList<int>{4, 7, 8, 9}));
    clickRow(list, 8, Qt::ControlModifier);
    QCOMPARE(chosenRows(), (QList<int>{4, 7, 9}));
    QCOMPARE(print->text(), QStringLiteral("Print 3 labels…"));
    QCOMPARE(chosen->text(), QStringLiteral("3 of 12 labels chosen"));
    // Paging on keeps the choice; the list follows the page without choosing it.
    QTest::keyClick(d.get(), Qt::Key_Home);
    // The list's current row moves to 0 while its selection stays, so the two must be set
    // separately.
    QCOMPARE(list->currentIndex().row(), 0);
    QCOMPARE(chosenRows(), (QList<int>{4, 7, 9}));

    // The keyboard in the list: a plain arrow chooses the page it goes to, Shift+arrows extend.
    clickRow(list, 2);
    list->setFocus();
    // The range keeps its fixed end at row 2: two steps down reach 4, and the step back up takes 4
    // out again.
    QTest::keyClick(list, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(list, Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(chosenRows(), (QList<int>{2, 3, 4}));
    QTest::keyClick(list, Qt::Key_Up, Qt::ShiftModifier);
    QCOMPARE(chosenRows(), (QList<int>{2, 3}));
    // The current row is 3 after the step up, so a plain arrow goes to 4 and chooses that row
    // alone.
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(chosenRows(), QList<int>{4});

    // Ctrl+A chooses every page, from the list or from the pages; the run is the whole report.
    QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(int(d->chosenPages().size()), 12);
    QCOMPARE(print->text(), QStringLiteral("Print 12 labels…"));
    QCOMPARE(chosen->text(), QStringLiteral("12 of 12 labels chosen"));
    QTest::keyClick(d.get(), Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(chosenRows(), QList<int>());
    d->pageView()->setFocus();
    // The same keys are tried with the focus on the pages, where the list's own handling of Ctrl+A
    // does not apply.
    QTest::keyClick(d.get(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(int(d->chosenPages().size()), 12);
    // "Choose none" beside the count.
    QTest::mouseClick(none, Qt::LeftButton);
    QCOMPARE(chosenRows(), QList<int>());
    QCOMPARE(print->text(), QStringLiteral("Print…"));
    QVERIFY(!chosen->isVisible());

    // Ctrl+A in the find box selects its text, not the pages.
    QTest::keyClick(d.get(), Qt::Key_F, Qt::ControlModifier);
    auto* find = child<QLineEdit>(*d, "edt_Find");
    QTest::keyClicks(find, QStringLiteral("RACK"));
    QTest::keyClick(find, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(find->selectedText(), QStringLiteral("RACK"));
    QCOMPARE(chosenRows(), QList<int>());

    // Sheets are counted as sheets; another report opened starts with nothing chosen.
    FileAnswers files;
    QTemporaryDir dir;
    const QString sheets = dir.filePath(QStringLiteral("sheets.tgp"));
    QVERIFY(report::savePreparedFile(*fixtures::blockSheets(3, 4, 2), sheets).isEmpty());
    // A row is chosen before the other file is opened; otherwise an empty choice afterwards would
    // prove nothing.
    clickRow(list, 1);
    files.answerNext(sheets);
    trigger(*d, "act_Open");
    QCOMPARE(chosenRows(), QList<int>());
    QCOMPARE(print->text(), QStringLiteral("Print…"));
    clickRow(list, 0);
    clickRow(list, 2, Qt::ShiftModifier);
    QCOMPARE(print->text(), QStringLiteral("Print 3 sheets…"));
    QCOMPARE(chosen->text(), QStringLiteral("3 of 3 sheets chosen"));
}

void TestPreview::exportsTakeTheChosenPages_data()
{
    QTest::addColumn<QList<int>>("rows");   // clicked, the first plainly and the rest with Ctrl
    // Rows count from 0, so 49 is the label with number 50; the next row takes both ends of the
    // run and one between.
    QTest::newRow("one label from the middle") << QList<int>{49};
    QTest::newRow("three apart") << QList<int>{0, 50, 99};
    QTest::newRow("nothing chosen") << QList<int>{};
}

// Chooses rows by clicking, exports, and reads the PDF back with outside tools to see that exactly
// those labels came out, in order and at their own size. Saving is checked last because it must
// ignore the choice.
void TestPreview::exportsTakeTheChosenPages()
{
    QFETCH(QList<int>, rows);
    MessageRecorder messages;
    FileAnswers files;
    QTemporaryDir dir;
    QStringList texts;
    for (int i = 1; i <= 100; ++i)
        texts << QStringLiteral("PORT %1 %2").arg(i).arg(QString(i % 4 + 1, QLatin1Char('W')));
    const auto report = fixtures::tapeRun(texts);
    auto d = show(report);
    auto* list = child<QListView>(*d, "lb_Pages");
    for (qsizetype i = 0; i < rows.size(); ++i)
        clickRow(list, rows[i], i == 0 ? Qt::NoModifier : Qt::ControlModifier);
    QList<int> expected = rows;
    // With nothing chosen the export takes the whole run, so all 100 rows are expected.
    if (expected.isEmpty())
        for (int i = 0; i < 100; ++i)
            expected << i;

    const QString pdf = dir.filePath(QStringLiteral("chosen.pdf"));
    files.answerNext(pdf);
    trigger(*d, "act_ExportPdf");
    QCOMPARE(messages.texts(), QStringList());
    const QList<PdfPage> pages = pdfPages(pdf);
    QCOMPARE(pages.size(), expected.size());
    for (qsizetype p = 0; p < pages.size(); ++p) {
        // Page p of the PDF belongs to the p-th chosen row, not to page p of the report.
        const report::PreparedPage page = report->pages[std::size_t(expected[p])];
        const QString where = QStringLiteral("page %1 of the PDF: %2 x %3 mm, \"%4\"")
                                  .arg(p + 1).arg(pages[p].mm.width()).arg(pages[p].mm.height()).arg(pages[p].text);
        QVERIFY2(qAbs(pages[p].mm.width() - page.paperWidth.value()) < 0.05, qPrintable(where));
        QVERIFY2(qAbs(pages[p].mm.height() - page.paperHeight.value()) < 0.05, qPrintable(where));
        QVERIFY2(pages[p].text == texts[expected[p]], qPrintable(where));
    }
    QCOMPARE(child<QLabel>(*d, "lbl_Done")->text(),
             expected.size() == 1 ? QStringLiteral("Written: %1 (1 page)").arg(pdf)
                                  : QStringLiteral("Written: %1 (%2 pages)").arg(pdf).arg(expected.size()));

    // PNG files: one per chosen page.
    const QString png = dir.filePath(QStringLiteral("chosen.png"));
    files.answerNext(png);
    trigger(*d, "act_ExportPng");
    const QStringList names = report::pngFileNames(png, int(expected.size()));
    // Counts the files as well as looking for the last name, so extra pages would be noticed too.
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("chosen*.png")}, QDir::Files).size(), expected.size());
    QVERIFY2(QFile::exists(names.back()), qPrintable(names.back()));

    // Saving keeps the whole run, whatever is chosen.
    const QString saved = dir.filePath(QStringLiteral("run.tgp"));
    files.answerNext(saved);
    trigger(*d, "act_Save");
    const report::PreparedFileResult again = report::openPreparedFile(saved);
    QVERIFY2(again.ok(), qPrintable(again.message));
    QVERIFY(*again.report == *report);
    QCOMPARE(child<QLabel>(*d, "lbl_Done")->text(), QStringLiteral("Written: %1 (100 pages)").arg(saved));
}

// The failure must end in one message that names the folder, with the preview still open and no
// file claimed or left.
void TestPreview::exportToAnUnwritableFolder()
{
    MessageRecorder messages;
    FileAnswers files;
    QTemporaryDir dir;
    const QString folder = lockedFolder(dir);
    auto d = show(fixtures::tapeRun({QStringLiteral("A")}));
    files.answerNext(folder + QStringLiteral("/labels.pdf"));
    trigger(*d, "act_ExportPdf");
    QCOMPARE(messages.texts(),
             QStringList{QStringLiteral("The folder \"%1\" cannot be written to; choose another folder.").arg(folder)});
    QCOMPARE(child<QLabel>(*d, "lbl_Done")->text(), QString());   // nothing written, nothing claimed
    QVERIFY(!QFile::exists(folder + QStringLiteral("/labels.pdf")));
    QVERIFY(d->isVisible());
    // Gives write permission back to the folder made for this test. The path is built from the
    // temporary directory and not taken from the folder variable, which may name a system folder.
    QFile::setPermissions(dir.filePath(QStringLiteral("locked")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Changes settings in one preview, closes it, and looks for them in a second one. The first is
// destroyed at the end of the inner block, so whatever the second knows came from the stored
// settings.
void TestPreview::preferencesPersist()
{
    FileAnswers files;
    QTemporaryDir exportDir, fileDir;
    {
        auto d = show(fixtures::tapeRun({QStringLiteral("A")}));
        // The zoom is changed on purpose, so that the 100 % seen in the second preview shows that
        // it is not remembered.
        QTest::keyClick(d.get(), Qt::Key_Plus);
        auto* dpi = child<QSpinBox>(*d, "spin_PngDpi");
        dpi->setFocus();
        dpi->selectAll();
        QTest::keyClicks(dpi, QStringLiteral("600"));
        QTest::keyClick(dpi, Qt::Key_Return);
        d->pageView()->setFocus();
        files.answerNext(exportDir.filePath(QStringLiteral("a.pdf")));
        trigger(*d, "act_ExportPdf");
        files.answerNext(fileDir.filePath(QStringLiteral("a.tgp")));
        trigger(*d, "act_Save");
        QTest::keyClick(d.get(), Qt::Key_Escape);
    }
    auto d = show(fixtures::tapeRun({QStringLiteral("B")}));
    QCOMPARE(d->pageView()->zoom(), 1.0);   // every preview opens at 100 %
    QCOMPARE(child<QSpinBox>(*d, "spin_PngDpi")->value(), 600);
    // No answer is queued, so the export is cancelled, but the place where its dialog would have
    // started has been recorded by then.
    trigger(*d, "act_ExportPdf");
    QCOMPARE(files.starts.last(), exportDir.filePath(QStringLiteral("Labels.pdf")));
    trigger(*d, "act_Open");
    // Exports and prepared files remember separate folders, which is why the test uses two.
    QCOMPARE(files.starts.last(), fileDir.path());
    // Under the program's own key.
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tagwright"), QStringLiteral("Tagwright"));
    QCOMPARE(store.value(QStringLiteral("Preview/PngDpi")).toInt(), 600);
    QVERIFY(store.fileName().endsWith(QLatin1String("Tagwright/Tagwright.conf")));
}

// Opens the print dialog and the page setup in turn. Both are modal, so each is inspected and
// rejected by a function queued before the key or action that opens it.
void TestPreview::printAsksForAPrinter()
{
    auto d = show(fixtures::tapeRun({QStringLiteral("A"), QStringLiteral("BB")}));
    bool asked = false;
    std::function<void()> cancel = [&] {
        auto* dialog = qobject_cast<printing::PrintDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            QTimer::singleShot(10, cancel);
            return;
        }
        // The program's own dialog even with no queue: a network printer can be added there.
        auto* add = dialog->findChild<QPushButton*>(QStringLiteral("btn_AddPrinter"));
        // Stays false when the button is missing, hidden or disabled, so one flag covers all
        // three.
        asked = add && add->isVisible() && add->isEnabled();
        dialog->reject();
    };
    QTimer::singleShot(0, cancel);
    QTest::keyClick(d.get(), Qt::Key_P, Qt::ControlModifier);
    QVERIFY(asked);
    QVERIFY(d->isVisible());

    bool setUp = false;
    std::function<void()> close = [&] {
        auto* dialog = qobject_cast<printing::PrintDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            QTimer::singleShot(10, close);
            return;
        }
        // The same dialog class serves both commands, so the title is what tells page setup from
        // printing.
        setUp = dialog->windowTitle() == QStringLiteral("Page setup");
        dialog->reject();
    };
    QTimer::singleShot(0, close);
    trigger(*d, "act_PageSetup");
    QVERIFY(setUp);
}

// Goes through all the widgets of the dialog and collects the visible controls that a screen
// reader could not name. They are gathered in a list so that one run reports them all.
void TestPreview::everyControlHasAName()
{
    auto d = show(fixtures::tapeRun({QStringLiteral("A")}));
    QTest::keyClick(d.get(), Qt::Key_F, Qt::ControlModifier);   // the find bar too
    QStringList unnamed;
    for (QWidget* w : d->findChildren<QWidget*>()) {
        // The line edit inside a combo box or spin box is skipped, because its parent is checked
        // as the control in its place.
        const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QAbstractSpinBox*>(w)
                             || qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractItemView*>(w)
                             || (qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w->parent())
                                 && !qobject_cast<QAbstractSpinBox*>(w->parent()));
        // The exception is the button Qt itself adds to a toolbar that is too narrow for its
        // actions.
        if (control && w->isVisible() && w->accessibleName().isEmpty() && w->objectName() != QLatin1String("qt_toolbar_ext_button"))
            unnamed << QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName();
    }
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
    auto* zoomIn = d->findChild<QToolBar*>(QStringLiteral("NavigationBar"))
                       ->widgetForAction(child<QAction>(*d, "act_ZoomIn"));
    QCOMPARE(zoomIn->accessibleName(), QStringLiteral("Zoom in"));
}

void TestPreview::zoomArithmetic()
{
    QCOMPARE(preview::zoomIn(1.0), 1.25);
    QCOMPARE(preview::zoomIn(1.1), 1.25);
    QCOMPARE(preview::zoomOut(1.1), 1.0);
    QCOMPARE(preview::zoomIn(16), 16.0);
    QCOMPARE(preview::zoomOut(0.1), 0.1);
    QCOMPARE(preview::parseZoom(QStringLiteral(" 150 % ")), 1.5);
    QCOMPARE(preview::parseZoom(QStringLiteral("5")), 0.0);      // below 10 %
    QCOMPARE(preview::parseZoom(QStringLiteral("2000")), 0.0);   // above 1600 %
    QCOMPARE(preview::withSuffix(QStringLiteral("a/b.PDF"), QStringLiteral("pdf")), QStringLiteral("a/b.PDF"));
    QCOMPARE(preview::withSuffix(QStringLiteral("a/b.x"), QStringLiteral("pdf")), QStringLiteral("a/b.x.pdf"));
}

void TestPreview::chosenRunOfRanges_data()
{
    using Ranges = PageRanges;
    QTest::addColumn<Ranges>("ranges");
    QTest::addColumn<QList<int>>("pages");
    QTest::newRow("none") << Ranges{} << QList<int>{};
    QTest::newRow("one") << Ranges{{3, 3}} << QList<int>{3};
    // {6, 4} is read as 4 to 6 and overlaps {5, 7}; the result is sorted and has each page once.
    QTest::newRow("backwards, overlapping, out of order") << Ranges{{6, 4}, {1, 1}, {5, 7}} << QList<int>{1, 4, 5, 6, 7};
    // Ranges are cut to the run of ten pages: -5 to 1 leaves 0 and 1, and 8 to 40 leaves 8 and 9.
    QTest::newRow("past either end") << Ranges{{-5, 1}, {8, 40}} << QList<int>{0, 1, 8, 9};
    QTest::newRow("wholly outside") << Ranges{{10, 12}, {-3, -1}} << QList<int>{};
}

// Checks two steps together: turning ranges into a list of page indexes, and building the run that
// holds those pages in that order.
void TestPreview::chosenRunOfRanges()
{
    QFETCH(PageRanges, ranges);
    QFETCH(QList<int>, pages);
    const auto whole = fixtures::tapeRun(numberedTexts(10));
    const std::vector<int> chosen = preview::chosenPages(ranges, 10);
    QCOMPARE(QList<int>(chosen.begin(), chosen.end()), pages);
    const auto run = preview::chosenRun(whole, chosen);
    if (pages.isEmpty()) {
        QCOMPARE(run, whole);   // nothing chosen: the whole run, not a copy
        return;
    }
    QCOMPARE(int(run->pages.size()), int(pages.size()));
    for (qsizetype i = 0; i < pages.size(); ++i)
        QVERIFY(run->pages[std::size_t(i)] == whole->pages[std::size_t(pages[i])]);
}

// A report without pages must still open: the actions that need a page are disabled, and
// navigation and zoom leave the current page at -1 without raising a message.
void TestPreview::emptyReport()
{
    MessageRecorder messages;
    auto d = show(std::make_shared<PreparedReport>());
    QCOMPARE(child<QLabel>(*d, "lbl_PageSize")->text(), QStringLiteral("No pages"));
    // The action's name is passed as the failure text, since the loop would otherwise not say
    // which one was enabled.
    for (const char* name : {"act_Print", "act_Save", "act_ExportPdf", "act_ExportPng", "act_QuickExport", "act_Next"})
        QVERIFY2(!child<QAction>(*d, name)->isEnabled(), name);
    QTest::keyClick(d.get(), Qt::Key_End);
    QTest::keyClick(d.get(), Qt::Key_Plus);
    trigger(*d, "act_ZoomWholePage");
    QCOMPARE(d->pageView()->currentPage(), -1);
    QCOMPARE(messages.texts(), QStringList());
}

QTEST_MAIN(TestPreview)
#include "test_preview.moc"
