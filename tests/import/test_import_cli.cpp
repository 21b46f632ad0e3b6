// Rows of a schedule made into labels by the command line, compared with the pages the label
// type's own pages function makes of the same values, as its dialog hands them over.
#include "BlockPages.h"
#include "CableFlagPages.h"
#include "CableWrapPages.h"
#include "CliRunner.h"
#include "FiberDrawerPages.h"
#include "FiberIfcPages.h"
#include "FiberTailsPages.h"
#include "PatchPanelPages.h"
#include "PdfExport.h"
#include "PreparedReport.h"
#include "ShelfPages.h"
#include "SimpleLabelPages.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

using PagesOf = std::function<void(report::Report&)>;
// Lets a std::function travel through a test data column and be fetched again by QFETCH.
Q_DECLARE_METATYPE(PagesOf)

class TestImportCli : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void sameAsTheDialogs_data();
    void sameAsTheDialogs();
    void refused_data();
    void refused();

private:
    // Holds the schedules and the PDFs made from them; its destructor removes the folder with
    // everything in it.
    QTemporaryDir FDir;
    QString path(const QString& name) const { return FDir.filePath(name); }
};

// Runs once before the other tests. A Python script writes the schedules into the temporary
// folder, which it gets as its only argument; if this fails, QtTest skips the tests that depend on
// them.
void TestImportCli::initTestCase()
{
    QVERIFY(FDir.isValid());
    QProcess py;
    py.start(QStringLiteral(TW_SYSTEM_PYTHON), {QStringLiteral(TW_MAKE_SCHEDULES), FDir.path()});
    // False as well when the interpreter could not be started, not only after the 60 seconds.
    QVERIFY(py.waitForFinished(60000));
    QVERIFY2(py.exitCode() == 0, py.readAllStandardError().constData());
}

