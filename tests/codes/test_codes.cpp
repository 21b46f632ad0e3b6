// Codes beside the label text, proved the way a technician's scanner proves them: the
// program's PDF rendered at the printer's 180 dpi and read by ZXing and zbar, also with one
// dot of ink spread; texts no code size carries are refused; labels without a code stay
// as they were; saved runs keep their codes; the print path's raster and cable flags read.
#include "CliRunner.h"
#include "CodeReaders.h"
#include "LabelLayout.h"
#include "OutputLimits.h"
#include "PreparedFile.h"
#include "PrintPdf.h"
#include "PtouchRaster.h"
#include "TapeMedia.h"
#include "Renderer.h"
#include "SimpleLabelPages.h"
#include "TestFiles.h"
#include "Units.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using LabelLayout::TCodeKind;

namespace {

// `length` characters of `alphabet` over and over.
QString repeated(const QString& alphabet, int length)
{
    // Whole alphabets are added until there is enough, then the rest is cut: 14 of kCapitals grows
    // to 20 and is cut to "A1B2C3D4E5A1B2". The alphabet must not be empty, or the loop would
    // never end.
    QString s;
    while (s.size() < length)
        s += alphabet;
    return s.left(length);
}

const QString kCapitals = QStringLiteral("A1B2C3D4E5");   // QR's and Data Matrix's compact sets
// Lower case among capitals, digits and signs keeps this text out of the compact sets, so fewer
// characters fit: a Micro QR on 9 mm tape takes 9 of these but 14 of kCapitals.
const QString kMixed = QStringLiteral("Rack 3/Port-12a.");
// Digits pack closest of all: the same Micro QR on 9 mm tape takes 23 of them.
const QString kDigits = QStringLiteral("0123456789");

// The word the program's --code option takes for a kind. None has no word and gives an empty
// string; the data rows here never pass it. Without a default case a compiler can warn when a new
// kind is left out.
QString codeOption(TCodeKind kind)
{
    switch (kind) {
    case TCodeKind::QR: return QStringLiteral("qr");
    case TCodeKind::DataMatrix: return QStringLiteral("datamatrix");
    case TCodeKind::Code128: return QStringLiteral("code128");
    case TCodeKind::None: break;
    }
    return {};
}

// True only when the file opened and took every byte. The file is closed when `f` goes out of
// scope, so the content is on disk before the program is started on it.
bool writeInput(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Page widths of a PDF in mm, as pdfinfo gives them.
QList<double> pageWidthsMm(const QString& pdf, int pages)
{
    QList<double> widths;
    static const QRegularExpression size(QStringLiteral("^([0-9.]+) x ([0-9.]+) pts"));
    for (const QString& s : pdfPageSizes(pdf, pages)) {
        const auto m = size.match(s);
        // A point is 1/72 inch, so 72 pts become 25.4 mm. A size that doesn't match becomes -1 and
        // keeps its place in the list, so the later widths stay with their pages and the
        // comparison fails at the right label.
        widths << (m.hasMatch() ? m.captured(1).toDouble() * 25.4 / 72 : -1);
    }
    return widths;
}

// The smallest module the layout may choose for a kind. readsBack compares the fitted module with
// it to decide whether the ink spread check applies.
int minModule(TCodeKind kind)
{
    return kind == TCodeKind::Code128 ? LabelLayout::kMinBarModuleDots : LabelLayout::kMinMatrixModuleDots;
}

} // namespace

// Two ways of testing meet here. Some tests run the program on files and look at its output, its
// error text and its exit code; others call the layout, the file format and the print path
// directly. Where a code must read, the expected value is the whole list of texts found, so a
// missing, wrong or extra symbol fails.
class TestCodes : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void readsBack_data();
    void readsBack();
    void tooLongIsRefused_data();
    void tooLongIsRefused();
    void labelsWithoutCodeStayAsTheyWere_data();
    void labelsWithoutCodeStayAsTheyWere();
    void savedRunKeepsItsCodes();
    void damagedCodeInFile_data();
    void damagedCodeInFile();
    void printPathImageReads();
    void rasterModulesOnWholeDots_data();
    void rasterModulesOnWholeDots();
    void cableFlagsCarryEachEnd();
    void codeOptionOnlyWithSimple();

private:
    // Shared by the tests and removed with the test object. File names carry the row's tag, the
    // tape, the page or the kind, so that results of one run don't replace those of another.
    QTemporaryDir FDir;
};

void TestCodes::initTestCase()
{
    // Runs once before all tests. If it fails, Qt Test runs none of them, so they can rely on the
    // folder.
    QVERIFY(FDir.isValid());
}

