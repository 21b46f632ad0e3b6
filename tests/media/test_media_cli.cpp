// Simple Labels from the command line on every medium: each page as high as the medium and
// its texts as typed (pdfinfo, pdftotext), the text growing with the medium's printable band;
// what a medium cannot take is refused in a sentence.
#include "CliRunner.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Runs the command line end to end and judges it by exit code, error text and the PDF it writes.
// For labels that are made, sizesOf turns the reported page sizes into numbers and points converts
// the expected millimetres, so heights are compared in points, within 0.01; the page texts are
// compared with what was typed. Refusals must end with exit code 2, the exact sentence and nothing
// on standard output. Each row that makes a PDF writes it into a temporary directory of its own,
// so no row can read another's pages.
struct PageSize {
    double width = 0, height = 0;   // points
};

// A size that does not match the pattern is skipped, so the result can be shorter than the page
// count asked for. Callers compare the count before they index into it.
std::vector<PageSize> sizesOf(const QString& pdf, int pages)
{
    std::vector<PageSize> out;
    // Anchored at the start only, so whatever follows "pts" is ignored. Being static, it is
    // compiled once for all calls.
    static const QRegularExpression size(QStringLiteral("^([0-9.]+) x ([0-9.]+) pts"));
    for (const QString& s : pdfPageSizes(pdf, pages)) {
        const auto m = size.match(s);
        if (m.hasMatch())
            out.push_back({m.captured(1).toDouble(), m.captured(2).toDouble()});
    }
    return out;
}

// A point is 1/72 inch and an inch 25.4 mm: 24 mm gives 24 * 72 / 25.4, about 68.03 points.
double points(double mm)
{
    return mm * 72 / 25.4;
}

} // namespace

class TestMediaCli : public QObject {
    Q_OBJECT
private slots:
    void simpleLabelsOnEveryMedium_data();
    void simpleLabelsOnEveryMedium();
    void wrapsAndStripsOnEveryMedium_data();
    void wrapsAndStripsOnEveryMedium();
    void refusals_data();
    void refusals();
};

void TestMediaCli::simpleLabelsOnEveryMedium_data()
{
    QTest::addColumn<QString>("tape");
    QTest::addColumn<double>("heightMm");
    QTest::addColumn<QString>("code");
    QTest::newRow("3.5 mm") << "3.5" << 3.5 << "";
    QTest::newRow("6 mm") << "6" << 6.0 << "";
    QTest::newRow("18 mm") << "18" << 18.0 << "";
    QTest::newRow("24 mm") << "24" << 24.0 << "";
    QTest::newRow("24 mm with QR") << "24" << 24.0 << "qr";
    // Typed with its unit here and without it in the next row; both must select the same 36 mm
    // tape.
    QTest::newRow("36 mm") << "36mm" << 36.0 << "";
    QTest::newRow("36 mm with Data Matrix") << "36" << 36.0 << "datamatrix";
    QTest::newRow("5.8 mm tube") << "hse-5.8" << 5.8 << "";
    QTest::newRow("23.6 mm tube with Code 128") << "hse-23.6" << 23.6 << "code128";
    QTest::newRow("21 mm 3:1 tube") << "hse3-21" << 21.0 << "";
}

void TestMediaCli::simpleLabelsOnEveryMedium()
{
    QFETCH(QString, tape);
    QFETCH(double, heightMm);
    QFETCH(QString, code);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QStringList lines{QStringLiteral("SRV-01 Åg"), QStringLiteral("A17")};
    // Both runs go through this one function, so they differ in nothing but the medium and the
    // output path, and their widths can be compared.
    auto make = [&](const QString& medium, const QString& pdf) {
        QStringList args{QStringLiteral("--simple"), QStringLiteral("--tape"), medium, QStringLiteral("--pdf"), pdf};
        if (!code.isEmpty())
            args << QStringLiteral("--code") << code;
        CliOptions o;
        // The final break closes the second line; it must not make a third label, as two pages are
        // expected.
        o.input = (lines.join(u'\n') + u'\n').toUtf8();
        return runTagwright(args, o);
    };
    const QString pdf = dir.filePath(QStringLiteral("labels.pdf"));
    const CliRun r = make(tape, pdf);
    QVERIFY2(r.exitCode == 0, r.err.constData());
    const auto sizes = sizesOf(pdf, 2);
    QCOMPARE(int(sizes.size()), 2);
    // Rows with a code expect the same texts as those without, so the code must not add readable
    // text to the page.
    QCOMPARE(pdfPageTexts(pdf), lines);
    // The same labels on 9 mm tape: a larger band sets larger text, a longer label.
    const QString nine = dir.filePath(QStringLiteral("nine.pdf"));
    QCOMPARE(make(QStringLiteral("9"), nine).exitCode, 0);
    const auto nineSizes = sizesOf(nine, 2);
    QCOMPARE(int(nineSizes.size()), 2);
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        QVERIFY2(std::abs(sizes[i].height - points(heightMm)) < 0.01, qPrintable(QString::number(sizes[i].height)));
        // A row for the 9 mm tape itself cannot be added as things stand: it would take the else
        // branch and fail, its widths being equal.
        if (heightMm > 9)
            QVERIFY(sizes[i].width > nineSizes[i].width);
        else
            QVERIFY(sizes[i].width < nineSizes[i].width);
    }
}