// Each row pairs command line arguments with a function that builds the expected pages directly.
// Fields that a function leaves unset keep the record's defaults, so the row also checks that the
// command line arrives at the same values for them.
void TestImportCli::sameAsTheDialogs_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<PagesOf>("expected");
    // The file is given by its bare name, which works because the run's working directory is the
    // temporary folder.
    const auto data = [](const char* file, const char* type) {
        return QStringList{QStringLiteral("--data"), QString::fromLatin1(file), QStringLiteral("--type"), QString::fromLatin1(type)};
    };
    // The expected lines already have the copies written out: R01 stands twice, and without a
    // hyphen, since a blank unit drops the join along with itself.
    QTest::newRow("simple: joined columns, blanks skipped, copies")
        << (data("simple.csv", "simple") << "--map" << "Text=Rack+\"-\"+U,Copies=Qty") << PagesOf([](report::Report& r) {
               TRec_SimpleLabels rec;
               rec.Lines = {"R01-12", "R01", "R01", "R02-07"};
               LabelLayout::AddSimpleLabelsPages(r, rec);
           });
    // No --map here, so the columns have to be found by their headers. Both cables go into one
    // call, as the pages function takes the whole list.
    QTest::newRow("flags: one cable a row, in pairs, by headers") << data("flags.xlsx", "flags") << PagesOf([](report::Report& r) {
        std::vector<std::unique_ptr<TCableLabel>> entries;
        for (const auto& [a, b, d] : {std::tuple{"MDF-01/12", "ODF-03/04", 6}, std::tuple{"MDF-01/13", "ODF-03/05", 8}}) {
            auto e = std::make_unique<TCableLabel>();
            e->PointA = QString::fromLatin1(a);
            e->PointB = QString::fromLatin1(b);
            e->Diameter = d;
            entries.push_back(std::move(e));
        }
        AddCableFlagsPages(r, entries);
    });
    QTest::newRow("wrap: each row its own diameter") << data("wrap.ods", "wrap") << PagesOf([](report::Report& r) {
        // A record holds a single diameter, so every row needs a record and a call of its own.
        // Both numbers are written as doubles because the pairs in the list must have the same
        // type.
        for (const auto& [text, d] : {std::pair{"W001", 6.0}, std::pair{"W002", 12.5}}) {
            TRec_CableWrap rec;
            rec.Texts = QString::fromLatin1(text);
            rec.Diameter = d;
            AddCableWrapPages(r, rec);
        }
    });
    // The quotes inside the mapping make 12.5 a fixed value, where Port without them names a
    // column. All four rows become one strip, so their texts are joined by line breaks into one
    // record.
    QTest::newRow("panel: a port a row, the pitch fixed") << (data("panel.csv", "panel") << "--map" << "Text=Port,Pitch=\"12.5\"")
                                                         << PagesOf([](report::Report& r) {
                                                                TRec_PatchPanel rec;
                                                                rec.Numbered = false;
                                                                rec.PortTexts = "P01\nP02\nP03\nUPLINK";
                                                                rec.Pitch = 12.5;
                                                                AddPatchPanelPages(r, rec);
                                                            });
    // Every field has a different value, so two columns taken for each other would change the
    // texts on the pages.
    QTest::newRow("tails: the two remote sides told apart") << data("tails.xlsx", "tails") << PagesOf([](report::Report& r) {
        TRec_Tails rec;
        rec.Traffic = "STM1 LON-PAR";
        rec.SysSys = "S1-01";
        rec.SysRem = "R4-02";
        rec.Sys3M = "3M-A1";
        rec.Rem3M = "3M-B1";
        rec.EquipType = "OSN3500";
        AddFiberTailsPages(r, rec);
    });
    QTest::newRow("drawer: distance in km, two runs") << data("drawer.ods", "drawer") << PagesOf([](report::Report& r) {
        // Each row becomes its own record and call. The second station is also the remote one,
        // hence the double assignment.
        for (const auto& [b, km, fibers] : {std::tuple{"PAR2", 125000, 24}, std::tuple{"AMS3", 30000, 12}}) {
            TRec_3MDrawer rec;
            rec.StacA = "LON1";
            rec.StacB = rec.RemStac = QString::fromLatin1(b);
            rec.Distance = km;
            rec.Fibers = fibers;
            AddFiberDrawerPages(r, rec);
        }
    });
    // The field names are written in different letter case on purpose: "rack a" and "Rack B" must
    // still reach RackA and RackB.
    QTest::newRow("ifc: a route by name") << (data("ifc.csv", "ifc") << "--map" << "rack a=A,Rack B=B,Fibers=3,Route=Route")
                                           << PagesOf([](report::Report& r) {
                                                  TRec_IFC rec;
                                                  rec.RackA = "R01";
                                                  rec.RackB = "R07";
                                                  rec.Route = rB;
                                                  AddFiberIfcPages(r, rec);
                                              });
    QTest::newRow("atn") << data("atn.csv", "atn") << PagesOf([](report::Report& r) {
        for (int shelf : {1, 2}) {
            TRec_ATN rec;
            rec.Shelf = shelf;
            rec.NodeID = QStringLiteral("ATN-LON-0%1").arg(shelf);
            rec.NodeIP = QStringLiteral("10.0.0.%1").arg(shelf);
            AddShelfPages(r, rec);
        }
    });
    QTest::newRow("ng") << data("ng.xlsx", "ng") << PagesOf([](report::Report& r) {
        // The values are assigned by position, so they depend on the order in which TRec_NG
        // declares its members.
        TRec_NG rec{3, "NG-PAR-01", "10.1.0.1", "192.168.1.1", "255.255.255.0"};
        AddShelfPages(r, rec);
    });
    // The record's faults number is not set here: its default has to come through the import
    // unchanged.
    QTest::newRow("sasd: the faults number kept") << data("sasd.ods", "sasd") << PagesOf([](report::Report& r) {
        TRec_SASD rec;
        rec.NodeID = "SASD-AMS-01";
        rec.NodeIP = "10.2.0.1";
        rec.VLAN = 120;
        AddShelfPages(r, rec);
    });
    QTest::newRow("e1") << data("e1.csv", "e1") << PagesOf([](report::Report& r) {
        TRec_E1sGeneral rec;
        rec.SysName = "SDH1";
        rec.SysPos = "A12";
        AddE1Pages(r, rec);
    });
    // The first tie, 5, is an argument of the pages function and not a field of the record, so the
    // import has to carry it separately.
    QTest::newRow("tie: the first tie from a column") << data("tie.xlsx", "tie") << PagesOf([](report::Report& r) {
        TRec_TieCable rec;
        rec.RackA = "R01";
        rec.RackB = "R02";
        rec.CableName = "TC01";
        rec.NumTies = 4;
        AddTieCablePages(r, rec, 5);
    });
    QTest::newRow("martis") << data("martis.csv", "martis") << PagesOf([](report::Report& r) {
        TRec_MartisSubs rec;
        rec.Node = "MRT1";
        rec.MdfPos = "V12";
        rec.NumTies = 10;
        AddMartisSubsPages(r, rec);
    });
}