// The "longest" rows sit right at a limit, and tooLongIsRefused_data has texts one character
// longer, so together they pin the limit from both sides. When the layout's sizes change, both
// tables must change. zbarReads is true for Code 128 only, as zbar knows neither Micro QR nor Data
// Matrix.
void TestCodes::readsBack_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("tape");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("format");   // ZXing's name
    QTest::addColumn<bool>("zbarReads");

    const QString micro = QStringLiteral("MicroQRCode");
    const QString dm = QStringLiteral("DataMatrix");
    const QString c128 = QStringLiteral("Code128");
    // The kinds travel through the table as int, a type Qt Test stores as it is; the tests cast
    // them back to TCodeKind.
    const int qr = int(TCodeKind::QR), dmx = int(TCodeKind::DataMatrix), bar = int(TCodeKind::Code128);
    QTest::newRow("QR 9 mm short") << qr << 9 << QStringLiteral("P1") << micro << false;
    QTest::newRow("QR 9 mm port") << qr << 9 << QStringLiteral("2A4S1C201P3") << micro << false;
    QTest::newRow("QR 9 mm longest capitals") << qr << 9 << repeated(kCapitals, 14) << micro << false;
    QTest::newRow("QR 9 mm longest digits") << qr << 9 << repeated(kDigits, 23) << micro << false;
    QTest::newRow("QR 9 mm longest other") << qr << 9 << repeated(kMixed, 9) << micro << false;
    QTest::newRow("QR 12 mm short") << qr << 12 << QStringLiteral("7") << micro << false;
    // 21 characters, the most that 12 mm tape takes. The space and the hyphen belong to QR's
    // alphanumeric set, so they cost no more than a capital.
    QTest::newRow("QR 12 mm longest capitals") << qr << 12 << QStringLiteral("SKN-SKN OEG 0001 P123") << micro << false;
    QTest::newRow("QR 12 mm longest other") << qr << 12 << repeated(kMixed, 15) << micro << false;
    QTest::newRow("Data Matrix 9 mm short") << dmx << 9 << QStringLiteral("P1") << dm << false;
    QTest::newRow("Data Matrix 9 mm port") << dmx << 9 << QStringLiteral("2A4S1C201P3") << dm << false;
    QTest::newRow("Data Matrix 9 mm longest capitals") << dmx << 9 << repeated(kCapitals, 72) << dm << false;
    QTest::newRow("Data Matrix 9 mm longest other") << dmx << 9 << repeated(kMixed, 55) << dm << false;
    // Any ASCII text of 49 characters fits: alternating case is the worst (no compaction).
    QTest::newRow("Data Matrix 9 mm alternating case") << dmx << 9 << repeated(QStringLiteral("aB"), 49) << dm << false;
    // Two Latin-1 letters beyond ASCII in turn. The limit is 47 here against 49 for the
    // alternating ASCII case.
    QTest::newRow("Data Matrix 9 mm beyond ASCII") << dmx << 9 << repeated(QStringLiteral("\u00e9\u00fc"), 47) << dm << false;
    QTest::newRow("Data Matrix 12 mm alternating case") << dmx << 12 << repeated(QStringLiteral("Ba"), 49) << dm << false;
    // Beyond Latin-1 as UTF-8, which readers decode: "€" is three bytes.
    QTest::newRow("Data Matrix 9 mm beyond Latin-1") << dmx << 9 << repeated(QStringLiteral("\u20ac"), 15) << dm << false;
    QTest::newRow("Data Matrix 12 mm short") << dmx << 12 << QStringLiteral("P1") << dm << false;
    QTest::newRow("Data Matrix 12 mm longest capitals") << dmx << 12 << repeated(kCapitals, 72) << dm << false;
    QTest::newRow("Code 128 9 mm short") << bar << 9 << QStringLiteral("P1") << c128 << true;
    QTest::newRow("Code 128 9 mm longest") << bar << 9 << repeated(kMixed, 60) << c128 << true;
    // Code 128 packs digits in pairs, so 118 digits need 59 data symbols, about as many as the 60
    // mixed characters above.
    QTest::newRow("Code 128 9 mm digits") << bar << 9 << repeated(kDigits, 118) << c128 << true;
    QTest::newRow("Code 128 12 mm short") << bar << 12 << QStringLiteral("2A4S1C201P3") << c128 << true;
    QTest::newRow("Code 128 12 mm longest") << bar << 12 << repeated(kMixed, 60) << c128 << true;
}

