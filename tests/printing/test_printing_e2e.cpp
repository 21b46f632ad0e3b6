// Prints label runs through the program's print path on a private CUPS scheduler with the
// Brother tape driver, and reads what the driver would send to the printer.
#include "CableWrapPages.h"
#include "CodeReaders.h"
#include "CupsServer.h"
#include "PatchPanelPages.h"
#include "PrintFixtures.h"
#include "PtRaster.h"

#include "CupsPrinters.h"
#include "DriverChoices.h"
#include "MessageRecorder.h"
#include "PreviewDialog.h"
#include "PrintDialog.h"
#include "ReportPrinter.h"
#include "LabelLayout.h"
#include "Media.h"
#include "SimpleLabelPages.h"
#include "PreparedReport.h"
#include "PrintRun.h"
#include "TapeMedia.h"
#include "TestFiles.h"
#include "Units.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cups/cups.h>

#include <cmath>
#include <csignal>

namespace {

const QString kP700 = QStringLiteral("TW_P700");       // 180 dpi, sends ESC i z per page
const QString kPT9700 = QStringLiteral("TW_PT9700");   // 360 dpi, sends ESC i c once
const QString kPdf = QStringLiteral("TW_PDF");
const QString kStopped = QStringLiteral("TW_STOPPED");       // a P700 queue someone stops
const QString kRejecting = QStringLiteral("TW_REJECTING");   // a P700 queue that refuses jobs
const QString kBrokenAborts = QStringLiteral("TW_BROKEN_ABORTS");   // its driver is missing; the job is aborted
const QString kDeviceGone = QStringLiteral("TW_DEVICE_GONE");       // its device cannot be written; the queue stops
const QString kPostScript = QStringLiteral("TW_PS");   // a PostScript printer: cups-filters' pdftops
const QString kP700Model = QStringLiteral("ptouch:0/ppd/ptouch-driver/Brother-PT-P700-ptouch-pt.ppd");
const QString kP900W = QStringLiteral("TW_P900W");     // 360 dpi, 560 pins: tz-4 ... tz-36, hs-6 ... hs-24
const QString kFewSizes = QStringLiteral("TW_FEW_SIZES");   // a PostScript tape driver of four sizes, written here

// What the filters and the driver's whole raster lines can hold (a line is 0.14 mm at 180 dpi).
constexpr double kLengthToleranceMm = 0.2;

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
    frame->SetBounds(-report::units::mm(first->LeftMargin.value()), -report::units::mm(first->TopMargin.value()),
                     report::units::mm(first->PaperWidth.value()), report::units::mm(first->PaperHeight.value()));
    frame->Frame.Typ = report::ftAll;
    frame->Frame.Width = report::units::mm(0.8);
    return rep.Prepare();
}

// Labels of given lengths, each framed edge to edge with its length written on it.
std::shared_ptr<const report::PreparedReport> lengthRun(bool twelve, const QList<double>& lengths)
{
    const double tape = twelve ? 12 : 9;
    report::Report rep;
    for (double length : lengths) {
        report::MemoView* frame = addFramedTapePage(rep, length, tape, 0.5);
        frame->HAlign = report::haCenter;
        frame->VAlign = report::vaCenter;
        frame->Font.Size = 8;
        frame->Text = QString::number(length);
    }
    return rep.Prepare();
}

// A tape driver's file of the sizes given (name, width in points, all 284 pt long), in the
// naming of printer-driver-ptouch, for a PostScript printer: cups-filters writes PostScript.
QByteArray tapeDriverPpd(const QList<QPair<QByteArray, int>>& sizes)
{
    QByteArray ppd =
        "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
        "*LanguageEncoding: ISOLatin1\n*PCFileName: \"FEW.PPD\"\n*Manufacturer: \"Test\"\n*Product: \"(Few sizes)\"\n"
        "*ModelName: \"Tape printer of few sizes\"\n*ShortNickName: \"Tape printer of few sizes\"\n"
        "*NickName: \"Tape printer of few sizes\"\n*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n"
        "*ColorDevice: False\n*DefaultColorSpace: Gray\n*FileSystem: False\n*Throughput: \"1\"\n"
        "*LandscapeOrientation: Plus90\n*TTRasterizer: Type42\n";
    QByteArray sizeLines, regionLines, areaLines, dimensionLines;
    for (const auto& [name, width] : sizes) {
        const QByteArray w = QByteArray::number(width);
        const QByteArray code = "\"<</PageSize[" + w + " 284]/ImagingBBox null>>setpagedevice\"\n";
        sizeLines += "*PageSize " + name + "/" + name + ": " + code;
        regionLines += "*PageRegion " + name + "/" + name + ": " + code;
        areaLines += "*ImageableArea " + name + ": \"0 0 " + w + " 284\"\n";
        dimensionLines += "*PaperDimension " + name + ": \"" + w + " 284\"\n";
    }
    const QByteArray first = sizes.front().first;
    ppd += "*OpenUI *PageSize/Media Size: PickOne\n*OrderDependency: 10 AnySetup *PageSize\n*DefaultPageSize: " + first
           + "\n" + sizeLines + "*CloseUI: *PageSize\n";
    ppd += "*OpenUI *PageRegion: PickOne\n*OrderDependency: 10 AnySetup *PageRegion\n*DefaultPageRegion: " + first
           + "\n" + regionLines + "*CloseUI: *PageRegion\n";
    ppd += "*DefaultImageableArea: " + first + "\n" + areaLines + "*DefaultPaperDimension: " + first + "\n" + dimensionLines;
    ppd += "*VariablePaperSize: True\n*MaxMediaWidth: \"100000\"\n*MaxMediaHeight: \"100000\"\n*HWMargins: 0 0 0 0\n"
           "*CustomPageSize True: \"pop pop pop <</PageSize[5 -2 roll]/ImagingBBox null>>setpagedevice\"\n"
           "*ParamCustomPageSize Width: 1 points 36 100000\n*ParamCustomPageSize Height: 2 points 36 100000\n"
           "*ParamCustomPageSize WidthOffset: 3 points 0 0\n*ParamCustomPageSize HeightOffset: 4 points 0 0\n"
           "*ParamCustomPageSize Orientation: 5 int 0 0\n";
    return ppd;
}