// Makes one PDF through the command line and another in this process from the expected pages, then
// compares the two by page sizes and page texts, not byte by byte.
void TestImportCli::sameAsTheDialogs()
{
    QFETCH(QStringList, args);
    QFETCH(PagesOf, expected);
    // The part of the row's name before the colon names the two files, as in simple-made.pdf. Keep
    // it unique, so that each row leaves its own pair, and fit for a file name.
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).section(u':', 0, 0);
    const QString made = path(tag + QStringLiteral("-made.pdf"));
    const QString wanted = path(tag + QStringLiteral("-wanted.pdf"));
    CliOptions options;
    options.workDir = FDir.path();
    const CliRun run = runTagwright(args << QStringLiteral("--pdf") << made, options);
    QVERIFY2(run.exitCode == 0, qPrintable(run.errText()));

    report::Report rep;
    expected(rep);
    const auto prepared = rep.Prepare();
    QFile out(wanted);
    QVERIFY(out.open(QIODevice::WriteOnly));
    QVERIFY(report::writePdf(*prepared, out));
    // Closing flushes what is still buffered; the file is read back by name below.
    out.close();

    const int pages = int(rep.pages().size());
    // Two PDFs without pages would compare equal and prove nothing.
    QVERIFY(pages > 0);
    // Asking for one page more than expected lets a surplus page show up as a difference.
    QCOMPARE(pdfPageSizes(made, pages + 1), pdfPageSizes(wanted, pages + 1));
    QCOMPARE(pdfPageTexts(made), pdfPageTexts(wanted));
}