void TestCodes::readsBack()
{
    QFETCH(int, kind);
    QFETCH(int, tape);
    QFETCH(QString, text);
    QFETCH(QString, format);
    QFETCH(bool, zbarReads);
    // The tag serves as a file name, with hyphens for blanks: "QR 9 mm short" gives
    // QR-9-mm-short.txt, .pdf and .png.
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
    const QString in = FDir.filePath(tag + QStringLiteral(".txt"));
    const QString pdf = FDir.filePath(tag + QStringLiteral(".pdf"));
    // One line of UTF-8 is one label, so the PDF has one page.
    QVERIFY(writeInput(in, text.toUtf8() + '\n'));
    const CliRun r = runTagwright({QStringLiteral("--simple"), QStringLiteral("--tape"), QString::number(tape),
                                   QStringLiteral("--code"), codeOption(TCodeKind(kind)), QStringLiteral("--pdf"), pdf, in});
    // The error text is compared before the exit code, so a refused run fails with its own
    // sentence in the log instead of a bare number.
    QCOMPARE(r.errText(), QString());
    QCOMPARE(r.exitCode, 0);
    // The text is still there as text beside the code.
    QCOMPARE(pdfPageTexts(pdf), QStringList{text});

    // At 180 dpi one pixel of the image is one dot of the printer, which is what makes the
    // one-pixel spread below stand for one dot of ink. The image goes to the test output folder
    // and not to FDir, so it's still there after the run.
    const QString png = codereaders::renderPdfPage(pdf, 1, 180, testOutputDir(QStringLiteral("codes")) + u'/' + tag + QStringLiteral(".png"));
    QVERIFY2(!png.isEmpty(), "pdftoppm made no image");
    QCOMPARE(codereaders::zxing(png, format), QStringList{text});
    if (zbarReads)
        QCOMPARE(codereaders::zbar(png), QStringList{text});

    // At the smallest module, one dot of ink spread must still read. A bar code is read as
    // a scanner reads it, from edge to like edge (zbar); ZXing's Code 128 reader measures
    // bar widths and gives up on 2-dot bars grown to 3.
    const auto fit = LabelLayout::fitCode(TCodeKind(kind), text, tape);
    QVERIFY(fit);
    // The fit is worked out again here with the kind, text and tape the program was given, to
    // learn which module size it chose. Larger modules skip the spread check.
    if (fit->moduleDots == minModule(TCodeKind(kind))) {
        const QString spread = FDir.filePath(tag + QStringLiteral("-spread.png"));
        QVERIFY(codereaders::dilated(QImage(png)).save(spread));
        // With 2-dot modules a bar grows from 2 dots to 3 and the gap after it shrinks from 2 to
        // 1, but from the left edge of one bar to the left edge of the next it's still 4 dots.
        // That distance is what lets zbar read the spread bars.
        if (TCodeKind(kind) == TCodeKind::Code128)
            QCOMPARE(codereaders::zbar(spread), QStringList{text});
        else
            QCOMPARE(codereaders::zxing(spread, format), QStringList{text});
    }
}

void TestCodes::tooLongIsRefused_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("tape");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");

    const QString of = QStringLiteral("Line 2 of \"long.txt\" does not fit in a ");
    QTest::newRow("QR 9 mm") << int(TCodeKind::QR) << 9 << repeated(kCapitals, 15) << of + QStringLiteral("QR code on 9 mm tape: it holds the first 14 of its 15 characters.");
    QTest::newRow("QR 12 mm") << int(TCodeKind::QR) << 12 << repeated(kCapitals, 22) << of + QStringLiteral("QR code on 12 mm tape: it holds the first 21 of its 22 characters.");
    QTest::newRow("Data Matrix 9 mm") << int(TCodeKind::DataMatrix) << 9 << repeated(kCapitals, 73)
                                      << of + QStringLiteral("Data Matrix code on 9 mm tape: it holds the first 72 of its 73 characters.");
    QTest::newRow("Data Matrix 12 mm") << int(TCodeKind::DataMatrix) << 12 << repeated(kMixed, 56)
                                       << of + QStringLiteral("Data Matrix code on 12 mm tape: it holds the first 55 of its 56 characters.");
    QTest::newRow("Data Matrix 9 mm alternating case") << int(TCodeKind::DataMatrix) << 9 << repeated(QStringLiteral("aB"), 50)
                                                       << of + QStringLiteral("Data Matrix code on 9 mm tape: it holds the first 49 of its 50 characters.");
    QTest::newRow("Data Matrix 9 mm beyond ASCII") << int(TCodeKind::DataMatrix) << 9 << repeated(QStringLiteral("\u00e9\u00fc"), 48)
                                                   << of + QStringLiteral("Data Matrix code on 9 mm tape: it holds the first 47 of its 48 characters.");
    // The message counts characters, not bytes: 15 of "€" are 45 bytes of UTF-8 and fit, the 16th
    // makes 48 and doesn't.
    QTest::newRow("Data Matrix 9 mm beyond Latin-1") << int(TCodeKind::DataMatrix) << 9 << repeated(QStringLiteral("\u20ac"), 16)
                                                     << of + QStringLiteral("Data Matrix code on 9 mm tape: it holds the first 15 of its 16 characters.");
    QTest::newRow("Data Matrix 12 mm alternating case") << int(TCodeKind::DataMatrix) << 12 << repeated(QStringLiteral("Ba"), 50)
                                                        << of + QStringLiteral("Data Matrix code on 12 mm tape: it holds the first 49 of its 50 characters.");
    QTest::newRow("Code 128 9 mm") << int(TCodeKind::Code128) << 9 << repeated(kMixed, 61)
                                   << of + QStringLiteral("Code 128 bar code on 9 mm tape: it holds the first 60 of its 61 characters.");
    QTest::newRow("Code 128 12 mm") << int(TCodeKind::Code128) << 12 << repeated(kMixed, 61)
                                    << of + QStringLiteral("Code 128 bar code on 12 mm tape: it holds the first 60 of its 61 characters.");
    // Refused for its content and not its length: four characters would fit, but no Code 128 can
    // carry "€", so the message names the character instead of a count.
    QTest::newRow("Code 128 beyond Latin-1") << int(TCodeKind::Code128) << 9 << QStringLiteral("P1 \u20ac")
                                             << of + QStringLiteral("Code 128 bar code on 9 mm tape: \"\u20ac\" is not a Latin-1 character, and a Code 128 carries no other.");
}

