// --patch-panel and --wrap run as the program itself: the strip and wraps they write, named
// refusals of bad arguments and lists, and the same pages as the dialogs make.
#include "CableWrapPages.h"
#include "CliRunner.h"
#include "PatchPanelPages.h"
#include "PdfExport.h"
#include "PreparedReport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <numbers>

namespace {

// pdfinfo's page sizes in mm.
QList<QSizeF> sizesMm(const QString& pdf, int pages)
{
    QList<QSizeF> out;
    // Captures the width and height in points from text such as "181.42 x 25.51 pts".
    static const QRegularExpression re(QStringLiteral(R"(([\d.]+) x ([\d.]+) pts)"));
    for (const QString& s : pdfPageSizes(pdf, pages)) {
        const auto m = re.match(s);
        // A point is 1/72 inch, so 181.42 pts becomes 64.0 mm. A string that does not match is
        // left out, and the shorter list then fails the page count check in makes().
        if (m.hasMatch())
            out << QSizeF(m.captured(1).toDouble() * 25.4 / 72, m.captured(2).toDouble() * 25.4 / 72);
    }
    return out;
}

} // namespace

// Each test runs the program through runTagwright() and judges it by its error text and by the
// files it leaves. The data-driven pairs hold good command lines (makes) and bad ones (refused);
// the other two tests compare with the page builder called directly and check image output.
class TestCliRack : public QObject {
    Q_OBJECT
private slots:
    void makes_data();
    void makes();
    void sameAsTheDialogs();
    void pngs();
    void refused_data();
    void refused();

private:
    // Shared by all the tests of the class, so each test writes under file names of its own.
    QTemporaryDir FDir;
};

void TestCliRack::makes_data()
{
    // An empty "texts" list means that the row checks page sizes only.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QList<QSizeF>>("sizes");   // mm, page by page
    QTest::addColumn<QStringList>("texts");     // pdftotext's, page by page, blanks made one
    // The circumference of a 6 mm cable plus the 5 mm overlap that applies when --overlap is not
    // given: 18.85 + 5 = 23.85 mm.
    const double wrap6 = std::numbers::pi * 6 + 5;
    // Four ports of 16 mm make 64 mm. A group of 6 is never filled, and without --tape the strip
    // is 9 mm high.
    QTest::newRow("numbered strip") << QStringList{"--patch-panel", "--pitch", "16", "--group", "6", "--first", "P01", "--count", "4"}
                                    << QByteArray() << QList<QSizeF>{{64, 9}} << QStringList{"P01 P02 P03 P04"};
    // Three ports of 20 mm plus a lead of 5 and a tail of 2.5 make 67.5 mm. The row also covers
    // the --pitch=20 spelling and a tab inside a port's text.
    QTest::newRow("strip from standard input, 12 mm")
        << QStringList{"--patch-panel", "--pitch=20", "--lead", "5", "--tail", "2.5", "--tape", "12", "-"}
        << QByteArray("SW1\tGE1\nSW1\tGE2\nUPLINK\n") << QList<QSizeF>{{67.5, 12}} << QStringList{"SW1 GE1 SW1 GE2 UPLINK"};
    // Five ports in groups of two fall into 2, 2 and 1, so there are two gaps: 5 * 10 + 2 * 4 = 58
    // mm. No gap follows the last port.
    QTest::newRow("strip in groups with gaps, stepped")
        << QStringList{"--patch-panel", "--pitch", "10", "--group", "2", "--group-gap", "4", "--first", "A10",
                       "--count", "5", "--step", "10"}
        << QByteArray() << QList<QSizeF>{{58, 9}} << QStringList{"A10 A20 A30 A40 A50"};
    // Neither a list nor "-" is named here, so standard input is the default source; the CRLF line
    // ends must not add pages.
    QTest::newRow("wraps from standard input") << QStringList{"--wrap", "--diameter", "6"} << QByteArray("W1\r\nW2\r\n")
                                               << QList<QSizeF>{{wrap6, 9}, {wrap6, 9}} << QStringList{};
    QTest::newRow("wrap with no overlap, 12 mm")
        << QStringList{"--wrap", "--diameter", "12.5", "--overlap", "0", "--tape", "12"} << QByteArray("FIBRE\tC201\n")
        << QList<QSizeF>{{std::numbers::pi * 12.5, 12}} << QStringList{};
}