// Per page of the driver's output: raster lines against the label length, the width the
// printer is told (the one it reports for the medium), and ink only within the medium's
// printable band.
void checkRaster(const QByteArray& bytes, const report::PreparedReport& rep, const std::vector<int>& order,
                 const Model& model, const report::Medium& medium)
{
    const ptraster::Stream st = ptraster::parse(bytes);
    QVERIFY2(st.error.isEmpty(), qPrintable(st.error));
    QCOMPARE(st.pages.size(), order.size());
    const int tapeMm = medium.statusWidth;
    const double pinsPerMm = model.dpi / 25.4;
    const double centre = (model.headPins - 1) / 2.0;
    const double halfBand = medium.printable.value() * pinsPerMm / 2;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const ptraster::Page& page = st.pages[i];
        const auto label = printing::tapeLabelOf(rep.pages[std::size_t(order[i])]);
        QVERIFY(label);
        const QString where = QStringLiteral("page %1 (label %2, %3 mm)").arg(i + 1).arg(order[i] + 1).arg(label->length.value());
        const double printedMm = page.lines / pinsPerMm;
        QVERIFY2(std::abs(printedMm - label->length.value()) <= kLengthToleranceMm,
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

void checkRaster(const QByteArray& bytes, const report::PreparedReport& rep, const std::vector<int>& order,
                 const Model& model, int tapeMm)
{
    const report::Medium* tape = report::tapeOfWidth(report::Mm(tapeMm));
    QVERIFY(tape);
    checkRaster(bytes, rep, order, model, *tape);
}

// Opens the print dialog as the preview does and lets `act` work in it (it must press Print
// or Cancel); returns what printing returned, or a note of what was missing.
struct DialogRun {
    bool printed = false;
    QString problem;
};
DialogRun printThroughDialog(const report::PreparedReport& rep, const std::function<void(printing::PrintDialog&)>& act)
{
    DialogRun run;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<printing::PrintDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            run.problem = "no print dialog";
            return;
        }
        act(*dialog);
    });
    run.printed = printing::printWithDialog(nullptr, rep);
    return run;
}

QLabel* valueLabel(printing::PrintDialog& dialog, const char* name)
{
    auto* label = dialog.findChild<QLabel*>(name);
    if (!label)
        qFatal("No control: %s", name);
    return label;
}

// What assistive technology is told of a widget: name and description.
QString accessibleText(QWidget* w, QAccessible::Text which)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(which) : QStringLiteral("<no accessible interface>");
}