// Row numbers in the sentences are those of the sheet, where the headers are row 1 and the first
// data row is row 2. An exit code of 2 goes with a run that makes nothing; with --skip-refused the
// run ends with 0 and prints what it left out.
void TestImportCli::refused_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("sentences");   // lines of standard error, in order
    QTest::addColumn<int>("pages");               // of the PDF made; 0 for none
    const QStringList flags{"--data", "refused.csv", "--type", "flags"};
    // Row 4 of the same file is at fault too, but without skipping only the first refusal is
    // printed.
    QTest::newRow("a value the field does not take stops the run")
        << flags << 2 << QStringList{R"(Row 3, column "Diameter": "12,5" is not a whole number.)"} << 0;
    // Row 4 appears twice, first as a warning about the cable and then as a refusal. The two
    // cables left give a flag for each end, so 4 pages. The list is copied first because << would
    // change the shared one.
    QTest::newRow("skipped rows named, the rest made")
        << (QStringList(flags) << "--skip-refused") << 0
        << QStringList{R"(Warning: Row 4: the cable has end A "MDF-03" but no end B.)",
                       R"(Skipped: Row 3, column "Diameter": "12,5" is not a whole number.)",
                       R"(Skipped: Row 4, column "End B": Point B needs a value.)"}
        << 4;
    QStringList listed;
    // Rows 2 to 101 are named, 100 lines in all, and the last line counts the other 50, so 150
    // rows are refused. The 2 pages are the flags of the one good cable.
    for (int row = 2; row < 102; ++row)
        listed << QStringLiteral(R"(Skipped: Row %1, column "Diameter": "thick" is not a whole number.)").arg(row);
    listed << QStringLiteral("Skipped: 50 more rows were refused.");
    QTest::newRow("skipped rows listed up to a bound")
        << QStringList{"--data", "many-refused.csv", "--type", "flags", "--skip-refused"} << 0 << listed << 2;
    // The strip is checked whole: a port at fault is named by its own row.
    const QStringList narrow{"--data", "panel.csv", "--type", "panel", "--map", "Text=Port,Pitch=\"6\""};
    // Port 4 stands in row 5 because the headers take row 1. The same sentence is expected bare
    // when the run stops and after "Skipped: " when it goes on.
    const QString uplink = QStringLiteral(R"(Row 5, column "Port": Port 4 (UPLINK) is too wide for its 6 mm block even at 6 points.)");
    QTest::newRow("a port of the strip") << narrow << 2 << QStringList{uplink} << 0;
    // The three ports left still make one strip, hence a single page.
    QTest::newRow("a port of the strip skipped") << (QStringList(narrow) << "--skip-refused") << 0
                                                 << QStringList{QStringLiteral("Skipped: ") + uplink} << 1;
    // The sentence after the colon comes from the check on the label's values; the import only
    // puts the row and column in front.
    QTest::newRow("the check's own sentence")
        << QStringList{"--data", "ties.csv", "--type", "tie"} << 2
        << QStringList{R"(Row 2, column "Number of ties": Number of ties cannot be 0.)"} << 0;
    // The message must quote the cell as it was typed, not a number converted from it.
    QTest::newRow("a count judged as typed")
        << QStringList{"--data", "fibres.csv", "--type", "ifc"} << 2
        << QStringList{R"(Row 2, column "Fibers": Fiber count "forty" is not a whole number.)"} << 0;
    // The mapping itself is refused, so no row is named. The sentence lists the type's fields in
    // order, and adding or renaming a field of the flags type means changing it here.
    QTest::newRow("a field the type lacks")
        << QStringList{"--data", "flags.xlsx", "--type", "flags", "--map", "Text=Cable"} << 2
        << QStringList{"There is no field \"Text\"; the fields are Point A, Point B, Print Ends, Cable diameter, Text margin, "
                       "Print Both Sides, Copies."}
        << 0;
    QTest::newRow("a list without its text") << QStringList{"--data", "panel.csv", "--type", "panel", "--map", "Pitch=\"16\""} << 2
                                             << QStringList{"Say which column gives each label's text: Text=COLUMN."} << 0;
    // The sentence lists every type word in order, and each of them also has a row in
    // sameAsTheDialogs_data. A new type needs both.
    QTest::newRow("a type unknown") << QStringList{"--data", "flags.xlsx", "--type", "labels"} << 2
                                    << QStringList{"The label type must be one of simple, flags, wrap, panel, tails, drawer, "
                                                   "ifc, atn, ng, sasd, e1, tie, martis, not \"labels\"."}
                                    << 0;
    QTest::newRow("a sheet the workbook lacks") << QStringList{"--data", "ng.xlsx", "--type", "ng", "--sheet", "Nodes"} << 2
                                                << QStringList{R"(There is no sheet "Nodes"; the sheets are "Schedule".)"} << 0;
}

void TestImportCli::refused()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QStringList, sentences);
    QFETCH(int, pages);
    const QString pdf = path(QStringLiteral("refused.pdf"));
    // All rows write to the same file name, so a PDF left by an earlier row would spoil the check
    // that none was made.
    QFile::remove(pdf);
    CliOptions options;
    options.workDir = FDir.path();
    const CliRun run = runTagwright(args << QStringLiteral("--pdf") << pdf, options);
    QCOMPARE(run.exitCode, exitCode);
    // Compares the whole of standard error, line by line and in order: an extra message, a missing
    // one or a trailing empty line fails the row.
    QCOMPARE(run.errText().split(u'\n'), sentences);
    // A run that is refused must not leave even an empty PDF behind.
    QCOMPARE(QFile::exists(pdf), pages > 0);
    if (pages > 0)
        QCOMPARE(pdfPageSizes(pdf, pages + 1).size(), pages);
}

// Starts only a QCoreApplication, so neither the tests nor the pages built in this process may
// create widgets.
QTEST_GUILESS_MAIN(TestImportCli)
#include "test_import_cli.moc"
