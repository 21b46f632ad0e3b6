// The print path's logic without a print system: job planning, the turned tape pages,
// the checks before printing, and the print dialog over a stand-in printer list.
#include "DriverChoices.h"
#include "LabelLayout.h"
#include "MessageRecorder.h"
#include "PrintDialog.h"
#include "PrintPdf.h"
#include "PrintPlan.h"
#include "PrintRun.h"
#include "TapeMedia.h"
#include "TestFiles.h"
#include "Units.h"

#include <QSettings>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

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
    report::ReportPage* page = rep.AddPage();
    page->SetOrientation(report::poLandscape);
    page->PaperWidth = lengthMm;
    page->PaperHeight = widthMm;
    page->LeftMargin = page->TopMargin = page->RightMargin = page->BottomMargin = 0;
    report::MemoView* frame = page->AddMemo();
    frame->SetBounds(0, 0, mm(lengthMm), mm(widthMm));
    frame->Frame.Typ = report::ftAll;
    frame->Frame.Width = mm(1);
    // A mark at the label's start (left end) only.
    report::MemoView* start = page->AddMemo();
    start->SetBounds(0, 0, mm(3), mm(widthMm));
    start->Frame.Typ = report::ftAll;
    start->Frame.Width = mm(3);
    return rep.Prepare();
}

printing::PrinterInfo tapePrinter(double loadedMm = 9.17)
{
    printing::PrinterInfo p;
    p.name = "Tape";
    p.description = "Brother PT-P700";
    p.sizePerPageInOneJob = true;
    p.loadedWidthMm = loadedMm;
    p.loadedLengthMm = 100;
    p.tapePrinter = true;
    p.minLengthMm = 12.7;
    p.options = {{"AutoCut", "Auto Cut", "Finishing", {{"True", "AutoCut"}, {"False", "ContinuousPrinting"}}, "True"},
                 {"AutoEject", "Auto Eject", "Finishing", {{"True", "AutoEject"}, {"False", "ChainPrinting"}}, "True"}};
    return p;
}

printing::PrinterSource fakeSource(std::vector<printing::PrinterInfo> printers)
{
    return {[printers](QString* def) {
                QStringList names;
                for (const auto& p : printers)
                    names << p.name;
                if (def)
                    *def = names.value(0);
                return names;
            },
            [printers](const QString& name, QString* error) -> std::optional<printing::PrinterInfo> {
                for (const auto& p : printers)
                    if (p.name == name)
                        return p;
                *error = "The printer \"" + name + "\" cannot be reached: gone.";
                return std::nullopt;
            }};
}

} // namespace

class TestPrint : public QObject {
    Q_OBJECT
private slots:
    void init() { printing::forgetChoices(); }

    void plansJobs_data()
    {
        QTest::addColumn<int>("copies");
        QTest::addColumn<bool>("collate");
        QTest::addColumn<bool>("oneJob");
        QTest::addColumn<int>("jobs");
        QTest::addColumn<std::vector<int>>("order");
        QTest::newRow("one job") << 1 << true << true << 1 << std::vector<int>{0, 1, 2};
        QTest::newRow("collated copies") << 2 << true << true << 1 << std::vector<int>{0, 1, 2, 0, 1, 2};
        QTest::newRow("uncollated copies") << 2 << false << true << 1 << std::vector<int>{0, 0, 1, 1, 2, 2};
        QTest::newRow("job per label") << 2 << true << false << 6 << std::vector<int>{0, 1, 2, 0, 1, 2};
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
        std::vector<int> all;
        for (const auto& j : planned)
            all.insert(all.end(), j.pages.begin(), j.pages.end());
        QCOMPARE(all, order);
    }

    void pageRangeIsClamped()
    {
        QCOMPARE(printing::pageRange(5, 2, 3), (std::vector<int>{1, 2}));
        QCOMPARE(printing::pageRange(3, 0, 9), (std::vector<int>{0, 1, 2}));
        QVERIFY(printing::pageRange(3, 3, 2).empty());
    }