void TestCliRack::makes()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(QList<QSizeF>, sizes);
    QFETCH(QStringList, texts);
    // The row's name becomes the file name, so no row can pass on a PDF that another row wrote.
    const QString pdf = FDir.filePath(QStringLiteral("%1.pdf").arg(QTest::currentDataTag()).replace(u' ', u'_'));
    CliOptions o;
    o.input = input;
    const CliRun r = runTagwright(args + QStringList{"--pdf", pdf}, o);
    QCOMPARE(r.errText(), QString());
    QCOMPARE(r.exitCode, 0);
    // One page more than expected is asked for, so that a surplus page shows up as a wrong count.
    const QList<QSizeF> got = sizesMm(pdf, int(sizes.size()) + 1);
    QCOMPARE(got.size(), sizes.size());
    for (qsizetype i = 0; i < got.size(); ++i)
        QVERIFY2(std::abs(got[i].width() - sizes[i].width()) < 0.01 && std::abs(got[i].height() - sizes[i].height()) < 0.01,
                 qPrintable(QStringLiteral("page %1: %2 x %3 mm").arg(i + 1).arg(got[i].width()).arg(got[i].height())));
    if (!texts.isEmpty()) {
        QStringList pages = pdfPageTexts(pdf);
        // Line breaks, tabs and runs of blanks become one blank, so the texts compare whatever
        // layout pdftotext gives them.
        for (QString& p : pages)
            p = p.simplified();
        QCOMPARE(pages, texts);
    }
}

// The same strip is made twice, once by the program from a file and once by AddPatchPanelPages()
// from a filled record, and the two PDFs must agree in page size and text.
void TestCliRack::sameAsTheDialogs()
{
    // The lines of a file make the strip the dialog makes of the same lines typed.
    const QString list = FDir.filePath(QStringLiteral("ports.txt"));
    {
        QFile f(list);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The empty third line is a port without text and keeps its place on the strip, which
        // makes four ports and not three.
        f.write("GE1\nGE2\n\nGE4\tUP\n");
    }
    const QString pdf = FDir.filePath(QStringLiteral("ports.pdf"));
    const CliRun r = runTagwright({"--patch-panel", "--pitch", "14", "--group", "2", "--group-gap", "1.5", "--tape", "12",
                                   "--pdf", pdf, list});
    QCOMPARE(r.errText(), QString());
    TRec_PatchPanel rec;
    // These values must mirror the command line above; Tape 1 stands for its --tape 12. Fields not
    // set here keep the record's defaults, so the program's defaults have to match those too.
    rec.Numbered = false;
    rec.PortTexts = QStringLiteral("GE1\nGE2\n\nGE4\tUP\n");
    rec.Pitch = 14;
    rec.Group = 2;
    rec.GroupGap = 1.5;
    rec.Tape = 1;
    report::Report rep;
    AddPatchPanelPages(rep, rec);
    const QString expected = FDir.filePath(QStringLiteral("expected.pdf"));
    QCOMPARE(report::exportPdf(*rep.Prepare(), expected), QString());
    QCOMPARE(pdfPageSizes(pdf, 2), pdfPageSizes(expected, 2));
    QCOMPARE(pdfPageTexts(pdf), pdfPageTexts(expected));
    // Four ports in groups of two have one gap between them: 4 * 14 + 1.5 = 57.5 mm.
    QVERIFY(std::abs(patchPanelLengthMm(rec, 4) - (4 * 14 + 1.5)) < 1e-9);
}

void TestCliRack::pngs()
{
    const QString dir = FDir.filePath(QStringLiteral("wraps"));
    CliOptions o;
    o.input = "A1\nA2\nA3\n";
    const CliRun r = runTagwright({"--wrap", "--diameter", "8", "--png", dir, "--dpi", "200", "-"}, o);
    QCOMPARE(r.errText(), QString());
    const QStringList files = QDir(dir).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    QCOMPARE(files.size(), 3);
    const QImage first(QDir(dir).filePath(files.front()));
    // A part of a pixel counts as a whole one: 30.13 mm at 200 dpi is 237.27 pixels, so the image
    // is 238 wide. The small subtraction keeps a length that is whole but for rounding error from
    // gaining a pixel.
    QCOMPARE(first.width(), int(std::ceil((std::numbers::pi * 8 + 5) / 25.4 * 200 - 1e-6)));
}