void TestCodes::tooLongIsRefused()
{
    QFETCH(int, kind);
    QFETCH(int, tape);
    QFETCH(QString, text);
    QFETCH(QString, message);
    // A folder of its own for each row, so out.pdf can't be left over from an earlier run when its
    // absence is checked at the end.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    // P1 and P3 fit by themselves. That no PDF is made shows that one bad line stops the whole
    // run, not just its own label.
    QVERIFY(writeInput(dir.filePath(QStringLiteral("long.txt")), "P1\n" + text.toUtf8() + "\nP3\n"));
    CliOptions o;
    // The program runs inside the folder, so the bare name "long.txt" is found and comes back in
    // the message without a path.
    o.workDir = dir.path();
    const CliRun r = runTagwright({QStringLiteral("--simple"), QStringLiteral("--tape"), QString::number(tape), QStringLiteral("--code"),
                                   codeOption(TCodeKind(kind)), QStringLiteral("--pdf"), pdf, QStringLiteral("long.txt")}, o);
    QCOMPARE(r.errText(), message);
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(!QFile::exists(pdf), "a refused run made a file");
}

void TestCodes::labelsWithoutCodeStayAsTheyWere_data()
{
    QTest::addColumn<int>("tape");
    QTest::newRow("9 mm") << 9;
    QTest::newRow("12 mm") << 12;
}