    void describesRuns()
    {
        const auto nine = tapeRun({"A", "IP 192.168.1.91"});
        const auto run = printing::describeRun(*nine, printing::allPages(*nine));
        QCOMPARE(run.kind, printing::RunKind::Tape);
        QCOMPARE(run.tapeWidthMm, 9.0);
        QCOMPARE(run.shortestPage, 0);

        report::Report sheets;
        sheets.AddPage();
        const auto a4 = sheets.Prepare();
        QCOMPARE(printing::describeRun(*a4, {0}).kind, printing::RunKind::Sheet);
        QCOMPARE(printing::describeRun(*a4, {}).kind, printing::RunKind::Empty);

        report::Report mixed;
        LabelLayout::AddTape9mmPage(mixed, "A", 12);
        LabelLayout::AddTape12mmPage(mixed, "B", 12);
        const auto m = mixed.Prepare();
        QCOMPARE(printing::printBlocker(*m, {0, 1}),
                 QStringLiteral("These labels need tapes of different widths (9 mm and 12 mm); print each width on its own."));
        QVERIFY(printing::printBlocker(*m, {1}).isEmpty());
        // A label shorter than its tape is wide is still a label on that tape.
        QCOMPARE(printing::tapeLabelOf(m->pages[1])->widthMm, 12.0);
    }

    void tapePageSizesAreWholePoints()
    {
        // 9 mm = 25.51 pt -> 26; 30 mm = 85.04 pt -> 85 (rounded, not up: at most 0.18 mm off).
        QCOMPARE(printing::tapePageSizePt(9, 30), QSizeF(26, 85));
        QCOMPARE(printing::tapePageSizePt(12, 45.5), QSizeF(34, 129));
        QCOMPARE(printing::tapePageSizePt(12, 0), QSizeF(34, 1));
    }

    void tapePageIsTurnedAndKeptInTheBand_data()
    {
        QTest::addColumn<int>("turn");
        QTest::addColumn<bool>("startAtBottom");
        QTest::newRow("plus 90") << int(printing::Turn::Plus90) << true;
        QTest::newRow("minus 90") << int(printing::Turn::Minus90) << false;
    }
    void tapePageIsTurnedAndKeptInTheBand()
    {
        QFETCH(int, turn);
        QFETCH(bool, startAtBottom);
        const auto rep = fullInkLabel(40, 9);
        const double dpi = 360;
        const QImage img = printing::tapePageImage(rep->pages.front(), 9, 7.05, printing::Turn(turn), dpi);
        img.save(testOutputDir("print") + QStringLiteral("/turned-%1.png").arg(turn));
        // Portrait: 26 pt across, 113 pt (40 mm) down.
        QCOMPARE(img.width(), int(std::lround(26 * dpi / 72)));
        QCOMPARE(img.height(), int(std::lround(113 * dpi / 72)));
        const QRect ink = inkBounds(img);
        const double pxPerMm = dpi / 25.4;
        const double centre = img.width() / 2.0;
        QVERIFY2(ink.left() >= centre - 7.05 / 2 * pxPerMm && ink.right() <= centre + 7.05 / 2 * pxPerMm,
                 qPrintable(QStringLiteral("ink %1..%2 of %3").arg(ink.left()).arg(ink.right()).arg(img.width())));
        QVERIFY(ink.width() > 6.5 * pxPerMm);   // the band is used, not shrunk
        QVERIFY(std::abs(ink.height() - 40 * pxPerMm) < 2);
        // The thick mark at the label's start lies at the end the turn puts it.
        const int markRow = startAtBottom ? img.height() - int(2 * pxPerMm) : int(2 * pxPerMm);
        const int otherRow = startAtBottom ? int(6 * pxPerMm) : img.height() - int(6 * pxPerMm);
        QVERIFY(qGray(img.pixel(int(centre), markRow)) < 128);
        QVERIFY(qGray(img.pixel(int(centre), otherRow)) > 128);
    }

    void tapePdfHasAPortraitPagePerLabel()
    {
        const auto rep = tapeRun({"SKN+001", "IP 192.168.1.91"});
        const QByteArray pdf = printing::tapePdf(*rep, {0, 1, 0}, 9, 7.05, printing::Turn::Plus90);
        QVERIFY(pdf.startsWith("%PDF-"));
        QCOMPARE(pdf.count("/Type /Page\n") + pdf.count("/Type /Page "), qsizetype(3));
        const QSizeF first = printing::tapePageSizePt(9, rep->pages[0].paperWidth);
        QVERIFY2(pdf.contains(QStringLiteral("/MediaBox [ 0 0 %1 %2 ]").arg(first.width()).arg(first.height()).toLatin1()),
                 pdf.left(2000).constData());
        QVERIFY(printing::tapePdf(*rep, {7}, 9, 7.05, printing::Turn::Plus90).isEmpty());
        QFile out(testOutputDir("print") + "/tape-run.pdf");
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(pdf);
    }

