// The runs an import adds to a job give, when the job shows them, the very labels the import
// put in the preview: for every label type, from files of every writer.
#include "JobRuns.h"
#include "ScheduleFile.h"
#include "ScheduleImport.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using labelimport::TImportType;

namespace {

// Each page as its size and texts.
QStringList pagesOf(const report::PreparedReport& prepared)
{
    // A page becomes one string such as "W x H: a|b", so two lists are equal only when the page
    // count, the page order, both sizes and the order of texts agree. Where a box stands on its
    // page is not part of it.
    QStringList out;
    for (const auto& page : prepared.pages) {
        QStringList texts;
        for (const auto& b : page.boxes)
            texts << b.box.Text;
        out << QStringLiteral("%1 x %2: %3").arg(page.paperWidth.value()).arg(page.paperHeight.value()).arg(texts.join(u'|'));
    }
    return out;
}

} // namespace

// Both tests take one path: read a schedule file, build one request, give that request to
// importRows for a report and to importRuns for job records, then compare the pages the two make.
// An import that puts its labels on the page one way and its job runs another way fails here.
class TestImportRuns : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void sameLabelsAgain_data();
    void sameLabelsAgain();
    void simpleRowsOntoAMedium_data();
    void simpleRowsOntoAMedium();

private:
    // Holds the schedule files for the whole test object; initTestCase fills it once and the tests
    // only read from it.
    QTemporaryDir FDir;
};

void TestImportRuns::initTestCase()
{
    QVERIFY(FDir.isValid());
    QProcess py;
    // The script gets the directory as its one argument and has to leave there the files the data
    // rows name, such as simple.csv and flags.xlsx. A failed check in initTestCase keeps Qt Test
    // from running the test functions, so they never meet missing files.
    py.start(QStringLiteral(TW_SYSTEM_PYTHON), {QStringLiteral(TW_MAKE_SCHEDULES), FDir.path()});
    // This is false when the program could not start as well as when it runs longer than 60
    // seconds, so the exit code below is read only from a finished process.
    QVERIFY(py.waitForFinished(60000));
    QVERIFY2(py.exitCode() == 0, py.readAllStandardError().constData());
}

void TestImportRuns::sameLabelsAgain_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("map");    // empty: the columns proposed by their headers
    QTest::addColumn<int>("runs");
    // The map is a list of field=source parts split by commas. A source can be a column, a fixed
    // value in quotes, or pieces joined with +, so here the text is Rack, a dash and U.
    QTest::newRow("simple: the rows one list") << "simple.csv" << "simple" << "Text=Rack+\"-\"+U,Copies=Qty" << 1;
    QTest::newRow("flags: the cables one list") << "flags.xlsx" << "flags" << "" << 1;
    // Rows that differ in more than their text cannot share one run.
    QTest::newRow("wrap: two diameters, two runs") << "wrap.ods" << "wrap" << "" << 2;
    // Giving every row the fixed diameter 8 takes away the difference that makes two runs of the
    // same file in the row above.
    QTest::newRow("wrap: one diameter, one run") << "wrap.ods" << "wrap" << "Text=Cable,Cable diameter=\"8\"" << 1;
    QTest::newRow("panel: one strip") << "panel.csv" << "panel" << "Text=Port,Pitch=\"12.5\"" << 1;
    QTest::newRow("tails") << "tails.xlsx" << "tails" << "" << 1;
    QTest::newRow("drawer: a run a row") << "drawer.ods" << "drawer" << "" << 2;
    QTest::newRow("ifc") << "ifc.csv" << "ifc" << "rack a=A,Rack B=B,Fibers=3,Route=Route" << 1;
    QTest::newRow("atn: a run a row") << "atn.csv" << "atn" << "" << 2;
    QTest::newRow("ng") << "ng.xlsx" << "ng" << "" << 1;
    QTest::newRow("sasd") << "sasd.ods" << "sasd" << "" << 1;
    QTest::newRow("e1") << "e1.csv" << "e1" << "" << 1;
    QTest::newRow("tie: its first tie kept") << "tie.xlsx" << "tie" << "" << 1;
    QTest::newRow("martis") << "martis.csv" << "martis" << "" << 1;
}