// Wraps and strips from the command line on the other media: pages as high as the medium,
// their texts as typed; a wrap round the cable repeats its text, a sleeve on a tube carries
// it once along the tube.
void TestMediaCli::wrapsAndStripsOnEveryMedium_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<double>("heightMm");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("words");   // of each page, in order
    QTest::addColumn<bool>("repeated");       // each page's words repeated round the cable
    // A tab starts a new line within a label and a line break starts the next label, so this input
    // makes two pages, the first with two lines.
    const QString wraps = QStringLiteral("SRV-RACK12\tPORT-48\nC0124\n");
    QTest::newRow("wrap on 24 mm") << QStringList{"--wrap", "--diameter", "10", "--tape", "24"} << 24.0 << wraps
                                   << QStringList{"SRV-RACK12\nPORT-48", "C0124"} << true;
    QTest::newRow("wrap on 36 mm") << QStringList{"--wrap", "--diameter", "10", "--tape", "36"} << 36.0 << wraps
                                   << QStringList{"SRV-RACK12\nPORT-48", "C0124"} << true;
    QTest::newRow("wrap on 6 mm") << QStringList{"--wrap", "--diameter", "6", "--tape", "6"} << 6.0 << QStringLiteral("A7\n")
                                  << QStringList{"A7"} << true;
    // The cable has to lie within what the tube shrinks onto: 2.5 mm is inside this tube's 1.7 to
    // 3.2 mm, while the 6 mm cable in refusals_data() is not.
    QTest::newRow("wrap on a 5.8 mm tube") << QStringList{"--wrap", "--diameter", "2.5", "--tape", "hse-5.8"} << 5.8
                                           << QStringLiteral("C0124\nSRV1 GE2\n") << QStringList{"C0124", "SRV1 GE2"} << false;
    QTest::newRow("wrap on a 23.6 mm tube") << QStringList{"--wrap", "--diameter", "12", "--tape", "hse-23.6"} << 23.6
                                            << wraps << QStringList{"SRV-RACK12\nPORT-48", "C0124"} << false;
    QTest::newRow("wrap on a 21 mm 3:1 tube") << QStringList{"--wrap", "--diameter", "8", "--tape", "hse3-21"} << 21.0
                                              << QStringLiteral("C0124\n") << QStringList{"C0124"} << false;
    // No input here: the texts are counted up from --first, keeping its leading zero, and all
    // three stand on a single page.
    QTest::newRow("strip on 3.5 mm") << QStringList{"--patch-panel", "--pitch", "10", "--first", "P01", "--count", "3", "--tape", "3.5"}
                                     << 3.5 << QString() << QStringList{"P01 P02 P03"} << false;
    // Unlike for wraps, an input line is a field of the strip and not a page of its own, so two
    // lines still give one page.
    QTest::newRow("strip on 24 mm, three lines") << QStringList{"--patch-panel", "--pitch", "20", "--tape", "24"} << 24.0
                                                 << QStringLiteral("SW1\tGE1\tVLAN20\nUPLINK\n")
                                                 << QStringList{"SW1\nGE1\nVLAN20\nUPLINK"} << false;
}

