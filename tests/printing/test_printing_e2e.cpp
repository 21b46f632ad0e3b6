// Prints label runs through the program's print path on a private CUPS scheduler with the
// Brother tape driver, and reads what the driver would send to the printer.
#include "CupsServer.h"
#include "PtRaster.h"

#include "CupsPrinters.h"
#include "DriverChoices.h"
#include "MessageRecorder.h"
#include "PrintDialog.h"
#include "ReportPrinter.h"
#include "LabelLayout.h"
#include "PreparedReport.h"
#include "PrintRun.h"
#include "TapeMedia.h"
#include "Units.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <cmath>

namespace {

const QString kP700 = QStringLiteral("TW_P700");       // 180 dpi, sends ESC i z per page
const QString kPT9700 = QStringLiteral("TW_PT9700");   // 360 dpi, sends ESC i c once
const QString kPdf = QStringLiteral("TW_PDF");

struct Model {
    double dpi = 180;
    int headPins = 128;
};

// Runs a job through the real scheduler; keeps each job's output, since every job replaces
// the file the queue writes to.
struct RecordingSubmitter {
    CupsServer* server = nullptr;
    std::vector<QByteArray> outputs;
    QString failure;

    printing::Submitter submitter()
    {
        return [this](const QString& printer, const printing::JobDocument& doc, QString* error) {
            const int id = printing::cups::submit(printer, doc, error);
            if (id <= 0)
                return 0;
            if (!server->waitForJob(printer, id, &failure)) {
                *error = failure;
                return 0;
            }
            QFile f(server->outputFile(printer));
            if (!f.open(QIODevice::ReadOnly)) {
                *error = failure = "no output file for " + printer;
                return 0;
            }
            outputs.push_back(f.readAll());
            return id;
        };
    }
};

std::shared_ptr<const report::PreparedReport> tapeRun(bool twelve, const QStringList& texts, int fontSize)
{
    report::Report rep;
    for (const QString& t : texts) {
        if (twelve)
            LabelLayout::AddTape12mmPage(rep, t, fontSize);
        else
            LabelLayout::AddTape9mmPage(rep, t, fontSize);
    }
    // A frame round the whole first label: it would ink the tape's edges and beyond.
    report::ReportPage* first = rep.pages().front().get();
    report::MemoView* frame = first->AddMemo();
    frame->SetBounds(-report::units::mm(first->LeftMargin), -report::units::mm(first->TopMargin),
                     report::units::mm(first->PaperWidth), report::units::mm(first->PaperHeight));
    frame->Frame.Typ = report::ftAll;
    frame->Frame.Width = report::units::mm(0.8);
    return rep.Prepare();
}

// Per page of the driver's output: raster lines against the label length, the tape width,
// and ink only within the tape's printable band.
void checkRaster(const QByteArray& bytes, const report::PreparedReport& rep, const std::vector<int>& order,
                 const Model& model, int tapeMm)
{
    const ptraster::Stream st = ptraster::parse(bytes);
    QVERIFY2(st.error.isEmpty(), qPrintable(st.error));
    QCOMPARE(st.pages.size(), order.size());
    const auto spec = printing::tapeSpecFor(tapeMm);
    QVERIFY(spec);
    const double pinsPerMm = model.dpi / 25.4;
    const double centre = (model.headPins - 1) / 2.0;
    const double halfBand = spec->printableMm * pinsPerMm / 2;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const ptraster::Page& page = st.pages[i];
        const auto label = printing::tapeLabelOf(rep.pages[std::size_t(order[i])]);
        QVERIFY(label);
        const QString where = QStringLiteral("page %1 (label %2, %3 mm)").arg(i + 1).arg(order[i] + 1).arg(label->lengthMm);
        const double printedMm = page.lines / pinsPerMm;
        QVERIFY2(std::abs(printedMm - label->lengthMm) <= 0.4,
                 qPrintable(where + QStringLiteral(": printed %1 mm (%2 lines)").arg(printedMm).arg(page.lines)));
        if (page.declaredLines)
            QCOMPARE(*page.declaredLines, page.lines);
        QVERIFY2(page.tapeWidthMm.value_or(-1) == tapeMm,
                 qPrintable(where + QStringLiteral(": tape %1 mm").arg(page.tapeWidthMm.value_or(-1))));
        QCOMPARE(page.bytesPerLine * 8, model.headPins);
        QVERIFY2(page.firstInkedPin >= 0, qPrintable(where + ": nothing printed"));
        QVERIFY2(page.firstInkedPin >= centre - halfBand && page.lastInkedPin <= centre + halfBand,
                 qPrintable(where + QStringLiteral(": ink on pins %1..%2, band %3..%4")
                                        .arg(page.firstInkedPin).arg(page.lastInkedPin)
                                        .arg(centre - halfBand).arg(centre + halfBand)));
        QCOMPARE(page.last, i + 1 == order.size());
        qInfo("%s: %d lines = %.2f mm, tape %d mm, ink on pins %d..%d of %d", qPrintable(where), page.lines,
              printedMm, tapeMm, page.firstInkedPin, page.lastInkedPin, model.headPins);
    }
}

} // namespace