void TestCodes::labelsWithoutCodeStayAsTheyWere()
{
    QFETCH(int, tape);
    // Beside two plain texts, an empty line, which must still make a page, and one with blanks at
    // both ends, which count in the measured length.
    const QStringList lines{QStringLiteral("2A4S1C201P3"), QStringLiteral("P1"), QString(), QStringLiteral(" SHELF 2 ")};
    const QString in = FDir.filePath(QStringLiteral("plain.txt"));
    QVERIFY(writeInput(in, lines.join(u'\n').toUtf8() + '\n'));
    const QString plain = FDir.filePath(QStringLiteral("plain-%1.pdf").arg(tape));
    const QString coded = FDir.filePath(QStringLiteral("coded-%1.pdf").arg(tape));
    const QStringList common{QStringLiteral("--simple"), QStringLiteral("--tape"), QString::number(tape)};
    QCOMPARE(runTagwright(common + QStringList{QStringLiteral("--pdf"), plain, in}).exitCode, 0);
    // The same input and tape with a code as the only difference, so page by page the two widths
    // may differ by the code's slot alone.
    QCOMPARE(runTagwright(common + QStringList{QStringLiteral("--code"), QStringLiteral("qr"), QStringLiteral("--pdf"), coded, in}).exitCode, 0);

    // Without a code: each label its text's measured length plus the 4 mm leads, the page
    // heights the tape's, the texts as typed (pdftotext trims the blanks).
    const auto tapeWidth = tape == 12 ? LabelLayout::TapeWidth::Tape12mm : LabelLayout::TapeWidth::Tape9mm;
    const int font = LabelLayout::simpleLabelFontSize(tapeWidth);
    const QList<double> plainWidths = pageWidthsMm(plain, int(lines.size()));
    const QList<double> codedWidths = pageWidthsMm(coded, int(lines.size()));
    // Both counts are checked before the loop, which indexes the two lists by line.
    QCOMPARE(plainWidths.size(), lines.size());
    QCOMPARE(codedWidths.size(), lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Repeats the rounding of a page's length, to a thousandth of the report's unit, before
        // going back to mm. The 0.01 mm allowed below leaves room for the rounded points read from
        // the PDF.
        const double expected = report::units::toMm(std::round(report::units::mm(LabelLayout::tapeLabelLengthMm(lines[i], font)) * 1000) / 1000);
        QVERIFY2(std::abs(plainWidths[i] - expected) < 0.01,
                 qPrintable(QStringLiteral("label %1: %2 mm, not %3 mm").arg(i + 1).arg(plainWidths[i]).arg(expected)));
        // With a code the label grows by the code's slot and nothing else; an empty line has none.
        const auto fit = LabelLayout::fitCode(TCodeKind::QR, lines[i], tape);
        // An empty line has no fit, so its slot is 0 and the page must be as wide as without a
        // code.
        const double slot = fit ? LabelLayout::codeSlotMm(*fit, 4) : 0;
        QVERIFY2(std::abs(codedWidths[i] - plainWidths[i] - slot) < 0.01,
                 qPrintable(QStringLiteral("label %1 with a code: %2 mm").arg(i + 1).arg(codedWidths[i])));
    }
    // The tape widths in points: 12 x 72 / 25.4 = 34.0157 and 9 x 72 / 25.4 = 25.5118.
    for (const QString& size : pdfPageSizes(plain, int(lines.size())))
        QVERIFY2(size.contains(tape == 12 ? QStringLiteral("x 34.0157 pts") : QStringLiteral("x 25.5118 pts")), qPrintable(size));
    QStringList trimmed;
    for (const QString& l : lines)
        trimmed << l.trimmed();
    QCOMPARE(pdfPageTexts(plain), trimmed);
    // The same texts as without codes: a code adds no text of its own to the page.
    QCOMPARE(pdfPageTexts(coded), trimmed);

    // Saved, a run without codes is the format it always was.
    report::Report rep;
    // No kind is given, so this also checks that the default is no code.
    LabelLayout::AddSimpleLabelPages(rep, lines, tapeWidth, 1);
    const QByteArray bytes = report::serializePrepared(*rep.Prepare());
    // The version closes the saved data, so the end of the bytes shows it: 1 without codes, and 2
    // with them, as savedRunKeepsItsCodes checks.
    QVERIFY(bytes.endsWith("\"version\":1}"));
    QVERIFY(!bytes.contains("\"code\""));
}

void TestCodes::savedRunKeepsItsCodes()
{
    const QStringList lines{QStringLiteral("2A4S1C201P3"), QStringLiteral("SHELF 2"), QStringLiteral("P1")};
    report::Report rep;
    LabelLayout::AddSimpleLabelPages(rep, lines, LabelLayout::TapeWidth::Tape9mm, 1, TCodeKind::DataMatrix);
    const auto prepared = rep.Prepare();
    const QString path = FDir.filePath(QStringLiteral("coded.tgp"));
    // An empty string is success; otherwise the comparison prints the message it got.
    QCOMPARE(report::savePreparedFile(*prepared, path), QString());

    // Read back equal, written again byte for byte, marked as the format that has codes.
    const report::PreparedFileResult opened = report::openPreparedFile(path);
    QVERIFY2(opened.ok(), qPrintable(opened.message));
    // Compares the reports themselves, not their addresses. The bytes are compared next, so
    // reading and writing again must lose or reorder nothing.
    QVERIFY(*opened.report == *prepared);
    const QByteArray bytes = report::serializePrepared(*prepared);
    QCOMPARE(report::serializePrepared(*opened.report), bytes);
    QVERIFY(bytes.endsWith("\"version\":2}"));

    // And the program prints the same codes from it.
    const QString pdf = FDir.filePath(QStringLiteral("reopened.pdf"));
    // No --code here: the codes can only come from the saved run.
    const CliRun r = runTagwright({QStringLiteral("--open"), path, QStringLiteral("--pdf"), pdf});
    QCOMPARE(r.errText(), QString());
    for (int page = 1; page <= lines.size(); ++page) {
        const QString png = codereaders::renderPdfPage(pdf, page, 180, FDir.filePath(QStringLiteral("reopened-%1.png").arg(page)));
        // Pages count from 1 and lines from 0. The codes must also come back in the order the
        // labels were saved.
        QCOMPARE(codereaders::zxing(png, QStringLiteral("DataMatrix")), QStringList{lines[page - 1]});
    }
}