void TestMediaCli::wrapsAndStripsOnEveryMedium()
{
    QFETCH(QStringList, args);
    QFETCH(double, heightMm);
    QFETCH(QString, input);
    QFETCH(QStringList, words);
    QFETCH(bool, repeated);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString pdf = dir.filePath(QStringLiteral("labels.pdf"));
    CliOptions o;
    o.input = input.toUtf8();
    // The dash is added only when the row has input; the strip counted up from --first goes
    // without it.
    const CliRun r = runTagwright(args + QStringList{QStringLiteral("--pdf"), pdf} + (input.isEmpty() ? QStringList() : QStringList{"-"}), o);
    QVERIFY2(r.exitCode == 0, r.err.constData());
    const auto sizes = sizesOf(pdf, int(words.size()));
    QCOMPARE(int(sizes.size()), int(words.size()));
    for (const PageSize& size : sizes)
        QVERIFY2(std::abs(size.height - points(heightMm)) < 0.01, qPrintable(QString::number(size.height)));
    const QStringList texts = pdfPageTexts(pdf);
    // The loop indexes words by the position in texts, so the two must be equally long first.
    QCOMPARE(texts.size(), words.size());
    for (qsizetype i = 0; i < texts.size(); ++i) {
        // Line breaks and runs of blanks become single blanks, and the expected words get the same
        // form below, so the page's layout does not matter.
        const QString page = texts[i].simplified();
        // Replaced in a copy, since replace() edits in place. On a repeated page, taking out each
        // copy of this must leave nothing: "C0124 C0124 C01" holds two whole copies but fails on
        // the cut third.
        const QString once = QString(words[i]).replace(u'\n', u' ');
        if (!repeated) {
            // The words as typed, in whatever order pdftotext reads the blocks' lines.
            QStringList got = page.split(u' '), typed = once.split(u' ');
            // Sorting drops the order but not the number of words, so a sleeve that carried its
            // text twice would still fail.
            got.sort();
            typed.sort();
            QCOMPARE(got, typed);
            continue;
        }
        // Twice round the cable at least, every copy whole.
        QVERIFY2(page.count(once) >= 2 && QString(page).remove(once).simplified().isEmpty(), qPrintable(page));
    }
}

void TestMediaCli::refusals_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("sentence");
    // 6 mm is beyond this tube's 3.2 mm, but other tubes fit such a cable, so the sentence states
    // the size needed.
    QTest::newRow("a wrap on a tube too thin for the cable") << QStringList{"--wrap", "--diameter", "6", "--tape", "hse-5.8"}
        << "A 6 mm cable needs a tube for 3.6 to 7.0 mm; the loaded 5.8 mm tube shrinks onto 1.7 to 3.2 mm.";
    // 20 mm is beyond the 15.0 mm that any tube reaches, so there is no size to suggest and the
    // sentence gives the whole range instead.
    QTest::newRow("a wrap on a tube for no cable that thick") << QStringList{"--wrap", "--diameter", "20", "--tape", "hse-23.6"}
        << "No tube the printers take shrinks onto a 20 mm cable (they shrink onto 1.7 to 15.0 mm); "
           "the loaded 23.6 mm tube shrinks onto 7.4 to 15.0 mm.";
    // The tube is a known medium and the cable plays no part; the kind of label alone rules it
    // out.
    QTest::newRow("a patch panel on a tube")
        << QStringList{"--patch-panel", "--pitch", "12", "--first", "P1", "--count", "2", "--tape", "hse-11.7"}
        << "Patch panel strips are made on tape, not on 11.7 mm heat-shrink 2:1 tube.";
    // Tubes go by their own width, so the 11.7 mm tube is not found under 12.
    QTest::newRow("a tube by its cassette") << QStringList{"--simple", "--tape", "hse-12"}
        << "The tape must be 3.5, 6, 9, 12, 18, 24 or 36 (mm) or a tube, hse-5.8, hse-8.8, hse-11.7, hse-17.7, "
           "hse-23.6, hse3-5.2, hse3-9, hse3-11.2 or hse3-21, not \"hse-12\".";
    // Tube takes half a metre of print data a label.
    QTest::newRow("a simple label longer than a tube takes") << QStringList{"--simple", "--tape", "hse-5.8"}
        << "Line 2 of standard input would make a label 607.81 mm long, longer than the 500 mm a label on tube can be.";
}

void TestMediaCli::refusals()
{
    QFETCH(QStringList, args);
    QFETCH(QString, sentence);
    CliOptions o;
    // Both --simple rows get the overlong second line, but for hse-12 the tape must be refused
    // first, as its sentence shows. The other rows need just one short label.
    o.input = args.contains(QStringLiteral("--simple")) ? "A1\n" + QByteArray(200, 'W') + '\n' : QByteArray("A1\n");
    const CliRun r = runTagwright(args, o);
    QCOMPARE(r.exitCode, 2);
    QCOMPARE(r.errText(), sentence);
    QVERIFY(r.out.isEmpty());
}

QTEST_GUILESS_MAIN(TestMediaCli)
#include "test_media_cli.moc"