void TestImportRuns::sameLabelsAgain()
{
    QFETCH(QString, file);
    QFETCH(QString, type);
    QFETCH(QString, map);
    QFETCH(int, runs);
    QString error;
    const auto schedule = schedule::readScheduleFile(FDir.filePath(file), {}, &error);
    QVERIFY2(schedule, qPrintable(error));
    const auto kind = labelimport::importTypeNamed(type);
    QVERIFY(kind);
    labelimport::TImportRequest request;
    request.sheet = schedule->sheet();
    request.columns = schedule::columnsOf(*request.sheet, true);
    if (map.isEmpty()) {
        // Proposing matches the columns against the header names, while a written map is parsed
        // against the field names, so the two branches take different lists. Only the parse
        // reports an error.
        request.mapping = schedule::proposeMapping(labelimport::importFieldHeaderNames(*kind), request.columns);
    } else {
        const auto parsed = schedule::parseMapping(map, labelimport::importFieldNames(*kind), request.columns, &error);
        QVERIFY2(parsed, qPrintable(error));
        request.mapping = *parsed;
    }

    report::Report imported;
    const auto outcome = labelimport::importRows(imported, *kind, request);
    QVERIFY2(outcome.ok(), qPrintable(outcome.error));
    std::vector<jobs::TJobRecord> records;
    // The same request object went to importRows above, so a difference in the pages cannot come
    // from other input.
    const auto made = labelimport::importRuns(*kind, request, &records);
    QVERIFY2(made.ok(), qPrintable(made.error));
    QCOMPARE(int(records.size()), runs);

    jobs::TJob job;
    std::vector<int> all;
    for (jobs::TJobRecord& r : records) {
        // The size before push_back is the index the new run will get: two records give {0, 1}.
        all.push_back(int(job.runs.size()));
        // The record is moved into its run, so records holds only emptied values after the loop;
        // its size had to be compared before.
        job.runs.push_back(jobs::makeRun(std::move(r)));
        // Each run would open again from a saved job.
        QCOMPARE(jobs::checkRun(job.runs.back()), QString());
    }
    const QStringList expected = pagesOf(*imported.Prepare());
    // Two empty lists would compare equal, so an import without pages has to fail here.
    QVERIFY(!expected.isEmpty());
    QCOMPARE(pagesOf(*jobs::prepareRuns(job, all)), expected);
}

// A schedule's rows as Simple Labels on the medium its Label Size gives, a fixed value or a
// column's: the pages and the run both on that medium.
void TestImportRuns::simpleRowsOntoAMedium_data()
{
    QTest::addColumn<QString>("map");
    QTest::addColumn<double>("heightMm");
    QTest::addColumn<QString>("named");   // as the run's summary names its medium
    QTest::newRow("18 mm tape") << "Text=Rack+\"-\"+U,Copies=Qty,Label Size=\"18 mm\"" << 18.0 << "18 mm tape";
    // The size without a blank has to find the same medium as "18 mm" and be named in the same
    // way.
    QTest::newRow("18mm, no blank") << "Text=Rack,Label Size=\"18mm\"" << 18.0 << "18 mm tape";
    QTest::newRow("a tube") << "Text=Rack,Label Size=\"11.7 mm heat-shrink 2:1 tube\"" << 11.7
                            << "11.7 mm heat-shrink 2:1 tube";
}

void TestImportRuns::simpleRowsOntoAMedium()
{
    QFETCH(QString, map);
    QFETCH(double, heightMm);
    QFETCH(QString, named);
    QString error;
    const auto schedule = schedule::readScheduleFile(FDir.filePath(QStringLiteral("simple.csv")), {}, &error);
    QVERIFY2(schedule, qPrintable(error));
    labelimport::TImportRequest request;
    request.sheet = schedule->sheet();
    request.columns = schedule::columnsOf(*request.sheet, true);
    const auto parsed = schedule::parseMapping(map, labelimport::importFieldNames(TImportType::Simple), request.columns, &error);
    QVERIFY2(parsed, qPrintable(error));
    request.mapping = *parsed;

    report::Report imported;
    const auto outcome = labelimport::importRows(imported, TImportType::Simple, request);
    QVERIFY2(outcome.ok(), qPrintable(outcome.error));
    const auto prepared = imported.Prepare();
    QVERIFY(!prepared->pages.empty());
    // Each page is checked, not just the first. The small tolerance is there because a height such
    // as 11.7 has no exact binary value.
    for (const auto& page : prepared->pages)
        QVERIFY2(std::abs(page.paperHeight.value() - heightMm) < 1e-9, qPrintable(QString::number(page.paperHeight.value())));

    std::vector<jobs::TJobRecord> records;
    const auto made = labelimport::importRuns(TImportType::Simple, request, &records);
    QVERIFY2(made.ok(), qPrintable(made.error));
    // front() below needs a record, and the pages of this one run are later compared with those of
    // the whole import, so a second record would be an error.
    QCOMPARE(int(records.size()), 1);
    // The record is passed without a move because records.front() is read again at the end for its
    // PrintEnds.
    const jobs::TJobRun run = jobs::makeRun(records.front());
    QCOMPARE(jobs::checkRun(run), QString());
    QCOMPARE(jobs::summarizeRun(run).medium.text(), named);
    // Saved and read back, the run is on the same medium.
    jobs::TJob job;
    job.runs.push_back(run);
    const jobs::TJobFileResult again = jobs::parseJob(jobs::serializeJob(job), QStringLiteral("import.tgj"));
    QVERIFY2(again.ok(), qPrintable(again.message));
    QCOMPARE(std::get<TRec_SimpleLabels>(again.job->runs.front().record).PrintEnds,
             std::get<TRec_SimpleLabels>(records.front()).PrintEnds);
    // These pages come from the job that was read back, so a text or a size lost in the file shows
    // as a difference from the direct import. The {0} names the job's single run.
    QCOMPARE(pagesOf(*jobs::prepareRuns(*again.job, {0})), pagesOf(*prepared));
}

QTEST_GUILESS_MAIN(TestImportRuns)
#include "test_import_runs.moc"
