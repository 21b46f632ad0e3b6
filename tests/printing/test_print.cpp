// The print path's logic without a print system: job planning, the turned tape pages,
// the checks before printing, and the print dialog over a stand-in printer list.
#include "DriverChoices.h"
#include "LabelLayout.h"
#include "MessageRecorder.h"
#include "PrintDialog.h"
#include "PrintPdf.h"
#include "PrintFixtures.h"
#include "PrintPlan.h"
#include "PrintRun.h"
#include "TapeMedia.h"
#include "TestFiles.h"
#include "Units.h"

#include <QAccessible>
#include <QSettings>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

// Drives the print code from planning to follow-up without a real printer. Small label reports are
// prepared in memory and handed to the job planner, the PDF writer, the print dialog and the job
// follower, and the results are compared with exact sentences, sizes and options. Callbacks take
// the place of the outside world: the printer list works on copied data, the print system is a
// lambda, and time is a counter that moves only when the follower pauses. The choices the dialog
// remembers outlive a single test, so they are cleared before each one. Page indices are
// zero-based in the calls, while the sentences and the dialog's range fields count labels from 1.
Q_DECLARE_METATYPE(std::vector<int>)

namespace {

using report::units::mm;

std::shared_ptr<const report::PreparedReport> tapeRun(const QStringList& texts, bool twelve = false)
{
    report::Report rep;
    for (const QString& t : texts) {
        if (twelve)
            LabelLayout::AddTape12mmPage(rep, t, 14);
        else
            LabelLayout::AddTape9mmPage(rep, t, 12);
    }
    return rep.Prepare();
}

// A label whose box covers the whole page, framed and black-filled with text: ink everywhere.
std::shared_ptr<const report::PreparedReport> fullInkLabel(double lengthMm, double widthMm)
{
    report::Report rep;
    addFramedTapePage(rep, lengthMm, widthMm, 1);
    // A mark at the label's start (left end) only.
    report::MemoView* start = rep.pages().back()->AddMemo();
    // The bar is 3 mm long and runs across the whole tape width, so it still shows after the page
    // has been turned and narrowed to the printable band.
    start->SetBounds(0, 0, mm(3), mm(widthMm));
    start->Frame.Typ = report::ftAll;
    // The frame line is as thick as the box is long, which turns the box into solid black. A thin
    // frame would leave the sample taken 2 mm from the end on white.
    start->Frame.Width = mm(3);
    return rep.Prepare();
}

// A tape printer with settings that raise no warning for a 9 mm label of normal length. The
// default 9.17 mm is 26 points, the whole-point size nearest to 9 mm (25.51 points), so the code
// under test has to accept it as 9 mm tape.
printing::PrinterInfo tapePrinter(double loadedMm = 9.17)
{
    printing::PrinterInfo p;
    p.name = "Tape";
    p.description = "Brother PT-P700";
    // Lets labels of different lengths share one job; buildsOneJobOrOnePerLabel turns it off to
    // get a job per label.
    p.sizePerPageInOneJob = true;
    p.loadedWidth = report::Mm(loadedMm);
    p.loadedLength = report::Mm(100);
    p.tapePrinter = true;
    // "1" at 10.9 mm falls below this limit, and the other texts used here stay above it.
    p.minLength = report::Mm(12.7);
    // Each option holds its keyword, the caption shown to the user, a group, the choices as
    // keyword and text, and the default keyword. The dialog shows the text ("AutoCut") but stores
    // and sends the keyword ("True"), so the tests select by keyword and compare by text.
    p.options = {{"AutoCut", "Auto Cut", "Finishing", {{"True", "AutoCut"}, {"False", "ContinuousPrinting"}}, "True"},
                 {"AutoEject", "Auto Eject", "Finishing", {{"True", "AutoEject"}, {"False", "ChainPrinting"}}, "True"}};
    return p;
}

// Builds the two callbacks the dialog takes: one lists the names and reports the default, the
// other looks a printer up by name. Both capture the vector by value, so the source stays valid
// after the caller's list is gone, and later changes to a test's own PrinterInfo do not reach the
// dialog.
printing::PrinterSource fakeSource(std::vector<printing::PrinterInfo> printers)
{
    return {[printers](QString* def) {
                QStringList names;
                for (const auto& p : printers)
                    names << p.name;
                // The first printer is the default, so a test picks the default by its order in
                // the list. With no printers, value(0) gives an empty string instead of reading
                // past the end. The caller may pass null when it does not want the default.
                if (def)
                    *def = names.value(0);
                return names;
            },
            [printers](const QString& name, QString* error) -> std::optional<printing::PrinterInfo> {
                for (const auto& p : printers)
                    if (p.name == name)
                        return p;
                *error = "The printer \"" + name + "\" cannot be reached: gone.";
                // An unknown name gives no printer and one sentence in error, which must point to
                // a string.
                return std::nullopt;
            }};
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row and reads its columns with QFETCH; column names and
// types must match on both sides.
class TestPrint : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and each data row. Without it, a printer or
    // cutting choice accepted in one dialog test would become the starting point of the next, and
    // results would depend on the order of the tests.
    void init() { printing::forgetChoices(); }

    void plansJobs_data()
    {
        QTest::addColumn<int>("copies");
        QTest::addColumn<bool>("collate");
        QTest::addColumn<bool>("oneJob");
        QTest::addColumn<int>("jobs");
        // The page indices of all planned jobs joined in sequence, so one column covers both a
        // single job and many.
        QTest::addColumn<std::vector<int>>("order");
        QTest::newRow("one job") << 1 << true << true << 1 << std::vector<int>{0, 1, 2};
        QTest::newRow("collated copies") << 2 << true << true << 1 << std::vector<int>{0, 1, 2, 0, 1, 2};
        // Uncollated copies repeat a page before moving on, giving 0, 0, 1, 1, 2, 2, where
        // collated ones repeat the whole run.
        QTest::newRow("uncollated copies") << 2 << false << true << 1 << std::vector<int>{0, 0, 1, 1, 2, 2};
        // Three pages in two copies without a shared job make 3 x 2 = 6 jobs, still in collated
        // order.
        QTest::newRow("job per label") << 2 << true << false << 6 << std::vector<int>{0, 1, 2, 0, 1, 2};
        // A count of 0 is planned as one copy, not as an empty run.
        QTest::newRow("no copies asked") << 0 << true << true << 1 << std::vector<int>{0, 1, 2};
    }
    void plansJobs()
    {
        QFETCH(int, copies);
        QFETCH(bool, collate);
        QFETCH(bool, oneJob);
        QFETCH(int, jobs);
        QFETCH(std::vector<int>, order);
        const auto planned = printing::planJobs({0, 1, 2}, copies, collate, oneJob);
        QCOMPARE(int(planned.size()), jobs);
        // Joining the jobs checks the order in which pages leave the printer, wherever the job
        // boundaries fall.
        std::vector<int> all;
        for (const auto& j : planned)
            all.insert(all.end(), j.pages.begin(), j.pages.end());
        QCOMPARE(all, order);
    }

    void pageRangeIsClamped()
    {
        // Takes the page count and a first and last page counted from 1, both included, and
        // returns zero-based indices: pages 2 to 3 of 5 become 1 and 2.
        QCOMPARE(printing::pageRange(5, 2, 3), (std::vector<int>{1, 2}));
        // Bounds outside the report are pulled in, so 0 to 9 of three pages means 1 to 3.
        QCOMPARE(printing::pageRange(3, 0, 9), (std::vector<int>{0, 1, 2}));
        // A range that runs backwards is neither swapped nor widened. It stays empty, and the
        // dialog turns that into its "holds no page" message.
        QVERIFY(printing::pageRange(3, 3, 2).empty());
    }

    void describesRuns()
    {
        const auto nine = tapeRun({"A", "IP 192.168.1.91"});
        const auto run = printing::describeRun(*nine, printing::allPages(*nine));
        QCOMPARE(run.kind, printing::RunKind::Tape);
        QCOMPARE(run.tapeWidth.value(), 9.0);
        // An index into the report: "A" takes less tape than the IP address, so page 0 is the
        // shortest.
        QCOMPARE(run.shortestPage, 0);

        report::Report sheets;
        sheets.AddPage();
        const auto a4 = sheets.Prepare();
        QCOMPARE(printing::describeRun(*a4, {0}).kind, printing::RunKind::Sheet);
        // The kind follows from the pages chosen, not from the report: this one has a page, but
        // with none selected the run is Empty.
        QCOMPARE(printing::describeRun(*a4, {}).kind, printing::RunKind::Empty);

        report::Report mixed;
        LabelLayout::AddTape9mmPage(mixed, "A", 12);
        LabelLayout::AddTape12mmPage(mixed, "B", 12);
        const auto m = mixed.Prepare();
        QCOMPARE(printing::printBlocker(*m, {0, 1}),
                 QStringLiteral("These labels need tapes of different widths (9 mm and 12 mm); print each width on its own."));
        // The conflict is judged over the selected pages only, so the 12 mm label of the same
        // mixed report prints by itself.
        QVERIFY(printing::printBlocker(*m, {1}).isEmpty());
        // A label shorter than its tape is wide is still a label on that tape.
        QCOMPARE(printing::tapeLabelOf(m->pages[1])->width.value(), 12.0);
    }

    void tapePageSizesAreExact()
    {
        // No rounding to whole points: 9 mm is 25.51 pt, 30 mm 85.04 pt; never below 1 pt.
        const QSizeF nine = printing::tapePageSizePt(report::Mm(9), report::Mm(30));
        // The tape's width becomes the page width and the label's length its height. The tolerance
        // of 1e-9 rules out whole-point rounding, since 26 points in place of 25.51 would miss by
        // almost half a point.
        QVERIFY2(std::abs(nine.width() - 9 * 72 / 25.4) < 1e-9 && std::abs(nine.height() - 30 * 72 / 25.4) < 1e-9,
                 qPrintable(QStringLiteral("%1 x %2").arg(nine.width()).arg(nine.height())));
        QCOMPARE(printing::tapePageSizePt(report::Mm(12), report::Mm(0)).height(), 1.0);
    }

    void tapePageIsTurnedAndKeptInTheBand_data()
    {
        // The enum goes through the table as an int and is cast back where the page is drawn.
        QTest::addColumn<int>("turn");
        // Where the label's left end lands after the turn: at the bottom for Plus90, at the top
        // for Minus90.
        QTest::addColumn<bool>("startAtBottom");
        QTest::newRow("plus 90") << int(printing::Turn::Plus90) << true;
        QTest::newRow("minus 90") << int(printing::Turn::Minus90) << false;
    }
    void tapePageIsTurnedAndKeptInTheBand()
    {
        QFETCH(int, turn);
        QFETCH(bool, startAtBottom);
        // Ink over the full 9 mm width is the hard case: without narrowing, the drawing would
        // reach beyond the 7.05 mm band.
        const auto rep = fullInkLabel(40, 9);
        const double dpi = 360;
        const QImage img = printing::tapePageImage(rep->pages.front(), report::Mm(9), report::Mm(7.05),
                                                         printing::Turn(turn), dpi);
        img.save(testOutputDir("print") + QStringLiteral("/turned-%1.png").arg(turn));
        // Portrait: 9 mm across, 40 mm down.
        QCOMPARE(img.width(), int(std::lround(9 / 25.4 * dpi)));
        // The label's length now runs down the image: 40 / 25.4 * 360 = 566.9, so 567 rows. Across
        // the tape it is 127.6, so 128 columns.
        QCOMPARE(img.height(), int(std::lround(40 / 25.4 * dpi)));
        const QRect ink = inkBounds(img);
        const double pxPerMm = dpi / 25.4;
        // Uses the unrounded width, 63.78 pixels, because half of the rounded 128 would shift the
        // band's limits by a fraction of a pixel. With 14.17 pixels per mm, the band then runs
        // from about 13.8 to 113.7.
        const double centre = 9 / 2.0 * pxPerMm;   // the page is the tape, to a fraction of a pixel
        QVERIFY2(ink.left() >= centre - 7.05 / 2 * pxPerMm && ink.right() <= centre + 7.05 / 2 * pxPerMm,
                 qPrintable(QStringLiteral("ink %1..%2 of %3").arg(ink.left()).arg(ink.right()).arg(img.width())));
        // An upper limit alone would also accept a tiny drawing. 6.5 mm is about 92 pixels of the
        // band's 99.9, which leaves some room at the edges.
        QVERIFY(ink.width() > 6.5 * pxPerMm);   // the band is used, not shrunk
        // Narrowing to the band may only act across the tape; the length has to stay at 40 mm,
        // within two pixels.
        QVERIFY(std::abs(ink.height() - 40 * pxPerMm) < 2);
        // The thick mark at the label's start lies at the end the turn puts it.
        const int markRow = startAtBottom ? img.height() - int(2 * pxPerMm) : int(2 * pxPerMm);
        // 6 mm in from the opposite end, well away from the bar. This spot must be light, so an
        // image that is black all over cannot pass on the first sample alone.
        const int otherRow = startAtBottom ? int(6 * pxPerMm) : img.height() - int(6 * pxPerMm);
        QVERIFY(qGray(img.pixel(int(centre), markRow)) < 128);
        QVERIFY(qGray(img.pixel(int(centre), otherRow)) > 128);
    }

    void tapePdfHasAPortraitPagePerLabel()
    {
        const auto rep = tapeRun({"SKN+001", "IP 192.168.1.91"});
        // Index 0 appears twice, as it would for a repeated label. The list decides the number and
        // order of the PDF pages, so two labels give three pages here.
        const QByteArray pdf = printing::tapePdf(*rep, {0, 1, 0}, report::Mm(9), report::Mm(7.05), printing::Turn::Plus90);
        QVERIFY(pdf.startsWith("%PDF-"));
        // Counts page objects by the character after the name, a line break or a space, so that
        // the page tree's "/Type /Pages" is not counted as well.
        QCOMPARE(pdf.count("/Type /Page\n") + pdf.count("/Type /Page "), qsizetype(3));
        // Each page its label's own size, to a hundredth of a point.
        const QRegularExpression box("/MediaBox \\[ 0 0 ([0-9.]+) ([0-9.]+) \\]");
        std::vector<QSizeF> boxes;
        for (auto it = box.globalMatch(QString::fromLatin1(pdf)); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            boxes.emplace_back(m.captured(1).toDouble(), m.captured(2).toDouble());
        }
        // Checked before the loop, which would otherwise pass without comparing anything if the
        // pattern matched no page box.
        QCOMPARE(boxes.size(), std::size_t(3));
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            // Only the middle PDF page shows label 1; the first and third show label 0. The label
            // pages lie on their side, so paperWidth is the length along the tape and becomes the
            // PDF page's height.
            const QSizeF want = printing::tapePageSizePt(report::Mm(9), rep->pages[i == 1 ? 1 : 0].paperWidth);
            QVERIFY2(std::abs(boxes[i].width() - want.width()) < 0.01 && std::abs(boxes[i].height() - want.height()) < 0.01,
                     qPrintable(QStringLiteral("page %1: %2 x %3").arg(i + 1).arg(boxes[i].width()).arg(boxes[i].height())));
        }
        // An index outside the report gives no PDF at all, not one with the remaining pages.
        QVERIFY(printing::tapePdf(*rep, {7}, report::Mm(9), report::Mm(7.05), printing::Turn::Plus90).isEmpty());
        QFile out(testOutputDir("print") + "/tape-run.pdf");
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(pdf);
    }