class TestPrintingE2E : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The test command installs all of these (scripts/packages.d/test-printing.txt): a
        // missing one is a fault of the set-up, not a reason to skip.
        QVERIFY2(QFile::exists("/usr/lib/cups/filter/rastertoptch"),
                 "the Brother tape driver is missing (Debian package printer-driver-ptouch)");
        QVERIFY2(QFile::exists("/usr/lib/cups/filter/foomatic-rip"), "foomatic-rip is missing (Debian package cups-filters)");
        QVERIFY2(QFile::exists("/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd"),
                 "the generic PDF printer driver is missing (Debian package cups-filters)");
        QVERIFY2(QFile::exists("/usr/lib/cups/daemon/cups-driverd"), "cups-driverd is missing (Debian package cups)");
        QVERIFY2(!QStandardPaths::findExecutable("gs").isEmpty(), "ghostscript is missing (Debian package ghostscript)");
        QString why;
        QVERIFY2(FServer.start(&why), qPrintable("no private CUPS scheduler: " + why));
        const QStringList common{"printer-error-policy=abort-job"};
        QVERIFY2(FServer.addQueue(kP700, "ptouch:0/ppd/ptouch-driver/Brother-PT-P700-ptouch-pt.ppd",
                                  common + QStringList{"PageSize=tz-9"}, &why), qPrintable(why));
        QVERIFY2(FServer.addQueue(kPT9700, "ptouch:0/ppd/ptouch-driver/Brother-PT-9700PC-ptouch-pt.ppd",
                                  common + QStringList{"PageSize=tz-12"}, &why), qPrintable(why));
        QVERIFY2(FServer.addQueue(kPdf, "lsb/usr/cupsfilters/Generic-PDF_Printer-PDF.ppd",
                                  common + QStringList{"PageSize=A4"}, &why), qPrintable(why));
    }

    void cleanupTestCase() { FServer.stop(); }

    void queuesReportTheirMediaAndDriver()
    {
        QString why;
        const auto p700 = printing::cups::printerInfo(kP700, &why);
        QVERIFY2(p700, qPrintable(why));
        QVERIFY(p700->sizePerPageInOneJob);
        QVERIFY(p700->tapePrinter);
        QVERIFY(p700->loadedWidthMm);
        QVERIFY2(std::abs(*p700->loadedWidthMm - 9) < 0.5, qPrintable(QString::number(*p700->loadedWidthMm)));
        QVERIFY(p700->minLengthMm > 10 && p700->minLengthMm < 15);   // 36 pt
        QStringList keywords;
        for (const auto& o : p700->options)
            keywords << QString::fromLatin1(o.keyword);
        QVERIFY2(keywords.contains("AutoCut") && keywords.contains("AutoEject") && keywords.contains("ExtraMargin"),
                 qPrintable(keywords.join(' ')));
        QVERIFY(!keywords.contains("PageSize"));

        const auto pdf = printing::cups::printerInfo(kPdf, &why);
        QVERIFY2(pdf, qPrintable(why));
        QVERIFY(!pdf->tapePrinter);
        QVERIFY(pdf->loadedWidthMm && std::abs(*pdf->loadedWidthMm - 210) < 1);
    }

    void tapeRunsKeepEveryLength_data()
    {
        QTest::addColumn<QString>("queue");
        QTest::addColumn<bool>("twelve");
        QTest::addColumn<int>("copies");
        QTest::addColumn<bool>("onePerLabel");
        QTest::addColumn<double>("dpi");
        QTest::addColumn<int>("pins");
        // Three 9 mm labels of different lengths in one job on the 180 dpi model.
        QTest::newRow("9 mm, P700, one job") << kP700 << false << 1 << false << 180.0 << 128;
        // Twelve mm with two collated copies on the 360 dpi model.
        QTest::newRow("12 mm, PT-9700PC, 2 copies") << kPT9700 << true << 2 << false << 360.0 << 384;
        // A print system that keeps one size per job: one job per label.
        QTest::newRow("9 mm, P700, job per label") << kP700 << false << 1 << true << 180.0 << 128;
    }
    void tapeRunsKeepEveryLength()
    {
        QFETCH(QString, queue);
        QFETCH(bool, twelve);
        QFETCH(int, copies);
        QFETCH(bool, onePerLabel);
        QFETCH(double, dpi);
        QFETCH(int, pins);
        const QStringList texts = twelve ? QStringList{"SHELF 2", "ODF-12 TRAY 3 PORT 7"}
                                         : QStringList{"SKN+001", "IP 192.168.1.91", "FIBRE DRAWER 12 ROUTE-A"};
        const auto rep = tapeRun(twelve, texts, twelve ? 14 : 12);

        QString why;
        auto printer = printing::cups::printerInfo(queue, &why);
        QVERIFY2(printer, qPrintable(why));
        if (onePerLabel)
            printer->sizePerPageInOneJob = false;
        printing::PrintSettings settings;
        settings.pages = printing::allPages(*rep);
        settings.copies = copies;
        QVERIFY2(printing::printWarnings(*rep, settings.pages, *printer).isEmpty(),
                 qPrintable(printing::printWarnings(*rep, settings.pages, *printer).join('\n')));

        RecordingSubmitter rec{&FServer, {}, {}};
        const printing::PrintOutcome out = printing::printRun(*rep, *printer, settings, rec.submitter());
        QVERIFY2(out.ok, qPrintable(out.error + "\n" + rec.failure));

        std::vector<int> order;
        for (int c = 0; c < copies; ++c)
            for (int p = 0; p < int(texts.size()); ++p)
                order.push_back(p);
        const int tapeMm = twelve ? 12 : 9;
        if (onePerLabel) {
            QCOMPARE(rec.outputs.size(), order.size());
            for (std::size_t j = 0; j < order.size(); ++j)
                checkRaster(rec.outputs[j], *rep, {order[j]}, Model{dpi, pins}, tapeMm);
        } else {
            QCOMPARE(rec.outputs.size(), std::size_t(1));
            checkRaster(rec.outputs.front(), *rep, order, Model{dpi, pins}, tapeMm);
        }
    }

    void warnsBeforePrintingOnTheWrongTape()
    {
        QString why;
        const auto p700 = printing::cups::printerInfo(kP700, &why);   // 9 mm loaded
        QVERIFY2(p700, qPrintable(why));
        const auto twelve = tapeRun(true, {"SHELF 2"}, 14);
        const QStringList w = printing::printWarnings(*twelve, printing::allPages(*twelve), *p700);
        QVERIFY2(w.contains(QStringLiteral("The printer \"%1\" has 9 mm tape loaded, but these labels are for 12 mm tape.").arg(kP700)),
                 qPrintable(w.join('\n')));
        const auto shortOne = tapeRun(false, {"1"}, 8);
        const QStringList s = printing::printWarnings(*shortOne, printing::allPages(*shortOne), *p700);
        QCOMPARE(s.size(), 1);
        QVERIFY2(s.front().startsWith("Label 1 is ") && s.front().contains("shorter than the 12.7 mm"),
                 qPrintable(s.front()));
    }

    void sheetPrintsAsOneOrdinaryJob()
    {
        report::Report rep;
        for (int i = 0; i < 2; ++i) {
            report::ReportPage* page = rep.AddPage();   // A4 portrait
            report::MemoView* m = page->AddMemo();
            m->SetBounds(0, 0, report::units::mm(120), report::units::mm(10));
            m->Frame.Typ = report::ftAll;
            m->Text = QStringLiteral("KRONE BLOCK %1").arg(i + 1);
        }
        const auto prepared = rep.Prepare();
        QString why;
        const auto pdf = printing::cups::printerInfo(kPdf, &why);
        QVERIFY2(pdf, qPrintable(why));
        printing::PrintSettings settings;
        settings.pages = printing::allPages(*prepared);
        RecordingSubmitter rec{&FServer, {}, {}};
        const auto out = printing::printRun(*prepared, *pdf, settings, rec.submitter());
        QVERIFY2(out.ok, qPrintable(out.error + "\n" + rec.failure));
        QCOMPARE(out.jobIds.size(), std::size_t(1));
        QCOMPARE(rec.outputs.size(), std::size_t(1));
        // The generic PDF driver wraps the document in PJL; the PDF lies within.
        const QByteArray& raw = rec.outputs.front();
        const qsizetype from = raw.indexOf("%PDF-");
        const qsizetype to = raw.lastIndexOf("%%EOF");
        QVERIFY2(from >= 0 && to > from, qPrintable(QString::number(raw.size()) + " bytes, no PDF\n" + FServer.errorLog()));
        const QString pdfPath = FServer.outputFile(kPdf) + ".pdf";
        {
            QFile f(pdfPath);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(raw.mid(from, to + 5 - from));
        }
        QProcess info;
        info.start("pdfinfo", {"-l", "10", pdfPath});
        QVERIFY(info.waitForFinished(30000));
        const QString text = QString::fromUtf8(info.readAll());
        QVERIFY2(text.contains(QRegularExpression("Pages:\\s+2\\b")), qPrintable(text));
        QVERIFY2(text.contains(QRegularExpression("Page\\s+1 size:\\s+595\\.\\d* x 841\\.\\d*|Page\\s+1 size:\\s+595 x 842")),
                 qPrintable(text));

        QProcess toText;
        toText.start("pdftotext", {pdfPath, "-"});
        QVERIFY(toText.waitForFinished(30000));
        const QString words = QString::fromUtf8(toText.readAll());
        QVERIFY2(words.contains("KRONE BLOCK 1") && words.contains("KRONE BLOCK 2"), qPrintable(words));
    }

    // The user's way: the print dialog on the real queues, the driver's own options set in it.
    void printsFromTheDialogWithTheDriversOptions_data()
    {
        QTest::addColumn<QByteArray>("autoCut");
        QTest::addColumn<QByteArray>("autoEject");
        QTest::newRow("driver defaults") << QByteArray("True") << QByteArray("True");
        QTest::newRow("no cut, chain printing") << QByteArray("False") << QByteArray("False");
    }
    void printsFromTheDialogWithTheDriversOptions()
    {
        QFETCH(QByteArray, autoCut);
        QFETCH(QByteArray, autoEject);
        printing::forgetChoices();
        MessageRecorder messages;
        const auto rep = tapeRun(false, {"SKN+001", "IP 192.168.1.91", "FIBRE DRAWER 12 ROUTE-A"}, 12);
        const int before = FServer.lastJob();
        QString seen;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<printing::PrintDialog*>(QApplication::activeModalWidget());
            if (!dialog) {
                seen = "no print dialog";
                return;
            }
            dialog->findChild<QComboBox*>("cb_Printer")->setCurrentText(kP700);
            QComboBox* cut = dialog->driverOption("AutoCut");
            QComboBox* eject = dialog->driverOption("AutoEject");
            if (!cut || !eject) {
                seen = "no driver options";
                dialog->reject();
                return;
            }
            cut->setCurrentIndex(cut->findData(autoCut));
            eject->setCurrentIndex(eject->findData(autoEject));
            seen = dialog->warnings().join(' ');
            QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        });
        QVERIFY2(printing::printWithDialog(nullptr, *rep), qPrintable(seen + messages.texts().join('\n')));
        QVERIFY2(seen.isEmpty(), qPrintable(seen));
        QVERIFY(messages.entries().isEmpty());

        const std::vector<int> jobs = FServer.jobsAfter(kP700, before);
        QCOMPARE(jobs.size(), std::size_t(1));   // one job for the whole run
        const int job = jobs.front();
        QString why;
        QVERIFY2(FServer.waitForJob(kP700, job, &why), qPrintable(why));
        QFile f(FServer.outputFile(kP700));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray raster = f.readAll();
        checkRaster(raster, *rep, {0, 1, 2}, Model{180, 128}, 9);
        const ptraster::Stream st = ptraster::parse(raster);
        for (const ptraster::Page& page : st.pages) {
            QCOMPARE((page.mode & 0x40) != 0, autoCut == "True");
            QCOMPARE((page.expandedMode & 0x08) != 0, autoEject == "True");
        }
    }

private:
    CupsServer FServer;
};

QTEST_MAIN(TestPrintingE2E)
#include "test_printing_e2e.moc"