void TestCodes::damagedCodeInFile_data()
{
    // Changes to the code of a P1 in the smallest Data Matrix (10 x 10 modules, 25 digits);
    // an empty `from` changes the modules' first digit to `to`.
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    // 100 modules at four to a hex digit make the 25 digits. A "g" is no hex digit at all, while
    // the "F" of the next row is one that the format accepts only in lower case.
    QTest::newRow("not a digit") << QByteArray() << QByteArray("g");
    QTest::newRow("upper case digit") << QByteArray() << QByteArray("F");
    // 11 columns by 10 rows are 110 modules and need 28 digits, so the 25 in the file no longer
    // match.
    QTest::newRow("digits for another size") << QByteArray("\"columns\":10") << QByteArray("\"columns\":11");
    QTest::newRow("no columns") << QByteArray("\"columns\":10") << QByteArray("\"columns\":0");
    // With 10 rows this claims 10,000,000 modules, which must be refused for the size alone.
    QTest::newRow("more modules than allowed") << QByteArray("\"columns\":10") << QByteArray("\"columns\":1000000");
    QTest::newRow("rows missing") << QByteArray(",\"rows\":10") << QByteArray();
    // Both entries say 10, so the value is right and it's the repeated key that must be refused.
    QTest::newRow("rows twice") << QByteArray(",\"rows\":10") << QByteArray(",\"rows\":10,\"rows\":10");
    QTest::newRow("code not an object") << QByteArray("\"code\":{") << QByteArray("\"code\":[{");
}

void TestCodes::damagedCodeInFile()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    report::Report rep;
    LabelLayout::AddSimpleLabelPages(rep, {QStringLiteral("P1")}, LabelLayout::TapeWidth::Tape9mm, 1, TCodeKind::DataMatrix);
    QByteArray bytes = report::serializePrepared(*rep.Prepare());
    // The unchanged bytes must open first; otherwise the refusal below could have another cause
    // than the change made here.
    QVERIFY(report::parsePrepared(bytes, QStringLiteral("run.tgp")).ok());
    if (from.isEmpty()) {
        // The searched text is 11 characters long, so adding 11 lands on the first digit. When it
        // isn't found, indexOf gives -1 and `at` becomes 10, which the next check catches before
        // the byte is written.
        const qsizetype at = bytes.indexOf("\"modules\":\"") + 11;
        QVERIFY(at > 11);
        bytes[at] = to[0];
    } else {
        // Makes sure there is something to replace: if the format's spelling changed, the bytes
        // would stay intact and the row would test nothing.
        QVERIFY2(bytes.contains(from), bytes.constData());
        bytes.replace(from, to);
    }
    const report::PreparedFileResult r = report::parsePrepared(bytes, QStringLiteral("run.tgp"));
    QVERIFY(!r.ok());
    // A refused file gives no report at all, not even the part that could be read. The name passed
    // in is used for the message; no such file exists here.
    QVERIFY(!r.report);
    QCOMPARE(r.message, QStringLiteral("The file \"run.tgp\" is damaged or incomplete and was not opened."));
}

void TestCodes::printPathImageReads()
{
    // The page as the print path hands it to a driver: turned onto the tape and clipped to
    // the band the head inks. The code lies within the band, so nothing of it is cut.
    for (const auto& [tape, printable] : {std::pair{9.0, 7.05}, std::pair{12.0, 9.85}}) {
        // The layout's band is the print path's, less what the print path keeps clear.
        QCOMPARE(printing::tapeSpecFor(report::Mm(tape))->printable.value(), printable);
        // 7.05 - 0.15 = 6.9 mm on 9 mm tape and 9.85 - 0.15 = 9.7 mm on 12 mm. If either side
        // changes alone, codes could reach past what the head inks, and this check fails first.
        // The small tolerance is for binary fractions.
        QVERIFY(std::abs(LabelLayout::codeBandMm(tape) - (printable - 0.15)) < 1e-9);
        for (TCodeKind kind : {TCodeKind::QR, TCodeKind::DataMatrix, TCodeKind::Code128}) {
            report::Report rep;
            const QString text = QStringLiteral("2A4S1C201P3");
            LabelLayout::AddSimpleLabelPages(rep, {text}, tape == 12 ? LabelLayout::TapeWidth::Tape12mm : LabelLayout::TapeWidth::Tape9mm, 1, kind);
            const auto prepared = rep.Prepare();
            // The image isn't turned back before it is saved, so ZXing must read the code lying as
            // it does on the tape.
            const QImage image = printing::tapePageImage(prepared->pages[0], report::Mm(tape), report::Mm(printable),
                                                         printing::Turn::Plus90, 180);
            const QString png = FDir.filePath(QStringLiteral("printed-%1-%2.png").arg(tape).arg(int(kind)));
            QVERIFY(image.save(png));
            const QString format = kind == TCodeKind::QR ? QStringLiteral("MicroQRCode")
                                   : kind == TCodeKind::DataMatrix ? QStringLiteral("DataMatrix") : QStringLiteral("Code128");
            QCOMPARE(codereaders::zxing(png, format), QStringList{text});
        }
    }
}