    void warnsWhatWouldComeOutWrong_data()
    {
        QTest::addColumn<double>("loaded");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("warnings");
        // 9.17 mm loaded and 9 mm wanted count as the same tape, so no warning is expected.
        QTest::newRow("fits") << 9.17 << QStringList{"IP 192.168.1.91"} << QStringList{};
        QTest::newRow("wrong tape") << 12.0 << QStringList{"IP 192.168.1.91"}
                                    << QStringList{"The printer \"Tape\" has 12 mm tape loaded, but these labels are for 9 mm tape."};
        // The same mismatch as in the row above, but at 210 mm the sentence speaks of paper
        // instead of tape.
        QTest::newRow("paper loaded") << 210.0 << QStringList{"IP 192.168.1.91"}
                                      << QStringList{"The printer \"Tape\" has 210 mm paper loaded, but these labels are for 9 mm tape."};
        // The label is named by its place counted from 1, so page index 1 is "Label 2".
        QTest::newRow("one short") << 9.17 << QStringList{"IP 192.168.1.91", "1"}
                                   << QStringList{"Label 2 is 10.9 mm long, shorter than the 12.7 mm the printer \"Tape\" can cut."};
        // Several short labels share one sentence with their count. Both are 10.9 mm here, and the
        // first of them is the example given.
        QTest::newRow("two short") << 9.17 << QStringList{"IP 192.168.1.91", "1", "1"}
                                   << QStringList{"2 labels are shorter than the 12.7 mm the printer \"Tape\" can cut (label 2 is only 10.9 mm)."};
    }
    void warnsWhatWouldComeOutWrong()
    {
        QFETCH(double, loaded);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, warnings);
        const auto rep = tapeRun(texts);
        // Comparing the whole list also catches an extra warning or a different order, not just a
        // wrong sentence.
        QCOMPARE(printing::printWarnings(*rep, printing::allPages(*rep), tapePrinter(loaded)), warnings);
    }

    // A driver file's list of sizes is the driver writer's: a long list or a long name is
    // shortened in the sentence that says none of them is for the run's tape.
    void namesTheSizesOfADriverWithoutOneForTheTape()
    {
        const auto rep = tapeRun({"IP 192.168.1.91"});
        printing::PrinterInfo p = tapePrinter(9.17);
        // The sizes hold a name, a width and a length. At 17 points this one is far from the 25.51
        // points of 9 mm tape, and its 300-character name is there to be cut to 25 in the
        // sentence.
        p.tapeSizes.push_back({QByteArray(300, 'x'), report::Points(17), report::Points(284)});
        for (int w : {34, 51, 68, 102, 10, 12, 14})
            p.tapeSizes.push_back({"tz-" + QByteArray::number(w), report::Points(w), report::Points(284)});
        const QStringList w = printing::printWarnings(*rep, printing::allPages(*rep), p);
        // Eight sizes are offered and six are named, in the driver's order; tz-12 and tz-14 become
        // "2 more".
        QCOMPARE(w, QStringList{QStringLiteral("The printer \"Tape\" offers no page size for 9 mm tape; it offers \"%1...\" "
                                               "(300 characters), tz-34, tz-51, tz-68, tz-102, tz-10 and 2 more.")
                                    .arg(QString(25, u'x'))});
        // One that rounds to the 9 mm the printer reports is the run's, and the job names it.
        p.tapeSizes.push_back({"tz-9", report::Points(26), report::Points(284)});
        QVERIFY(printing::printWarnings(*rep, printing::allPages(*rep), p).isEmpty());
        printing::PrintSettings s;
        s.pages = {0};
        QString error;
        const auto docs = printing::buildJobs(*rep, p, s, &error);
        QCOMPARE(docs.size(), std::size_t(1));
        // With a matching size on offer, the job carries the driver's own name for it. A printer
        // that lists no tape sizes gets a Custom size instead, as buildsOneJobOrOnePerLabel shows.
        QVERIFY(std::find(docs[0].options.begin(), docs[0].options.end(),
                          std::pair<QByteArray, QByteArray>("PageSize", "tz-9")) != docs[0].options.end());
    }

    void buildsOneJobOrOnePerLabel()
    {
        const auto rep = tapeRun({"SKN+001", "IP 192.168.1.91"});
        printing::PrintSettings s;
        s.pages = {0, 1};
        // Two labels in two copies make four printed pages: one document of four, or four
        // documents of one.
        s.copies = 2;
        s.driverOptions = {{"AutoCut", "False"}};
        printing::PrinterInfo p = tapePrinter();
        QString error;
        auto docs = printing::buildJobs(*rep, p, s, &error);
        QCOMPARE(docs.size(), std::size_t(1));
        // The shared job has a different document type from the single-label jobs below, which go
        // out as plain application/pdf.
        QCOMPARE(docs[0].format, QByteArray("application/vnd.cups-pdf"));
        QCOMPARE(docs[0].pageCount, 4);
        QVERIFY(std::find(docs[0].options.begin(), docs[0].options.end(),
                          std::pair<QByteArray, QByteArray>("AutoCut", "False")) != docs[0].options.end());

        // The printer now takes only one page size per job, and since the labels differ in length,
        // every label and every copy needs a job of its own.
        p.sizePerPageInOneJob = false;
        docs = printing::buildJobs(*rep, p, s, &error);
        QCOMPARE(docs.size(), std::size_t(4));
        for (const auto& d : docs) {
            QCOMPARE(d.format, QByteArray("application/pdf"));
            QCOMPARE(d.pageCount, 1);
        }
        // Document 1 is the second label only while copies come out collated, which the settings
        // do without being told; uncollated, it would be the first label again.
        const QSizeF second = printing::tapePageSizePt(report::Mm(9), rep->pages[1].paperWidth);
        const auto pageSize = std::find_if(docs[1].options.begin(), docs[1].options.end(),
                                           [](const auto& o) { return o.first == "PageSize"; });
        QVERIFY(pageSize != docs[1].options.end());
        // The custom size is in whole points: 25.51 becomes 26, and the 38.43 mm label, about
        // 108.9 points, becomes 109.
        QCOMPARE(pageSize->second, QStringLiteral("Custom.26x%1").arg(qRound(second.height())).toLatin1());
        // Every tape job asks for the PDF to PostScript converter that keeps each page's size.
        for (const auto& d : docs)
            QVERIFY(std::find(d.options.begin(), d.options.end(),
                              std::pair<QByteArray, QByteArray>("pdftops-renderer", "gs")) != d.options.end());

        // A failing print system stops the run with one sentence.
        const auto out = printing::printRun(*rep, p, s, [](const QString&, const printing::JobDocument&, QString* why) {
            *why = "client-error-not-possible";
            // A job id of 0 tells printRun that the submission failed, and the reason is read from
            // the string. printRun adds the printer's name and the full stop.
            return 0;
        });
        QVERIFY(!out.ok);
        QCOMPARE(out.error, QStringLiteral("Printing on \"Tape\" failed: client-error-not-possible."));
    }

    void dialogOffersTheDriverOptionsAndRemembersThem()
    {
        // Records the messages the dialog raises and answers its questions, so a modal box does
        // not hold up the test.
        MessageRecorder messages;
        const auto rep = tapeRun({"SKN+001", "IP 192.168.1.91"});
        printing::PrinterInfo sheet;
        sheet.name = "Office";
        sheet.loadedWidth = report::Mm(210);
        sheet.loadedLength = report::Mm(297);
        sheet.loadedMediaName = "A4";
        {
            printing::PrintDialog dialog(rep.get(), fakeSource({tapePrinter(), sheet}));
            dialog.show();
            auto* printerBox = dialog.findChild<QComboBox*>("cb_Printer");
            QCOMPARE(printerBox->currentText(), QStringLiteral("Tape"));
            // The two labels are 26.79 and 38.43 mm long, 65.22 mm together, shown with one
            // decimal.
            QCOMPARE(dialog.findChild<QLabel*>("lbl_Run")->text(), QStringLiteral("2 labels on 9 mm tape: 65.2 mm of tape"));
            QCOMPARE(dialog.findChild<QLabel*>("lbl_Media")->text(), QStringLiteral("9 mm tape (Brother PT-P700)"));
            QComboBox* cut = dialog.driverOption("AutoCut");
            QVERIFY(cut);
            QCOMPARE(cut->accessibleName(), QStringLiteral("Auto Cut"));
            QCOMPARE(cut->currentText(), QStringLiteral("AutoCut"));
            QVERIFY(dialog.findChild<QLabel*>("lbl_Warnings")->isHidden());
            // Selected by keyword, the value the driver receives, which does not depend on the
            // text shown or on the order of the choices.
            cut->setCurrentIndex(cut->findData(QByteArray("False")));
            dialog.findChild<QSpinBox*>("spin_Copies")->setValue(3);

            // An office printer: the warning shows, and printing asks first.
            printerBox->setCurrentText("Office");
            // The option boxes belong to the selected printer and are rebuilt on a change.
            // Pointers obtained from driverOption before the switch, such as cut, must not be used
            // after it.
            QVERIFY(!dialog.driverOption("AutoCut"));
            auto* warn = dialog.findChild<QLabel*>("lbl_Warnings");
            QVERIFY(!warn->isHidden());
            QCOMPARE(warn->text(), QStringLiteral("The printer \"Office\" has A4 paper loaded, but these labels are for 9 mm tape."));
            // The answer has to be set before the click, because the question comes up while the
            // click is being handled. Answering no leaves the dialog open.
            messages.answerNext(false);
            QTest::mouseClick(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
            QVERIFY(dialog.isVisible());
            QCOMPARE(messages.entries().size(), 1);
            QCOMPARE(messages.entries().front().caption, QStringLiteral("Confirm"));
            QCOMPARE(messages.last(), warn->text() + " Print anyway?");

            printerBox->setCurrentText("Tape");
            // The "False" picked earlier was never accepted, so returning to this printer shows
            // the driver's default again.
            QCOMPARE(dialog.driverOption("AutoCut")->currentText(), QStringLiteral("AutoCut"));
            dialog.driverOption("AutoCut")->setCurrentIndex(1);
            QTest::mouseClick(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            const printing::PrintSettings s = dialog.settings();
            // The number of copies was set before both printer changes and survives them, unlike
            // the option choices.
            QCOMPARE(s.copies, 3);
            QCOMPARE(s.pages, (std::vector<int>{0, 1}));
            QCOMPARE(s.driverOptions.front(), (std::pair<QByteArray, QByteArray>("AutoCut", "False")));
        }
        // The next dialog starts from the printer and the choices accepted last.
        printing::PrintDialog next(rep.get(), fakeSource({sheet, tapePrinter()}));
        // The sheet printer comes first in this list and is therefore the source's default, so
        // "Tape" can only come from the remembered choice.
        QCOMPARE(next.findChild<QComboBox*>("cb_Printer")->currentText(), QStringLiteral("Tape"));
        QCOMPARE(next.driverOption("AutoCut")->currentText(), QStringLiteral("ContinuousPrinting"));
        // Kept per user under the program's own key, so a new program run starts from them too.
        QSettings store(QSettings::NativeFormat, QSettings::UserScope, "Tagwright", "Tagwright");
        QCOMPARE(store.value("Print/Printer").toString(), QStringLiteral("Tape"));
        // Choices are stored by printer and option, and as the keyword, not the text on screen.
        QCOMPARE(store.value("Print/Choices/Tape/AutoCut").toString(), QStringLiteral("False"));
    }

    void dialogStopsWhatCannotPrint()
    {
        MessageRecorder messages;
        const auto rep = tapeRun({"SKN+001", "IP 192.168.1.91"});
        // With an empty list the dialog still opens and explains what to do; only OK is refused.
        printing::PrintDialog dialog(rep.get(), fakeSource({}));
        dialog.show();
        QCOMPARE(dialog.findChild<QLabel*>("lbl_Media")->text(), QStringLiteral("No printer is set up: add a network printer, or export a PDF from the preview."));
        QTest::mouseClick(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        QVERIFY(dialog.isVisible());
        QCOMPARE(messages.last(), QStringLiteral("No printer is set up."));

        printing::PrintDialog ranged(rep.get(), fakeSource({tapePrinter()}));
        ranged.show();
        // QApplication::focusWidget() reports a widget only for the active window, so the dialog
        // is activated and waited for before the focus check at the end.
        QApplication::setActiveWindow(&ranged);
        QVERIFY(QTest::qWaitForWindowActive(&ranged));
        // From 2 to 1 is a backwards range on a run of two labels. Neither field is out of bounds
        // by itself, so the test is only about how they relate.
        ranged.findChild<QSpinBox*>("spin_From")->setValue(2);
        ranged.findChild<QSpinBox*>("spin_To")->setValue(1);
        QTest::mouseClick(ranged.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        QVERIFY(ranged.isVisible());
        QCOMPARE(messages.last(), QStringLiteral("The page range holds no page."));
        // After the refusal the focus goes to the first range field, where the user can correct
        // the entry.
        QCOMPARE(QApplication::focusWidget(), ranged.findChild<QSpinBox*>("spin_From"));
    }

    void pageSetupKeepsTheDriverOptionsForTheNextPrint()
    {
        MessageRecorder messages;
        {
            // A null report puts the dialog in page setup mode: it has another title and hides the
            // copies, while the printer and its options can still be changed and accepted.
            printing::PrintDialog setup(nullptr, fakeSource({tapePrinter()}));
            setup.show();
            QCOMPARE(setup.windowTitle(), QStringLiteral("Page setup"));
            QVERIFY(setup.findChild<QWidget*>("grp_Copies")->isHidden());
            QComboBox* eject = setup.driverOption("AutoEject");
            QVERIFY(eject);
            eject->setCurrentIndex(eject->findData(QByteArray("False")));
            QTest::mouseClick(setup.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
            QCOMPARE(setup.result(), int(QDialog::Accepted));
        }
        // Accepting the setup has no run to check, so no warning or question may appear.
        QVERIFY(messages.entries().isEmpty());
        const auto rep = tapeRun({"SKN+001"});
        printing::PrintDialog print(rep.get(), fakeSource({tapePrinter()}));
        // The second dialog has a report and is a separate object, so the choice can only have
        // reached it through the remembered settings.
        QCOMPARE(print.driverOption("AutoEject")->currentText(), QStringLiteral("ChainPrinting"));
    }

    // The run with the tape it takes, the loaded tape and the warnings, as the user sees them
    // and as assistive technology reads them: the caption as the name, the value as the
    // description, both kept current.
    void dialogTellsTheRunToEveryone()
    {
        const auto rep = tapeRun({"SKN+001", "IP 192.168.1.91"});   // 26.79 + 38.43 mm
        printing::PrinterInfo stopped = tapePrinter();
        stopped.name = "Stopped";
        stopped.stopped = true;
        stopped.stateMessage = "Cassette being changed";
        stopped.stateReasons = {"paused"};
        printing::PrintDialog dialog(rep.get(), fakeSource({tapePrinter(), stopped}));
        dialog.show();
        // Compares what is drawn with what a screen reader gets. The QVERIFY and QCOMPARE macros
        // return from this lambda only, so after a failure the test is marked as failed but the
        // later checks still run.
        auto check = [&](const char* name, const QString& caption, const QString& value) {
            auto* label = dialog.findChild<QLabel*>(name);
            QVERIFY2(label, name);
            QCOMPARE(label->text(), value);
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(label);
            QVERIFY2(iface, name);
            QCOMPARE(iface->text(QAccessible::Name), caption);
            QCOMPARE(iface->text(QAccessible::Description), value);
        };
        check("lbl_Run", "Labels", "2 labels on 9 mm tape: 65.2 mm of tape");
        check("lbl_Media", "Loaded", "9 mm tape (Brother PT-P700)");
        check("lbl_Warnings", "Warnings", "");
        dialog.findChild<QSpinBox*>("spin_Copies")->setValue(3);
        check("lbl_Run", "Labels", "6 labels on 9 mm tape: 195.6 mm of tape");
        // Starting at label 2 drops the first one, and the three copies still apply: 3 x 38.43 =
        // 115.29 mm.
        dialog.findChild<QSpinBox*>("spin_From")->setValue(2);
        check("lbl_Run", "Labels", "3 labels on 9 mm tape: 115.3 mm of tape");

        dialog.findChild<QComboBox*>("cb_Printer")->setCurrentText("Stopped");
        check("lbl_Warnings", "Warnings", "The printer \"Stopped\" is stopped: Cassette being changed.");
        // Changes only the local printer, as the dialog holds a copy. With no message from the
        // printer, the sentence falls back on the state reasons, here "paused".
        stopped.stateMessage.clear();
        QCOMPARE(printing::printWarnings(*rep, {0}, stopped),
                 QStringList{"The printer \"Stopped\" is stopped: paused."});
        // A queue can be running and still refuse jobs. That has a sentence of its own, with the
        // same reason added.
        stopped.stopped = false;
        stopped.acceptingJobs = false;
        QCOMPARE(printing::printWarnings(*rep, {0}, stopped),
                 QStringList{"The printer \"Stopped\" does not accept jobs: paused."});
    }

    // After submitting, the jobs are followed until the print system is through with them,
    // for as long as it makes progress; on a clock of the test's own, a question every 150 ms.
    void followsTheJobs_data()
    {
        using S = printing::JobState;
        // A negative number cannot be mistaken for a JobState in these rows; the query below turns
        // it into an empty answer.
        constexpr int gone = -1;   // the print system does not answer
        QTest::addColumn<QList<int>>("states");   // what the print system answers, in turn
        QTest::addColumn<QList<int>>("pages");    // pages done with each answer (the last one on)
        QTest::addColumn<bool>("printerStopped");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("printerReason");
        // How long the jobs may go without progress before the follower gives up. It is not a
        // limit on the whole run.
        QTest::addColumn<int>("stallMs");
        QTest::addColumn<bool>("ok");
        // Separates labels that may still come out from those that have failed. Both have ok
        // false, but only the waiting ones can still print.
        QTest::addColumn<bool>("waiting");
        QTest::addColumn<QString>("message");
        const QList<int> none{0};
        QTest::newRow("through") << QList<int>{int(S::Pending), int(S::Processing), int(S::Completed)} << none << false
                                 << "" << "" << 60000 << true << false << "";
        QTest::newRow("aborted") << QList<int>{int(S::Processing), int(S::Aborted)} << none << false << "Filter failed"
                                 << "" << 60000 << false << false << "Printing on \"Tape\" failed: Filter failed.";
        QTest::newRow("stopped, no reason") << QList<int>{int(S::Stopped)} << none << false << "" << "" << 60000 << false
                                            << false << "Printing on \"Tape\" failed: the print system stopped the job.";
        QTest::newRow("cancelled") << QList<int>{int(S::Canceled)} << none << false << "" << "" << 60000 << false << false
                                   << "Printing on \"Tape\" failed: the job was cancelled.";
        // The job itself is merely pending; the reason the labels wait comes from the printer's
        // state.
        QTest::newRow("queue stopped") << QList<int>{int(S::Pending)} << none << true << "" << "Paused." << 60000 << false
                                       << true << "The labels wait in the queue of \"Tape\", which is stopped: Paused.";
        QTest::newRow("held") << QList<int>{int(S::Held)} << none << false << "job-hold-until-specified" << "" << 60000
                              << false << true << "The labels are held in the queue of \"Tape\": job-hold-until-specified.";
        // With no allowance beyond the little that the labels add, a job that stays pending is
        // soon given up as waiting, not as failed.
        QTest::newRow("never through") << QList<int>{int(S::Pending)} << none << false << "" << "" << 0 << false << true
                                       << "The labels still wait in the queue of \"Tape\".";
        // 40 pages, one per answer: six seconds in all against a bound of one without progress.
        QList<int> pages, printing;
        for (int p = 1; p <= 40; ++p) {
            pages << p;
            printing << int(S::Processing);
        }
        // Each new page count restarts the wait, so 40 steps of 150 ms, about 6 seconds, pass
        // under a bound of 1 second.
        QTest::newRow("progressing far past the bound")
            << (QList<int>(printing) << int(S::Completed)) << pages << false << "" << "" << 1000 << true << false << "";
        // Here the count stays at 40 after the last listed answer, so the bound starts to run and
        // the printer's reason is added to the sentence.
        QTest::newRow("progress, then none") << (QList<int>(printing) << int(S::Processing)) << pages << false << ""
                                             << "Unable to connect to the printer." << 1000 << false << true
                                             << "The labels are still printing on \"Tape\", with no progress for 1 second: "
                                                "Unable to connect to the printer.";
        QTest::newRow("printing, never a page") << QList<int>{int(S::Processing)} << none << false << "" << "" << 20000
                                                << false << true
                                                << "The labels are still printing on \"Tape\", with no progress for 20 seconds.";
        QTest::newRow("print system gone") << QList<int>{int(S::Pending), int(S::Processing), gone} << QList<int>{0, 0, 0}
                                           << false << "" << "" << 60000 << false << false
                                           << "The print system stopped answering; 3 labels may not have printed.";
        QTest::newRow("gone at once") << QList<int>{gone} << none << false << "" << "" << 60000 << false << false
                                      << "The print system stopped answering; 3 labels may not have printed.";
        // Three missing answers in a row are about 450 ms of silence. The follower has to keep
        // asking and accept the completion that follows.
        QTest::newRow("a moment without an answer") << QList<int>{int(S::Processing), gone, gone, gone, int(S::Completed)}
                                                    << none << false << "" << "" << 60000 << true << false << "";
        // Without answers, only the bound on answers counts, however short the one on progress.
        QTest::newRow("gone, short progress bound") << QList<int>{int(S::Processing), gone} << none << false << "" << ""
                                                    << 200 << false << false
                                                    << "The print system stopped answering; 3 labels may not have printed.";
    }
    void followsTheJobs()
    {
        QFETCH(QList<int>, states);
        QFETCH(QList<int>, pages);
        QFETCH(bool, printerStopped);
        QFETCH(QString, reason);
        QFETCH(QString, printerReason);
        QFETCH(int, stallMs);
        QFETCH(bool, ok);
        QFETCH(bool, waiting);
        QFETCH(QString, message);
        int asked = 0;
        int paused = 0;
        qint64 now = 0;
        const printing::JobQuery query = [&](const QString& printer, int id) -> std::optional<printing::JobStatus> {
            // Answers only for the printer and job that were submitted. A wrong name or id would
            // look like a print system that is gone and fail the row.
            if (printer != "Tape" || id != 7)
                return std::nullopt;
            const int turn = asked++;
            // Past the end of the list the last state repeats, so a row lists only the changes and
            // the follower may ask as often as it likes.
            const int state = states.value(std::min(turn, int(states.size()) - 1));
            if (state < 0)
                return std::nullopt;
            printing::JobStatus st;
            st.state = printing::JobState(state);
            st.pagesDone = pages.value(std::min(turn, int(pages.size()) - 1));
            st.reason = reason;
            st.printerReason = printerReason;
            st.printerStopped = printerStopped;
            return st;
        };
        printing::PrintOutcome submitted;
        submitted.ok = true;
        submitted.jobIds = {7};
        // Runs parallel to jobIds: job 7 carries three labels, which is where the "3 labels" in
        // the sentences comes from.
        submitted.jobLabels = {3};
        printing::FollowOptions options;
        options.stallMs = stallMs;
        // Moves the clock instead of sleeping, so a row that covers a minute finishes at once. The
        // follower must take its time from the clock below, or the two would drift apart.
        options.pause = [&](int ms) {
            ++paused;
            now += ms;
        };
        options.clock = [&] { return now; };
        const printing::PrintOutcome out = printing::followJobs(tapePrinter(), submitted, query, options);
        QCOMPARE(out.ok, ok);
        QCOMPARE(out.waiting, waiting);
        QCOMPARE(out.error, message);
        QCOMPARE(out.jobIds, std::vector<int>{7});
        // One pause between two questions and none after the last: the follower returns as soon as
        // the outcome is known.
        QCOMPARE(paused, asked - 1);
        // When answers stop, the follower has to wait out lostMs but not much longer. The two
        // extra polls leave room for the answers that came before the silence.
        if (!ok && !waiting && message.contains("stopped answering"))
            QVERIFY2(now >= options.lostMs && now < options.lostMs + 2 * options.pollMs, qPrintable(QString::number(now)));
    }

    // The filters may say nothing until they have been through a whole large run: the bound
    // grows with the labels still open.
    void largeRunGetsTimeBeforeItsFirstPage()
    {
        using S = printing::JobState;
        qint64 now = 0;
        // Captured by reference, so the same query serves both runs with a different completion
        // time.
        qint64 firstPageAt = 0;
        const printing::JobQuery query = [&](const QString&, int) -> std::optional<printing::JobStatus> {
            printing::JobStatus st;
            st.state = now < firstPageAt ? S::Processing : S::Completed;
            return st;
        };
        printing::PrintOutcome submitted;
        submitted.ok = true;
        submitted.jobIds = {1};
        // The allowance grows by 20 ms per label, so 10000 labels add 200 s to the basic 60 s and
        // the bound is 260 s.
        submitted.jobLabels = {10000};   // 60 s and 200 s for the labels
        printing::FollowOptions options;
        options.pause = [&](int ms) { now += ms; };
        options.clock = [&] { return now; };
        // Completion at 250 s lies inside the 260 s, although not a single page was reported on
        // the way.
        firstPageAt = 250000;
        QVERIFY(printing::followJobs(tapePrinter(), submitted, query, options).ok);
        now = 0;
        // At 270 s the job would complete too late; the follower has given up at 260 s, the figure
        // in the sentence.
        firstPageAt = 270000;
        QCOMPARE(printing::followJobs(tapePrinter(), submitted, query, options).error,
                 QStringLiteral("The labels are still printing on \"Tape\", with no progress for 260 seconds."));
    }

    // The labels counted are those of the jobs not yet through, each with its copies.
    void lostPrintSystemCountsWhatMayNotHavePrinted()
    {
        using S = printing::JobState;
        qint64 now = 0;
        const printing::JobQuery query = [&](const QString&, int id) -> std::optional<printing::JobStatus> {
            // Job 1 is completed, while jobs 2 and 3 never get an answer and stay open until the
            // follower gives up.
            if (id != 1)
                return std::nullopt;
            printing::JobStatus st;
            st.state = S::Completed;
            return st;
        };
        printing::PrintOutcome submitted;
        submitted.ok = true;
        submitted.jobIds = {1, 2, 3};
        // The two labels of job 1 are through and not counted. The open jobs add 1 + 0, which also
        // tests the singular "1 label".
        submitted.jobLabels = {2, 1, 0};
        printing::FollowOptions options;
        options.pause = [&](int ms) { now += ms; };
        options.clock = [&] { return now; };
        printing::PrintOutcome out = printing::followJobs(tapePrinter(), submitted, query, options);
        QCOMPARE(out.error, QStringLiteral("The print system stopped answering; 1 label may not have printed."));
        submitted.jobLabels.clear();   // a caller that did not say
        out = printing::followJobs(tapePrinter(), submitted, query, options);
        // With no label counts there is no number to give, so the sentence names the labels
        // without one and does not claim 0.
        QCOMPARE(out.error, QStringLiteral("The print system stopped answering; the labels may not have printed."));
    }

    void dialogScreenshot()
    {
        const auto rep = tapeRun({"SKN+001", "1"});
        // Set up so that there is something to warn about: 12 mm tape is loaded for 9 mm labels,
        // and "1" is shorter than the printer can cut.
        printing::PrintDialog dialog(rep.get(), fakeSource({tapePrinter(12)}));
        dialog.show();
        dialog.findChild<QSpinBox*>("spin_Copies")->setValue(2);
        // Waits until the window is on screen before it is captured. The picture is only saved for
        // a person to look at and is not compared with anything.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.grab().save(testOutputDir("print") + "/print-dialog.png");
    }
};

// Supplies main() and, in a build with Qt Widgets, a QApplication, which the dialogs need. The moc
// include below has to stay because the Q_OBJECT class is defined in this source file; without it
// the class's meta-object code would be missing at link time.
QTEST_MAIN(TestPrint)
#include "test_print.moc"