void pressPrint(printing::PrintDialog& dialog)
{
    QTest::mouseClick(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
}

// The page sizes of a PDF or PostScript document, in millimetres, read by poppler (with
// PostScript first made PDF by Ghostscript).
std::vector<QSizeF> documentPagesMm(const QByteArray& raw, const QString& scratch, QString* why)
{
    QByteArray pdf = raw;
    if (const qsizetype from = raw.indexOf("%PDF-"); from >= 0)
        pdf = raw.mid(from, raw.lastIndexOf("%%EOF") + 5 - from);   // the generic PDF driver wraps it in PJL
    else if (const qsizetype ps = raw.indexOf("%!PS"); ps >= 0) {
        QFile f(scratch + "/doc.ps");
        if (!f.open(QIODevice::WriteOnly) || f.write(raw.mid(ps)) < 0) {
            *why = "cannot write " + f.fileName();
            return {};
        }
        f.close();
        QProcess gs;
        gs.start("ps2pdf", {scratch + "/doc.ps", scratch + "/doc.pdf"});
        if (!gs.waitForFinished(60000) || gs.exitCode() != 0) {
            *why = "ps2pdf failed: " + QString::fromLocal8Bit(gs.readAllStandardError());
            return {};
        }
        QFile p(scratch + "/doc.pdf");
        pdf = p.open(QIODevice::ReadOnly) ? p.readAll() : QByteArray();
    } else {
        *why = QStringLiteral("neither PDF nor PostScript: %1 bytes").arg(raw.size());
        return {};
    }
    QFile f(scratch + "/pages.pdf");
    if (!f.open(QIODevice::WriteOnly) || f.write(pdf) != pdf.size()) {
        *why = "cannot write " + f.fileName();
        return {};
    }
    f.close();
    QProcess info;
    info.start("pdfinfo", {"-l", "1000", f.fileName()});
    info.waitForFinished(30000);
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    std::vector<QSizeF> out;
    const QRegularExpression size("Page\\s+\\d+ size:\\s+([0-9.]+) x ([0-9.]+) pts");
    for (auto it = size.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out.emplace_back(m.captured(1).toDouble() * 25.4 / 72, m.captured(2).toDouble() * 25.4 / 72);
    }
    if (out.empty())
        *why = "no pages in pdfinfo's answer: " + text;
    return out;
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
        QVERIFY2(FServer.addQueue(kP700, kP700Model, common + QStringList{"PageSize=tz-9"}, &why), qPrintable(why));
        QVERIFY2(FServer.addQueue(kPT9700, "ptouch:0/ppd/ptouch-driver/Brother-PT-9700PC-ptouch-pt.ppd",
                                  common + QStringList{"PageSize=tz-12"}, &why), qPrintable(why));
        QVERIFY2(FServer.addQueue(kPdf, "lsb/usr/cupsfilters/Generic-PDF_Printer-PDF.ppd",
                                  common + QStringList{"PageSize=A4"}, &why), qPrintable(why));
        QVERIFY2(FServer.addQueue(kPostScript, "drv:///sample.drv/generic.ppd", common, &why), qPrintable(why));
        QVERIFY2(FServer.addQueue(kP900W, "ptouch:0/ppd/ptouch-driver/Brother-PT-P900W-ptouch-pt.ppd",
                                  common + QStringList{"PageSize=tz-12"}, &why), qPrintable(why));
        QVERIFY(FScratch.isValid());
        const QString fewPpd = FScratch.filePath("few-sizes.ppd");
        {
            QFile f(fewPpd);
            const QByteArray text = tapeDriverPpd({{"tz-6", 17}, {"tz-9", 26}, {"hs-12", 33}, {"tz-12", 34}});
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(text) == text.size());
        }
        QVERIFY2(FServer.addQueueWithPpd(kFewSizes, fewPpd, common, &why), qPrintable(why));
        for (const QString& q : {kStopped, kRejecting})
            QVERIFY2(FServer.addQueue(q, kP700Model, common + QStringList{"PageSize=tz-9"}, &why), qPrintable(why));
        // The P700's driver file with its raster program gone, as where the driver package
        // is half removed: every job fails in the filters.
        QByteArray ppd = FServer.driverFile(kP700Model, &why);
        QVERIFY2(ppd.contains("| rastertoptch "), qPrintable(why + ppd.left(200)));
        ppd.replace("| rastertoptch ", "| rastertoptch-not-installed ");
        const QString brokenPpd = FScratch.filePath("broken.ppd");
        {
            QFile f(brokenPpd);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(ppd) == ppd.size());
        }
        QVERIFY2(FServer.addQueueWithPpd(kBrokenAborts, brokenPpd, common + QStringList{"PageSize=tz-9"}, &why),
                 qPrintable(why));
        // CUPS's default policy for a device that fails: the queue stops, the job waits.
        QVERIFY2(FServer.addQueue(kDeviceGone, kP700Model, {"printer-error-policy=stop-printer", "PageSize=tz-9"}, &why,
                                  "file:///nonexistent/tw/out"),
                 qPrintable(why));
    }

    void cleanupTestCase() { FServer.stop(); }

    void queuesReportTheirMediaAndDriver()
    {
        QString why;
        const auto p700 = printing::cups::printerInfo(kP700, &why);
        QVERIFY2(p700, qPrintable(why));
        QVERIFY(p700->sizePerPageInOneJob);
        QVERIFY(p700->tapePrinter);
        QVERIFY(p700->loadedWidth);
        QVERIFY2(std::abs(p700->loadedWidth->value() - 9) < 0.5, qPrintable(QString::number(p700->loadedWidth->value())));
        QVERIFY(p700->minLength.value() > 10 && p700->minLength.value() < 15);   // 36 pt
        QStringList keywords;
        for (const auto& o : p700->options)
            keywords << QString::fromLatin1(o.keyword);
        QVERIFY2(keywords.contains("AutoCut") && keywords.contains("AutoEject") && keywords.contains("ExtraMargin"),
                 qPrintable(keywords.join(' ')));
        QVERIFY(!keywords.contains("PageSize"));

        const auto pdf = printing::cups::printerInfo(kPdf, &why);
        QVERIFY2(pdf, qPrintable(why));
        QVERIFY(!pdf->tapePrinter);
        QVERIFY(pdf->loadedWidth && std::abs(pdf->loadedWidth->value() - 210) < 1);
    }

    void tapeRunsKeepEveryLength_data()
    {
        QTest::addColumn<bool>("twelve");   // 12 mm on the 360 dpi PT-9700PC, else 9 mm on the 180 dpi P700
        QTest::addColumn<int>("copies");
        QTest::addColumn<bool>("collate");
        QTest::addColumn<bool>("onePerLabel");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QList<double>>("lengths");   // labels of these lengths instead of texts
        const QStringList nine{"SKN+001", "IP 192.168.1.91", "FIBRE DRAWER 12 ROUTE-A"};
        const QStringList twelve{"SHELF 2", "ODF-12 TRAY 3 PORT 7"};
        const QList<double> byText;
        // Labels of different lengths in one job; copies collated; one job per label where
        // the print system keeps one size per job.
        QTest::newRow("9 mm, one job") << false << 1 << true << false << nine << byText;
        QTest::newRow("12 mm, 2 copies") << true << 2 << true << false << twelve << byText;
        QTest::newRow("9 mm, job per label") << false << 1 << true << true << nine << byText;
        // Neighbours within 2 mm of each other, the next one longer or shorter: the filters
        // must not take one for the other's size.
        QTest::newRow("9 mm, near lengths, longer") << false << 1 << true << false << QStringList{}
                                                    << QList<double>{31.55, 32.87, 48.48, 40, 41.5};
        QTest::newRow("9 mm, near lengths, shorter") << false << 1 << true << false << QStringList{}
                                                     << QList<double>{40, 38.5, 60, 45.3, 44.1, 43.2};
        QTest::newRow("9 mm, near lengths, 2 copies uncollated") << false << 2 << false << false << QStringList{}
                                                                 << QList<double>{27.4, 28.9, 27.8};
        QTest::newRow("12 mm, near lengths, longer") << true << 1 << true << false << QStringList{}
                                                     << QList<double>{25.3, 26.9, 70, 71.8};
        QTest::newRow("12 mm, near lengths, shorter") << true << 1 << true << false << QStringList{}
                                                      << QList<double>{52.2, 50.5, 49.9, 30};
        QTest::newRow("9 mm, equal lengths") << false << 1 << true << false << QStringList{} << QList<double>{35, 35, 35};
        QTest::newRow("12 mm, equal lengths") << true << 1 << true << false << QStringList{} << QList<double>{42.4, 42.4};
        // Shelf labels one digit apart, as the dialogs lay them out.
        QTest::newRow("9 mm, shelf labels") << false << 1 << true << false
                                            << QStringList{"SHELF 8", "SHELF 9", "SHELF 10", "SHELF 11", "SHELF 1"} << byText;
        QTest::newRow("12 mm, shelf labels") << true << 1 << true << false
                                             << QStringList{"SHELF 9", "SHELF 10", "SHELF 11"} << byText;
    }
    void tapeRunsKeepEveryLength()
    {
        QFETCH(bool, twelve);
        QFETCH(int, copies);
        QFETCH(bool, collate);
        QFETCH(bool, onePerLabel);
        QFETCH(QStringList, texts);
        QFETCH(QList<double>, lengths);
        const QString queue = twelve ? kPT9700 : kP700;
        const Model model = twelve ? Model{360, 384} : Model{180, 128};
        const auto rep = lengths.isEmpty() ? tapeRun(twelve, texts, twelve ? 14 : 12) : lengthRun(twelve, lengths);
        const int labels = int(rep->pages.size());

        QString why;
        auto printer = printing::cups::printerInfo(queue, &why);
        QVERIFY2(printer, qPrintable(why));
        if (onePerLabel)
            printer->sizePerPageInOneJob = false;
        printing::PrintSettings settings;
        settings.pages = printing::allPages(*rep);
        settings.copies = copies;
        settings.collate = collate;
        QVERIFY2(printing::printWarnings(*rep, settings.pages, *printer).isEmpty(),
                 qPrintable(printing::printWarnings(*rep, settings.pages, *printer).join('\n')));

        RecordingSubmitter rec{&FServer, {}, {}};
        const printing::PrintOutcome out = printing::printRun(*rep, *printer, settings, rec.submitter());
        QVERIFY2(out.ok, qPrintable(out.error + "\n" + rec.failure));

        std::vector<int> order;
        for (int c = 0; c < copies; ++c)
            for (int p = 0; p < labels; ++p)
                order.push_back(settings.collate ? p : (c * labels + p) / copies);
        const int tapeMm = twelve ? 12 : 9;
        if (onePerLabel) {
            QCOMPARE(rec.outputs.size(), order.size());
            for (std::size_t j = 0; j < order.size(); ++j)
                checkRaster(rec.outputs[j], *rep, {order[j]}, model, tapeMm);
        } else {
            QCOMPARE(out.jobIds.size(), std::size_t(1));
            QCOMPARE(rec.outputs.size(), std::size_t(1));
            checkRaster(rec.outputs.front(), *rep, order, model, tapeMm);
        }
    }

    // A patch panel strip comes out at its length to a raster line, its marks on the lines
    // of the panel's block edges and group gaps; a wrap beside it keeps its own length.
    void stripAndWrapKeepTheirLengths()
    {
        const Model model{180, 128};
        TRec_PatchPanel strip;
        strip.Count = 12;
        strip.Pitch = 12.7;
        strip.Group = 4;
        strip.GroupGap = 3;
        strip.Lead = 4;
        strip.Tail = 6;
        TRec_CableWrap wrap;
        wrap.Texts = QStringLiteral("W1");
        wrap.Diameter = 7;
        QVERIFY(!CheckPatchPanel(strip) && !CheckCableWrap(wrap));
        report::Report rep;
        AddPatchPanelPages(rep, strip);
        AddCableWrapPages(rep, wrap);
        const auto prepared = rep.Prepare();

        QString why;
        auto printer = printing::cups::printerInfo(kP700, &why);
        QVERIFY2(printer, qPrintable(why));
        printing::PrintSettings settings;
        settings.pages = printing::allPages(*prepared);
        RecordingSubmitter rec{&FServer, {}, {}};
        const printing::PrintOutcome out = printing::printRun(*prepared, *printer, settings, rec.submitter());
        QVERIFY2(out.ok, qPrintable(out.error + "\n" + rec.failure));
        QCOMPARE(rec.outputs.size(), std::size_t(1));
        checkRaster(rec.outputs.front(), *prepared, {0, 1}, model, 9);

        const ptraster::Stream st = ptraster::parse(rec.outputs.front());
        const double lineMm = 25.4 / model.dpi;
        const double length = patchPanelLengthMm(strip, strip.Count);
        const ptraster::Page& page = st.pages.front();
        QVERIFY2(std::abs(page.lines * lineMm - length) <= lineMm,
                 qPrintable(QStringLiteral("%1 lines for %2 mm").arg(page.lines).arg(length)));
        QVERIFY(std::abs(st.pages[1].lines * lineMm - LabelLayout::cableWrapLengthMm(7, wrap.Overlap)) <= lineMm);

        // The marks are the lines inked across most of the printable band; no text is.
        const int band = int(7 / lineMm);
        QList<double> marks;   // centres in mm, in feed order
        for (int i = 0; i < page.lines;) {
            if (page.inkedPins[std::size_t(i)] < band * 8 / 10) {
                ++i;
                continue;
            }
            const int start = i;
            while (i < page.lines && page.inkedPins[std::size_t(i)] >= band * 8 / 10)
                ++i;
            marks << (start + i) / 2.0 * lineMm;
        }
        QList<double> expected;
        for (int k = 0; k + 1 < strip.Count; ++k) {
            const double end = patchPanelBlockCentreMm(strip, k) + strip.Pitch / 2;
            expected << ((k + 1) % strip.Group == 0 ? end + strip.GroupGap / 2 : end);
        }
        QCOMPARE(marks.size(), expected.size());
        // The driver may feed the strip from either end, and starts its first line up to a
        // line from the page's edge: the marks lie a line from their places once that shift,
        // the same for all of them, is taken out.
        const bool reversed = std::abs(marks.front() - expected.front()) > std::abs(marks.front() - (length - expected.back()));
        QList<double> wanted;
        double shift = 0;
        for (qsizetype k = 0; k < marks.size(); ++k) {
            wanted << (reversed ? length - expected[marks.size() - 1 - k] : expected[k]);
            shift += (marks[k] - wanted[k]) / double(marks.size());
        }
        QVERIFY2(std::abs(shift) <= 1.5 * lineMm, qPrintable(QStringLiteral("marks %1 mm off").arg(shift)));
        for (qsizetype k = 0; k < marks.size(); ++k)
            QVERIFY2(std::abs(marks[k] - shift - wanted[k]) <= lineMm,
                     qPrintable(QStringLiteral("mark %1 at %2 mm, not %3").arg(k + 1).arg(marks[k] - shift).arg(wanted[k])));
        qInfo("strip %.2f mm: %d lines; %lld marks within a line of their places, all %.3f mm off%s", length,
              page.lines, static_cast<long long>(marks.size()), shift, reversed ? " (fed from its end)" : "");
    }

    // The codes beside the texts read off what the driver sends to the head: each raster line
    // one line of dots along the tape, each pin one dot across it.
    void codesReadFromThePrintedRaster_data()
    {
        QTest::addColumn<bool>("twelve");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("format");
        const int qr = int(LabelLayout::TCodeKind::QR), dm = int(LabelLayout::TCodeKind::DataMatrix);
        const int bar = int(LabelLayout::TCodeKind::Code128);
        QTest::newRow("QR 9 mm") << false << qr << "MicroQRCode";
        QTest::newRow("Data Matrix 9 mm") << false << dm << "DataMatrix";
        QTest::newRow("Code 128 9 mm") << false << bar << "Code128";
        QTest::newRow("QR 12 mm") << true << qr << "MicroQRCode";
        QTest::newRow("Code 128 12 mm") << true << bar << "Code128";
    }
    void codesReadFromThePrintedRaster()
    {
        QFETCH(bool, twelve);
        QFETCH(int, kind);
        QFETCH(QString, format);
        const QStringList texts{"2A4S1C201P3", "SHELF 2"};
        report::Report rep;
        LabelLayout::AddSimpleLabelPages(rep, texts, twelve ? LabelLayout::TapeWidth::Tape12mm : LabelLayout::TapeWidth::Tape9mm,
                                         1, LabelLayout::TCodeKind(kind));
        const auto prepared = rep.Prepare();
        QString why;
        const auto printer = printing::cups::printerInfo(twelve ? kPT9700 : kP700, &why);
        QVERIFY2(printer, qPrintable(why));
        printing::PrintSettings settings;
        settings.pages = printing::allPages(*prepared);
        RecordingSubmitter rec{&FServer, {}, {}};
        const printing::PrintOutcome out = printing::printRun(*prepared, *printer, settings, rec.submitter());
        QVERIFY2(out.ok, qPrintable(out.error + "\n" + rec.failure));
        QCOMPARE(rec.outputs.size(), std::size_t(1));
        const ptraster::Stream st = ptraster::parse(rec.outputs.front());
        QVERIFY2(st.error.isEmpty(), qPrintable(st.error));
        QCOMPARE(st.pages.size(), std::size_t(texts.size()));
        for (std::size_t p = 0; p < st.pages.size(); ++p) {
            const ptraster::Page& page = st.pages[p];
            const int pins = page.bytesPerLine * 8;
            // The head prints mirrored, for the tape is read through its back: the first pin
            // is the far edge of the label as it is seen. A white border round the tape, as a
            // scanner sees the label on a light panel.
            constexpr int border = 16;
            QImage image(pins + 2 * border, int(page.rows.size()) + 2 * border, QImage::Format_Grayscale8);
            image.fill(255);
            for (std::size_t y = 0; y < page.rows.size(); ++y) {
                const QByteArray& line = page.rows[y];
                for (int x = 0; x < line.size() * 8; ++x)
                    if (static_cast<unsigned char>(line[x / 8]) & (0x80 >> (x % 8)))
                        image.setPixel(border + pins - 1 - x, border + int(y), qRgb(0, 0, 0));
            }
            const QString png = testOutputDir(QStringLiteral("print")) + QStringLiteral("/raster-%1-%2.png")
                                                                          .arg(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'))
                                                                          .arg(p + 1);
            QVERIFY(image.save(png));
            // The driver lays bar edges on dots of its own, so a 2-dot bar may come out a dot
            // wider or narrower: read as a scanner reads it, edge to like edge (zbar); ZXing's
            // Code 128 reader, which measures widths, gives up on the 9 mm raster.
            if (format == QStringLiteral("Code128"))
                QCOMPARE(codereaders::zbar(png), QStringList{texts[qsizetype(p)]});
            else
                QCOMPARE(codereaders::zxing(png, format), QStringList{texts[qsizetype(p)]});
        }
    }

    // Queues of other kinds keep each page's own size in one job as well: a PostScript
    // printer, for which cups-filters converts the PDF. (A driver that takes the PDF as it is
    // runs no filter, and a file device then gets nothing to write.)
    void otherQueuesKeepEveryLength_data()
    {
        QTest::addColumn<QString>("queue");
        QTest::newRow("PostScript printer") << kPostScript;
    }
    void otherQueuesKeepEveryLength()
    {
        QFETCH(QString, queue);
        const QList<double> lengths{31.55, 32.87, 48.48, 40, 41.5, 41.5};
        const auto rep = lengthRun(false, lengths);
        QString why;
        const auto printer = printing::cups::printerInfo(queue, &why);
        QVERIFY2(printer, qPrintable(why));
        QVERIFY(printer->sizePerPageInOneJob);
        printing::PrintSettings settings;
        settings.pages = printing::allPages(*rep);
        RecordingSubmitter rec{&FServer, {}, {}};
        const printing::PrintOutcome out = printing::printRun(*rep, *printer, settings, rec.submitter());
        QVERIFY2(out.ok, qPrintable(out.error + "\n" + rec.failure + "\n" + FServer.errorLog()));
        QCOMPARE(rec.outputs.size(), std::size_t(1));
        const std::vector<QSizeF> pages = documentPagesMm(rec.outputs.front(), FScratch.path(), &why);
        QVERIFY2(!pages.empty(), qPrintable(why));
        QCOMPARE(pages.size(), std::size_t(lengths.size()));
        for (std::size_t i = 0; i < pages.size(); ++i) {
            const QString where = QStringLiteral("page %1: %2 x %3 mm, label %4 mm")
                                      .arg(i + 1).arg(pages[i].width()).arg(pages[i].height()).arg(lengths[qsizetype(i)]);
            qInfo("%s", qPrintable(where));
            QVERIFY2(std::abs(pages[i].height() - lengths[qsizetype(i)]) <= kLengthToleranceMm, qPrintable(where));
            QVERIFY2(std::abs(pages[i].width() - 9) <= kLengthToleranceMm, qPrintable(where));
        }
    }

    // A run on each medium goes with the size the driver offers for it, and the driver tells
    // the printer the width the printer reports for that cassette (3.5 mm tape is 4 mm to it,
    // a 3:1 tube its cassette's width). Two lengths in the one job: the driver's size, 100 mm
    // long, makes neither label that long.
    void runsGoWithTheDriversSizeForTheirMedium_data()
    {
        QTest::addColumn<QString>("queue");
        QTest::addColumn<QString>("medium");
        QTest::addColumn<QString>("size");
        const std::pair<const char*, const char*> p900w[] = {
            {"3.5", "tz-4"}, {"6", "tz-6"}, {"9", "tz-9"}, {"12", "tz-12"}, {"18", "tz-18"}, {"24", "tz-24"},
            {"36", "tz-36"}, {"hse-5.8", "hs-6"}, {"hse-8.8", "hs-9"}, {"hse-11.7", "hs-12"}, {"hse-17.7", "hs-18"},
            {"hse-23.6", "hs-24"}, {"hse3-5.2", "hs-6"}, {"hse3-11.2", "hs-12"}, {"hse3-21", "hs-24"}};
        for (const auto& [medium, size] : p900w)
            QTest::newRow(qPrintable(QStringLiteral("PT-P900W %1").arg(medium))) << kP900W << medium << size;
        QTest::newRow("PT-P700 3.5") << kP700 << "3.5" << "tz-4";
        QTest::newRow("PT-P700 hse-11.7") << kP700 << "hse-11.7" << "hs-12";
    }
    void runsGoWithTheDriversSizeForTheirMedium()
    {
        QFETCH(QString, queue);
        QFETCH(QString, medium);
        QFETCH(QString, size);
        const report::Medium* m = report::mediumNamed(medium);
        QVERIFY2(m, qPrintable(medium));
        const QList<double> lengths{30, 41.5};
        report::Report rep;
        for (double length : lengths)
            addFramedTapePage(rep, length, m->paperHeight.value(), 0.5);
        const auto prepared = rep.Prepare();
        QString why;
        const auto printer = printing::cups::printerInfo(queue, &why);
        QVERIFY2(printer, qPrintable(why));
        printing::PrintSettings settings;
        settings.pages = printing::allPages(*prepared);
        const QStringList warnings = printing::printWarnings(*prepared, settings.pages, *printer);
        QVERIFY2(!warnings.join(' ').contains("offers no page size"), qPrintable(warnings.join('\n')));
        RecordingSubmitter rec{&FServer, {}, {}};
        const printing::PrintOutcome out = printing::printRun(*prepared, *printer, settings, rec.submitter());
        QVERIFY2(out.ok, qPrintable(out.error + "\n" + rec.failure));
        QCOMPARE(out.jobIds.size(), std::size_t(1));
        QStringList attributes;
        QCOMPARE(FServer.jobAttribute(out.jobIds.front(), "PageSize", &attributes), size);
        const Model model = queue == kP900W ? Model{360, 560} : Model{180, 128};
        checkRaster(rec.outputs.front(), *prepared, {0, 1}, model, *m);
    }

    // A queue whose driver offers no size for the run's width says so in the print dialog,
    // naming the sizes it has; printed anyway, the job goes with a custom size of the labels'
    // own width. A run it has a size for goes with that size, its pages as wide as the size.
    void queueWithoutASizeForTheWidthIsNamed_data()
    {
        QTest::addColumn<QString>("medium");
        QTest::addColumn<QString>("warning");   // empty: none about page sizes
        QTest::addColumn<QString>("size");
        QTest::addColumn<double>("pageWidthPt");
        const double length = 40;
        QTest::newRow("18 mm, none offered")
            << "18" << "The printer \"TW_FEW_SIZES\" offers no page size for 18 mm tape; it offers tz-6, tz-9, hs-12 and tz-12."
            << QStringLiteral("Custom.51x%1").arg(qRound(report::Mm(length).toPoints().value())) << report::Mm(18).toPoints().value();
        QTest::newRow("3.5 mm, none offered")
            << "3.5" << "The printer \"TW_FEW_SIZES\" offers no page size for 3.5 mm tape; it offers tz-6, tz-9, hs-12 and tz-12."
            << QStringLiteral("Custom.10x%1").arg(qRound(report::Mm(length).toPoints().value())) << report::Mm(3.5).toPoints().value();
        QTest::newRow("12 mm tape") << "12" << QString() << "tz-12" << 34.0;
        QTest::newRow("11.7 mm tube") << "hse-11.7" << QString() << "hs-12" << 33.0;
        // 11.2 mm would be told 11 mm; its cassette is a 12 mm one.
        QTest::newRow("11.2 mm 3:1 tube") << "hse3-11.2" << QString() << "hs-12" << 33.0;
    }
    void queueWithoutASizeForTheWidthIsNamed()
    {
        QFETCH(QString, medium);
        QFETCH(QString, warning);
        QFETCH(QString, size);
        QFETCH(double, pageWidthPt);
        const report::Medium* m = report::mediumNamed(medium);
        QVERIFY(m);
        report::Report rep;
        addFramedTapePage(rep, 40, m->paperHeight.value(), 0.5);
        const auto prepared = rep.Prepare();
        printing::forgetChoices();
        MessageRecorder messages;
        const int before = FServer.lastJob();
        QStringList seen;
        const DialogRun run = printThroughDialog(*prepared, [&](printing::PrintDialog& dialog) {
            dialog.findChild<QComboBox*>("cb_Printer")->setCurrentText(kFewSizes);
            QLabel* shown = valueLabel(dialog, "lbl_Warnings");
            if (shown->isVisible())
                seen = dialog.warnings();
            pressPrint(dialog);   // and Yes to "Print anyway?" where it warns
        });
        QVERIFY2(run.problem.isEmpty(), qPrintable(run.problem));
        QVERIFY2(run.printed, qPrintable(messages.texts().join('\n')));
        const QStringList aboutSizes = seen.filter(QStringLiteral("offers no page size"));
        QCOMPARE(aboutSizes, warning.isEmpty() ? QStringList{} : QStringList{warning});

        const std::vector<int> jobs = FServer.jobsAfter(kFewSizes, before);
        QCOMPARE(jobs.size(), std::size_t(1));
        QString why;
        QVERIFY2(FServer.waitForJob(kFewSizes, jobs.front(), &why), qPrintable(why));
        QCOMPARE(FServer.jobAttribute(jobs.front(), "PageSize"), size);
        QFile f(FServer.outputFile(kFewSizes));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const std::vector<QSizeF> pages = documentPagesMm(f.readAll(), FScratch.path(), &why);
        QVERIFY2(pages.size() == 1, qPrintable(why));
        const double widthPt = pages.front().width() * 72 / 25.4;
        QVERIFY2(std::abs(widthPt - pageWidthPt) < 0.1, qPrintable(QStringLiteral("page %1 pt wide").arg(widthPt)));
        QVERIFY2(std::abs(pages.front().height() - 40) <= kLengthToleranceMm, qPrintable(QString::number(pages.front().height())));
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

    // A queue someone stopped, or that refuses jobs, shows in the dialog with the system's
    // reason; printing anyway is not reported as done.
    void queueStateShowsBeforePrinting_data()
    {
        QTest::addColumn<QString>("queue");
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QString>("message");
        QTest::newRow("stopped") << kStopped << "cupsdisable"
                                 << "The printer \"TW_STOPPED\" is stopped: Cassette being changed."
                                 << "The labels wait in the queue of \"TW_STOPPED\", which is stopped: Cassette being changed.";
        QTest::newRow("rejecting") << kRejecting << "cupsreject"
                                   << "The printer \"TW_REJECTING\" does not accept jobs: Cassette being changed."
                                   << "Printing on \"TW_REJECTING\" failed: Destination \"TW_REJECTING\" is not accepting jobs.";
    }
    void queueStateShowsBeforePrinting()
    {
        QFETCH(QString, queue);
        QFETCH(QString, tool);
        QFETCH(QString, warning);
        QFETCH(QString, message);
        QString why;
        QVERIFY2(FServer.runTool(tool, {"-r", "Cassette being changed", queue}, &why), qPrintable(why));
        printing::forgetChoices();
        MessageRecorder messages;
        const auto rep = lengthRun(false, {31.55, 32.87});
        const int before = FServer.lastJob();
        QString seen, seenByReader;
        const DialogRun run = printThroughDialog(*rep, [&](printing::PrintDialog& dialog) {
            dialog.findChild<QComboBox*>("cb_Printer")->setCurrentText(queue);
            QLabel* warnings = valueLabel(dialog, "lbl_Warnings");
            seen = warnings->isVisible() ? warnings->text() : QStringLiteral("<hidden>");
            seenByReader = accessibleText(warnings, QAccessible::Description);
            pressPrint(dialog);   // and Yes to "Print anyway?"
        });
        QVERIFY2(run.problem.isEmpty(), qPrintable(run.problem));
        QCOMPARE(seen, warning);
        QCOMPARE(seenByReader, warning);
        QVERIFY(!run.printed);
        QCOMPARE(messages.entries().size(), 2);
        QCOMPARE(messages.entries().front().text, warning + " Print anyway?");
        QCOMPARE(messages.last(), message);
        if (tool == "cupsdisable")
            QCOMPARE(FServer.jobsAfter(queue, before).size(), std::size_t(1));   // waiting, as said
        else
            QVERIFY(FServer.jobsAfter(queue, before).empty());
    }

    // A job that fails in the filters or at the device is reported with the system's reason,
    // through the dialog and through the widget-free call.
    void failedJobIsNotReportedAsDone_data()
    {
        QTest::addColumn<QString>("queue");
        QTest::addColumn<QString>("message");
        QTest::newRow("filter fails") << kBrokenAborts << "Printing on \"TW_BROKEN_ABORTS\" failed: Filter failed.";
        QTest::newRow("device cannot be written")
            << kDeviceGone << "Printing on \"TW_DEVICE_GONE\" failed: the print system stopped the job.";
    }
    void failedJobIsNotReportedAsDone()
    {
        QFETCH(QString, queue);
        QFETCH(QString, message);
        const auto rep = lengthRun(false, {40, 41.5});
        QString why;
        const printing::PrintOutcome direct = printing::cups::printOnQueue(*rep, queue);
        QVERIFY(!direct.ok);
        QCOMPARE(direct.error, message);
        // The queue as it was, for the user's try.
        QVERIFY2(FServer.runTool("cancel", {"-a", queue}, &why), qPrintable(why));
        QVERIFY2(FServer.runTool("cupsenable", {queue}, &why), qPrintable(why));

        printing::forgetChoices();
        MessageRecorder messages;
        QString seen;
        const DialogRun run = printThroughDialog(*rep, [&](printing::PrintDialog& dialog) {
            dialog.findChild<QComboBox*>("cb_Printer")->setCurrentText(queue);
            seen = dialog.warnings().join(' ');
            pressPrint(dialog);
        });
        QVERIFY2(run.problem.isEmpty(), qPrintable(run.problem));
        QVERIFY2(seen.isEmpty(), qPrintable(seen));
        QVERIFY(!run.printed);
        QCOMPARE(messages.texts(), QStringList{message});
        QVERIFY2(FServer.runTool("cancel", {"-a", queue}, &why), qPrintable(why));
        QVERIFY2(FServer.runTool("cupsenable", {queue}, &why), qPrintable(why));
    }

    // The scheduler goes away while the preview's Print follows the job: the user is told
    // that the labels may not have printed, and the preview stays open for another try.
    void lostPrintSystemKeepsThePreviewOpen_data()
    {
        QTest::addColumn<int>("sig");
        QTest::newRow("scheduler stopped") << int(SIGTERM);
        QTest::newRow("scheduler killed") << int(SIGKILL);
    }
    void lostPrintSystemKeepsThePreviewOpen()
    {
        QFETCH(int, sig);
        const QString queue = QStringLiteral("TW_LOST");
        CupsServer lost;
        QString why;
        QVERIFY2(lost.start(&why), qPrintable(why));
        const auto back = qScopeGuard([&] { FServer.use(); });
        QVERIFY2(lost.addSlowQueue(queue, 40, 500, 0, &why), qPrintable(why));
        printing::forgetChoices();
        MessageRecorder messages;
        PreviewDialog preview(lengthRun(false, {40, 41.5, 30}));
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));

        QString problem;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<printing::PrintDialog*>(QApplication::activeModalWidget());
            if (!dialog) {
                problem = "no print dialog";
                return;
            }
            dialog->findChild<QComboBox*>("cb_Printer")->setCurrentText(queue);
            pressPrint(*dialog);
        });
        // Between two questions about the job the window keeps its events going: there,
        // once the job is printing, the scheduler goes.
        bool gone = false;
        QTimer watch;
        connect(&watch, &QTimer::timeout, [&] {
            if (gone || !problem.isEmpty() || qobject_cast<printing::PrintDialog*>(QApplication::activeModalWidget()))
                return;
            const int job = lost.lastJob();
            if (job > 0 && lost.jobState(job) == int(IPP_JSTATE_PROCESSING)) {
                gone = true;
                if (!lost.signal(sig, &why))
                    problem = why;
            }
        });
        watch.start(50);
        QAction* print = preview.findChild<QAction*>("act_Print");
        QVERIFY2(print, "Action doesn't exist: act_Print");
        print->trigger();
        watch.stop();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QVERIFY2(gone, qPrintable(messages.texts().join('|')));
        QCOMPARE(messages.texts(), QStringList{"The print system stopped answering; 3 labels may not have printed."});
        QVERIFY(preview.isVisible());
    }

    // The widget-free call prints a run on a named queue and waits for the driver's output.
    void printsOnANamedQueue()
    {
        const auto rep = lengthRun(true, {30.2, 31.9, 30.9});
        const int before = FServer.lastJob();
        const printing::PrintOutcome out = printing::cups::printOnQueue(*rep, kPT9700);
        QVERIFY2(out.ok, qPrintable(out.error));
        QCOMPARE(out.jobIds.size(), std::size_t(1));
        QCOMPARE(FServer.jobsAfter(kPT9700, before), out.jobIds);
        QString why;
        QVERIFY2(FServer.waitForJob(kPT9700, out.jobIds.front(), &why), qPrintable(why));
        QFile f(FServer.outputFile(kPT9700));
        QVERIFY(f.open(QIODevice::ReadOnly));
        checkRaster(f.readAll(), *rep, {0, 1, 2}, Model{360, 384}, 12);

        const printing::PrintOutcome missing = printing::cups::printOnQueue(*rep, "TW_NO_SUCH_QUEUE");
        QVERIFY(!missing.ok);
        QCOMPARE(missing.error, QStringLiteral("There is no printer \"TW_NO_SUCH_QUEUE\" in the print system."));
    }

private:
    CupsServer FServer;
    QTemporaryDir FScratch;
};

QTEST_MAIN(TestPrintingE2E)
#include "test_printing_e2e.moc"