void TestCodes::rasterModulesOnWholeDots_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("tape");
    QTest::addColumn<QString>("text");
    // The same three texts on both tapes. The tape goes into each row's name, since rows are told
    // apart by it.
    for (int tape : {9, 12}) {
        const QString mm = QStringLiteral(" %1 mm").arg(tape);
        QTest::newRow(qPrintable(QStringLiteral("QR") + mm)) << int(TCodeKind::QR) << tape << QStringLiteral("2A4S1C201P3");
        QTest::newRow(qPrintable(QStringLiteral("Data Matrix") + mm)) << int(TCodeKind::DataMatrix) << tape << repeated(kMixed, 40);
        QTest::newRow(qPrintable(QStringLiteral("Code 128") + mm)) << int(TCodeKind::Code128) << tape << repeated(kMixed, 20);
    }
}

void TestCodes::rasterModulesOnWholeDots()
{
    // What the head gets: every module exactly its dots, each dot inked as its module is.
    QFETCH(int, kind);
    QFETCH(int, tape);
    QFETCH(QString, text);
    using namespace printing::ptouch;
    // The fit is the layout's promise: module size, width, height and quiet zone in dots. The rest
    // of the test holds the bitmap against it.
    const auto fit = LabelLayout::fitCode(TCodeKind(kind), text, tape);
    QVERIFY(fit);
    report::Report rep;
    LabelLayout::AddSimpleLabelPages(rep, {text}, tape == 12 ? LabelLayout::TapeWidth::Tape12mm : LabelLayout::TapeWidth::Tape9mm,
                                     1, TCodeKind(kind));
    const Model& model = *modelNamed(QStringLiteral("PT-P700"));
    // Empty when the model has no band for the tape, so it is checked before it's used.
    const auto band = tapeBand(model, report::Mm(tape));
    QVERIFY(band);
    const Bitmap b = labelBitmap(rep.Prepare()->pages[0], model, *band);
    QVERIFY(b.lines > 0);
    // Eight pins share a byte, the lowest pin in the highest bit: pin 10 is byte 1, bit 5. The
    // cast makes the product 64 bits wide where qsizetype is.
    auto ink = [&](int line, int pin) { return (b.dots[qsizetype(line) * b.bytesPerLine + (pin >> 3)] >> (7 - (pin & 7))) & 1; };
    // The code is the first ink from the label's left end, its last line; the top of the
    // symbol is its highest pin.
    int first = -1, topPin = -1, lowPin = model.headPins;
    // Goes backwards from the last line. Once the first ink is found, only as many lines as the
    // code is wide are looked at, so the label text further on can't widen the range of pins.
    // topPin starts below every pin and lowPin above every pin, so the first ink sets both.
    for (int line = b.lines - 1; line >= 0 && (first < 0 || first - line < fit->widthDots()); --line) {
        for (int pin = 0; pin < model.headPins; ++pin) {
            if (ink(line, pin)) {
                if (first < 0)
                    first = line;
                topPin = std::max(topPin, pin);
                lowPin = std::min(lowPin, pin);
            }
        }
    }
    // Without any ink `first` would stay -1 and the lines worked out from it below would lie
    // outside the bitmap.
    QVERIFY(first >= 0);
    QCOMPARE(topPin - lowPin + 1, fit->heightDots);
    const report::CodeModules& m = fit->modules;
    // The height of a module comes from the symbol's height and not from moduleDots, so bars, far
    // taller than wide, go through the same loops as square modules.
    const int mh = fit->heightDots / m.rows();
    for (int row = 0; row < m.rows(); ++row) {
        for (int col = 0; col < m.columns(); ++col) {
            for (int dx = 0; dx < fit->moduleDots; ++dx) {
                for (int dy = 0; dy < mh; ++dy) {
                    // Columns run towards lower lines and rows towards lower pins. With modules 3
                    // dots square, dot 1 of column 2 is line first - 7, and dot 2 of row 1 is pin
                    // topPin - 5.
                    const int line = first - (col * fit->moduleDots + dx), pin = topPin - (row * mh + dy);
                    // Fails both ways, on a dark module with a blank dot and on a light one with
                    // an inked dot. A module one dot off in place or size is caught here even if a
                    // reader would still accept it.
                    if (ink(line, pin) != int(m.dark(col, row)))
                        QFAIL(qPrintable(QStringLiteral("module %1,%2: line %3 pin %4 is %5").arg(col).arg(row).arg(line).arg(pin)
                                             .arg(m.dark(col, row) ? QStringLiteral("blank") : QStringLiteral("inked"))));
                }
            }
        }
    }
    // Nothing inked in the quiet zone after it.
    for (int line = first - fit->widthDots(); line > first - fit->widthDots() - fit->quietDots; --line)
        for (int pin = 0; pin < model.headPins; ++pin)
            QVERIFY2(!ink(line, pin), qPrintable(QStringLiteral("line %1 of the quiet zone is inked").arg(line)));
}