    void warnsWhatWouldComeOutWrong_data()
    {
        QTest::addColumn<double>("loaded");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("warnings");
        QTest::newRow("fits") << 9.17 << QStringList{"IP 192.168.1.91"} << QStringList{};
        QTest::newRow("wrong tape") << 12.0 << QStringList{"IP 192.168.1.91"}
                                    << QStringList{"The printer \"Tape\" has 12 mm tape loaded, but these labels are for 9 mm tape."};
        QTest::newRow("paper loaded") << 210.0 << QStringList{"IP 192.168.1.91"}
                                      << QStringList{"The printer \"Tape\" has 210 mm paper loaded, but these labels are for 9 mm tape."};
        QTest::newRow("one short") << 9.17 << QStringList{"IP 192.168.1.91", "1"}
                                   << QStringList{"Label 2 is 10.9 mm long, shorter than the 12.7 mm the printer \"Tape\" can cut."};
        QTest::newRow("two short") << 9.17 << QStringList{"IP 192.168.1.91", "1", "1"}
                                   << QStringList{"2 labels are shorter than the 12.7 mm the printer \"Tape\" can cut (label 2 is only 10.9 mm)."};
    }
    void warnsWhatWouldComeOutWrong()
    {
        QFETCH(double, loaded);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, warnings);
        const auto rep = tapeRun(texts);
        QCOMPARE(printing::printWarnings(*rep, printing::allPages(*rep), tapePrinter(loaded)), warnings);
    }

    void buildsOneJobOrOnePerLabel()
    {
        const auto rep = tapeRun({"SKN+001", "IP 192.168.1.91"});
        printing::PrintSettings s;
        s.pages = {0, 1};
        s.copies = 2;
        s.driverOptions = {{"AutoCut", "False"}};
        printing::PrinterInfo p = tapePrinter();
        QString error;
        auto docs = printing::buildJobs(*rep, p, s, &error);
        QCOMPARE(docs.size(), std::size_t(1));
        QCOMPARE(docs[0].format, QByteArray("application/vnd.cups-pdf"));
        QCOMPARE(docs[0].pageCount, 4);
        QVERIFY(std::find(docs[0].options.begin(), docs[0].options.end(),
                          std::pair<QByteArray, QByteArray>("AutoCut", "False")) != docs[0].options.end());

        p.sizePerPageInOneJob = false;
        docs = printing::buildJobs(*rep, p, s, &error);
        QCOMPARE(docs.size(), std::size_t(4));
        for (const auto& d : docs) {
            QCOMPARE(d.format, QByteArray("application/pdf"));
            QCOMPARE(d.pageCount, 1);
        }
        const QSizeF second = printing::tapePageSizePt(9, rep->pages[1].paperWidth);
        const auto pageSize = std::find_if(docs[1].options.begin(), docs[1].options.end(),
                                           [](const auto& o) { return o.first == "PageSize"; });
        QVERIFY(pageSize != docs[1].options.end());
        QCOMPARE(pageSize->second, QStringLiteral("Custom.26x%1").arg(second.height()).toLatin1());

        // A failing print system stops the run with one sentence.
        const auto out = printing::printRun(*rep, p, s, [](const QString&, const printing::JobDocument&, QString* why) {
            *why = "client-error-not-possible";
            return 0;
        });
        QVERIFY(!out.ok);
        QCOMPARE(out.error, QStringLiteral("Printing on \"Tape\" failed: client-error-not-possible."));
    }

    void dialogOffersTheDriverOptionsAndRemembersThem()
    {
        MessageRecorder messages;
        const auto rep = tapeRun({"SKN+001", "IP 192.168.1.91"});
        printing::PrinterInfo sheet;
        sheet.name = "Office";
        sheet.loadedWidthMm = 210;
        sheet.loadedLengthMm = 297;
        sheet.loadedMediaName = "A4";
        {
            printing::PrintDialog dialog(rep.get(), fakeSource({tapePrinter(), sheet}));
            dialog.show();
            auto* printerBox = dialog.findChild<QComboBox*>("cb_Printer");
            QCOMPARE(printerBox->currentText(), QStringLiteral("Tape"));
            QCOMPARE(dialog.findChild<QLabel*>("lbl_Run")->text(), QStringLiteral("2 labels on 9 mm tape"));
            QCOMPARE(dialog.findChild<QLabel*>("lbl_Media")->text(), QStringLiteral("9 mm tape (Brother PT-P700)"));
            QComboBox* cut = dialog.driverOption("AutoCut");
            QVERIFY(cut);
            QCOMPARE(cut->accessibleName(), QStringLiteral("Auto Cut"));
            QCOMPARE(cut->currentText(), QStringLiteral("AutoCut"));
            QVERIFY(dialog.findChild<QLabel*>("lbl_Warnings")->isHidden());
            cut->setCurrentIndex(cut->findData(QByteArray("False")));
            dialog.findChild<QSpinBox*>("spin_Copies")->setValue(3);

            // An office printer: the warning shows, and printing asks first.
            printerBox->setCurrentText("Office");
            QVERIFY(!dialog.driverOption("AutoCut"));
            auto* warn = dialog.findChild<QLabel*>("lbl_Warnings");
            QVERIFY(!warn->isHidden());
            QCOMPARE(warn->text(), QStringLiteral("The printer \"Office\" has A4 paper loaded, but these labels are for 9 mm tape."));
            messages.answerNext(false);
            QTest::mouseClick(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
            QVERIFY(dialog.isVisible());
            QCOMPARE(messages.entries().size(), 1);
            QCOMPARE(messages.entries().front().caption, QStringLiteral("Confirm"));
            QCOMPARE(messages.last(), warn->text() + " Print anyway?");

            printerBox->setCurrentText("Tape");
            QCOMPARE(dialog.driverOption("AutoCut")->currentText(), QStringLiteral("AutoCut"));
            dialog.driverOption("AutoCut")->setCurrentIndex(1);
            QTest::mouseClick(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            const printing::PrintSettings s = dialog.settings();
            QCOMPARE(s.copies, 3);
            QCOMPARE(s.pages, (std::vector<int>{0, 1}));
            QCOMPARE(s.driverOptions.front(), (std::pair<QByteArray, QByteArray>("AutoCut", "False")));
        }
        // The next dialog starts from the printer and the choices accepted last.
        printing::PrintDialog next(rep.get(), fakeSource({sheet, tapePrinter()}));
        QCOMPARE(next.findChild<QComboBox*>("cb_Printer")->currentText(), QStringLiteral("Tape"));
        QCOMPARE(next.driverOption("AutoCut")->currentText(), QStringLiteral("ContinuousPrinting"));
        // Kept per user under the program's own key, so a new program run starts from them too.
        QSettings store(QSettings::NativeFormat, QSettings::UserScope, "Tagwright", "Tagwright");
        QCOMPARE(store.value("Print/Printer").toString(), QStringLiteral("Tape"));
        QCOMPARE(store.value("Print/Choices/Tape/AutoCut").toString(), QStringLiteral("False"));
    }

    void dialogStopsWhatCannotPrint()
    {
        MessageRecorder messages;
        const auto rep = tapeRun({"SKN+001", "IP 192.168.1.91"});
        printing::PrintDialog dialog(rep.get(), fakeSource({}));
        dialog.show();
        QCOMPARE(dialog.findChild<QLabel*>("lbl_Media")->text(), QStringLiteral("No printer is set up."));
        QTest::mouseClick(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        QVERIFY(dialog.isVisible());
        QCOMPARE(messages.last(), QStringLiteral("No printer is set up."));

        printing::PrintDialog ranged(rep.get(), fakeSource({tapePrinter()}));
        ranged.show();
        QApplication::setActiveWindow(&ranged);
        QVERIFY(QTest::qWaitForWindowActive(&ranged));
        ranged.findChild<QSpinBox*>("spin_From")->setValue(2);
        ranged.findChild<QSpinBox*>("spin_To")->setValue(1);
        QTest::mouseClick(ranged.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        QVERIFY(ranged.isVisible());
        QCOMPARE(messages.last(), QStringLiteral("The page range holds no page."));
        QCOMPARE(QApplication::focusWidget(), ranged.findChild<QSpinBox*>("spin_From"));
    }

    void pageSetupKeepsTheDriverOptionsForTheNextPrint()
    {
        MessageRecorder messages;
        {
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
        QVERIFY(messages.entries().isEmpty());
        const auto rep = tapeRun({"SKN+001"});
        printing::PrintDialog print(rep.get(), fakeSource({tapePrinter()}));
        QCOMPARE(print.driverOption("AutoEject")->currentText(), QStringLiteral("ChainPrinting"));
    }

    void dialogScreenshot()
    {
        const auto rep = tapeRun({"SKN+001", "1"});
        printing::PrintDialog dialog(rep.get(), fakeSource({tapePrinter(12)}));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.grab().save(testOutputDir("print") + "/print-dialog.png");
    }
};

QTEST_MAIN(TestPrint)
#include "test_print.moc"