void TestCliRack::refused_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("sentence");
    // Valid beginnings of a command line, so that a row built on one of them is refused for what
    // it adds.
    const QStringList panel{"--patch-panel", "--pitch", "16"};
    const QStringList wrap{"--wrap", "--diameter", "6"};
    QTest::newRow("no pitch") << QStringList{"--patch-panel", "--first", "P1", "--count", "2"} << QByteArray()
                              << "Say the ports' pitch: --pitch MM.";
    QTest::newRow("pitch no number") << QStringList{"--patch-panel", "--pitch", "wide"} << QByteArray()
                                     << "--pitch must be a number of mm, not \"wide\".";
    // A decimal comma is refused outright, not read as 12.7 or cut to 12.
    QTest::newRow("pitch with a comma") << QStringList{"--patch-panel", "--pitch", "12,7"} << QByteArray()
                                        << "--pitch must be a number of mm, not \"12,7\".";
    QTest::newRow("pitch 60") << QStringList{"--patch-panel", "--pitch", "60", "--first", "P1", "--count", "2"}
                              << QByteArray() << "Pitch must be from 5 to 50 mm.";
    QTest::newRow("count no number") << (panel + QStringList{"--first", "P1", "--count", "two"}) << QByteArray()
                                     << "--count must be a whole number, not \"two\".";
    QTest::newRow("first without count") << (panel + QStringList{"--first", "P1"}) << QByteArray() << "--first needs --count.";
    QTest::newRow("count without first") << (panel + QStringList{"--count", "3"}) << QByteArray("A\n")
                                         << "--count goes with --first.";
    QTest::newRow("first and a list") << (panel + QStringList{"--first", "P1", "--count", "2", "ports.txt"}) << QByteArray()
                                      << "The ports come from --first or from a list, not both; \"ports.txt\" is one too many.";
    QTest::newRow("gap without group") << (panel + QStringList{"--group-gap", "3"}) << QByteArray("A\n")
                                       << "--group-gap needs --group.";
    // The base arguments already hold --pitch 16, so this is the second one.
    QTest::newRow("given twice") << (panel + QStringList{"--pitch", "12"}) << QByteArray() << "Give --pitch only once.";
    // 51 ports of 20 mm are 1020 mm, one port over the limit, while the count itself is still
    // within its 96.
    QTest::newRow("over 1 m") << QStringList{"--patch-panel", "--pitch", "20", "--first", "P01", "--count", "51"}
                              << QByteArray() << "The strip would be 1020 mm long, longer than the 1 m the tape printers take.";
    // 97 ports of 5 mm are only 485 mm, so the limit on the count is what refuses them and not the
    // length.
    QTest::newRow("97 ports") << QStringList{"--patch-panel", "--pitch", "5", "--first", "1", "--count", "97"}
                              << QByteArray() << "Count must be from 1 to 96.";
    QTest::newRow("a port too wide") << panel << QByteArray("A1\nA2\nA VERY LONG NAME INDEED\n")
                                     << "Port 3 (A VERY LONG NAME INDEED) is too wide for its 16 mm block even at 6 points, "
                                        "line 3 of standard input.";
    QTest::newRow("no ports") << panel << QByteArray("") << "Standard input holds no ports.";
    QTest::newRow("margin") << (panel + QStringList{"--margin", "2"}) << QByteArray("A\n") << "--margin applies only to --simple.";
    QTest::newRow("pitch on a wrap") << (wrap + QStringList{"--pitch", "5"}) << QByteArray("A\n")
                                     << "--pitch applies only to --patch-panel.";
    QTest::newRow("diameter on a strip") << (panel + QStringList{"--diameter", "5"}) << QByteArray("A\n")
                                         << "--diameter applies only to --wrap.";
    QTest::newRow("no diameter") << QStringList{"--wrap"} << QByteArray("A\n") << "Say the cable's diameter: --diameter MM.";
    QTest::newRow("diameter 41") << QStringList{"--wrap", "--diameter", "41"} << QByteArray("A\n")
                                 << "Cable diameter must be from 2 to 40 mm.";
    QTest::newRow("overlap 25") << (wrap + QStringList{"--overlap", "25"}) << QByteArray("A\n") << "Overlap must be from 0 to 20 mm.";
    QTest::newRow("wrap too long across") << wrap << QByteArray("A1\nLONGNAME\n")
                                          << "Line 2 (LONGNAME) is too long to go across 9 mm tape even at 6 points, in standard input.";
    QTest::newRow("no wraps") << wrap << QByteArray("") << "Standard input holds no wraps.";
    QTest::newRow("two label types") << QStringList{"--wrap", "--patch-panel"} << QByteArray() << "Choose one of --simple, --patch-panel, --wrap, --data, --open and --job.";
    QTest::newRow("pitch on simple") << QStringList{"--simple", "--pitch", "5"} << QByteArray("A\n")
                                     << "--pitch applies only to --patch-panel.";
    // The explicit length of 3 is needed: without it the byte array would end at the NUL and hold
    // just "A".
    QTest::newRow("not text") << wrap << QByteArray("A\0B", 3) << "Standard input is not a text file.";
}

// The error text must be the row's sentence and nothing else, so a changed wording or an extra
// warning fails the test.
void TestCliRack::refused()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(QString, sentence);
    const QString pdf = FDir.filePath(QStringLiteral("refused.pdf"));
    CliOptions o;
    o.input = input;
    o.workDir = FDir.path();
    // A usable output is always asked for, which leaves the row's own arguments or input as the
    // reason for the refusal.
    const CliRun r = runTagwright(args + QStringList{"--pdf", pdf}, o);
    QCOMPARE(r.errText(), sentence);
    QCOMPARE(r.exitCode, 2);
    // All rows name the same PDF, so a file written by one row would make the later ones fail as
    // well.
    QVERIFY(!QFile::exists(pdf));
}

QTEST_GUILESS_MAIN(TestCliRack)
#include "test_cli_rack.moc"