void TestCodes::cableFlagsCarryEachEnd()
{
    const QString a = QStringLiteral("2A4S1C201P3"), b = QStringLiteral("KBTX-0001/12");
    for (TCodeKind kind : {TCodeKind::QR, TCodeKind::DataMatrix, TCodeKind::Code128}) {
        report::Report rep;
        // Page 1 is the flag for one end and page 2, with the texts swapped, the one for the
        // other. The third call passes false, for a flag with its code on one half only.
        const double lengthA = LabelLayout::AddCableFlagPage(rep, a, b, 6, 1, true, kind);
        const double lengthB = LabelLayout::AddCableFlagPage(rep, b, a, 6, 1, true, kind);
        LabelLayout::AddCableFlagPage(rep, a, b, 6, 1, false, kind);
        // The two flags of a cable stay as long as each other, and longer than without codes.
        QCOMPARE(lengthA, lengthB);
        // The length for the same texts and settings without a code, so the difference is the room
        // the code takes.
        QVERIFY(lengthA > LabelLayout::cableFlagLengthMm(a, b, 6, 1, true));
        const auto prepared = rep.Prepare();
        const QString format = kind == TCodeKind::QR ? QStringLiteral("MicroQRCode")
                               : kind == TCodeKind::DataMatrix ? QStringLiteral("DataMatrix") : QStringLiteral("Code128");
        // Each half of the tape is one face of the flag: its code at the flag's outer end.
        const QStringList expected[][2] = {{{a}, {a}}, {{b}, {b}}, {{a}, {}}};
        for (int page = 0; page < 3; ++page) {
            const QImage image = report::renderPage(prepared->pages[std::size_t(page)], 180);
            for (int half = 0; half < 2; ++half) {
                const QString png = testOutputDir(QStringLiteral("codes"))
                                    + QStringLiteral("/flag-%1-%2-%3.png").arg(int(kind)).arg(page + 1).arg(half + 1);
                // Each half is read by itself, so a code on the wrong face fails even though the
                // page as a whole would read. With an odd width the last column is dropped: 301
                // pixels give two halves of 150, starting at 0 and 150.
                QVERIFY(image.copy(half * image.width() / 2, 0, image.width() / 2, image.height()).save(png));
                QCOMPARE(codereaders::zxing(png, format), expected[page][half]);
            }
        }
    }
}

void TestCodes::codeOptionOnlyWithSimple()
{
    // No run.tgp is made for this test. The message about --code shows that the options are judged
    // before the file is missed.
    const CliRun r = runTagwright({QStringLiteral("--open"), QStringLiteral("run.tgp"), QStringLiteral("--code"), QStringLiteral("qr"),
                                   QStringLiteral("--pdf"), QStringLiteral("out.pdf")});
    QCOMPARE(r.errText(), QStringLiteral("A saved run keeps its own codes; --code applies only to --simple."));
    QCOMPARE(r.exitCode, 2);
    // Neither an input nor an output is named, yet the complaint must be about the unknown code.
    // Both refusals end with exit code 2, as a text that doesn't fit does.
    const CliRun bad = runTagwright({QStringLiteral("--simple"), QStringLiteral("--code"), QStringLiteral("aztec")});
    QCOMPARE(bad.errText(), QStringLiteral("The code must be qr, datamatrix or code128, not \"aztec\"."));
    QCOMPARE(bad.exitCode, 2);
}

// Makes a QCoreApplication only, so a test added to this program must not create widgets.
QTEST_GUILESS_MAIN(TestCodes)
#include "test_codes.moc"
