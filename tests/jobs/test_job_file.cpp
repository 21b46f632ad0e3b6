// The job file: what is written reads back the same, byte for byte when written again; what
// a hand or a newer version put in it is refused with one sentence naming the run and field.
#include "JobDocument.h"
#include "JobFixtures.h"
#include "JobRuns.h"
#include "Media.h"
#include "ReportModel.h"
#include "SimpleLabelPages.h"
#include "TapeTextFit.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace jobs;

// Lets a TJob be the type of a data column, as pagesAsTheRunsMakeThem_data needs. The macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(jobs::TJob)

namespace {

// A page's boxes as they print: text and place (names are the report's numbering).
QStringList boxFacts(const report::PreparedPage& page)
{
    // The order of the boxes counts, because the lists are compared item by item. The page's own
    // size is not included, so the caller compares width and height separately.
    QStringList out;
    for (const report::PreparedBox& b : page.boxes)
        out << QStringLiteral("%1 %2,%3 %4x%5").arg(b.box.Text).arg(b.box.Left).arg(b.box.Top).arg(b.box.Width).arg(b.box.Height);
    return out;
}

} // namespace

// Most tests serialize a job, change the bytes by replacing text to stand for a hand edit or
// another writer, and parse the result. parseJob then has to give either the expected job or a
// problem with a sentence. The others check the limits, the pages that runs make and the reading
// of run lists.
class TestJobFile : public QObject {
    Q_OBJECT
private slots:
    void everyKindReadsBack();
    void fileSavesAndOpens();
    void refused_data();
    void refused();
    void labelSizeOfWrapsAndStrips_data();
    void labelSizeOfWrapsAndStrips();
    void boundsOfRunsAndBytes();
    void pagesAsTheRunsMakeThem_data();
    void pagesAsTheRunsMakeThem();
    void runList_data();
    void runList();
};

void TestJobFile::everyKindReadsBack()
{
    const TJob job = everyKindJob();
    // Ties the shared job to the number of label types: when the count grows, this fails until
    // everyKindJob() has a run for the new type.
    QCOMPARE(int(job.runs.size()), kJobKindCount);
    for (std::size_t i = 0; i < job.runs.size(); ++i)
        QVERIFY2(checkRun(job.runs[i]).isEmpty(), qPrintable(checkRun(job.runs[i])));
    QVERIFY(jobLimitProblem(job).isEmpty());
    const QByteArray bytes = serializeJob(job);
    const TJobFileResult back = parseJob(bytes, QStringLiteral("site.tgj"));
    QVERIFY2(back.ok(), qPrintable(back.message));
    for (std::size_t i = 0; i < job.runs.size(); ++i)
        QVERIFY2(back.job->runs[i] == job.runs[i], qPrintable(job.runs[i].name));
    // Equal runs alone would not show a changed key order or number format; equal bytes do.
    QCOMPARE(serializeJob(*back.job), bytes);
    // A time written elsewhere, with its offset and a fraction, is kept in UTC and whole seconds.
    QByteArray local = bytes;
    // 07:06:07.750 at +02:00 is 05:06:07.750 in UTC. Cutting off the fraction gives 05:06:07
    // again, while rounding would give 05:06:08, so the bytes must match those of the first write.
    local.replace("\"made\":\"2026-03-04T05:06:07Z\"", "\"made\":\"2026-03-04T07:06:07.750+02:00\"");
    // Makes sure that the replacement found its text; otherwise the check below would only repeat
    // the one above.
    QVERIFY(local != bytes);
    const TJobFileResult offset = parseJob(local, QStringLiteral("site.tgj"));
    QVERIFY2(offset.ok(), qPrintable(offset.message));
    QCOMPARE(serializeJob(*offset.job), bytes);
    // The default name is the type and its first text.
    QCOMPARE(job.runs[0].name, QStringLiteral("Simple Labels P01"));
    // The first text of a flags run is point A of its first entry.
    QCOMPARE(job.runs[3].name, QStringLiteral("Cable Flags ODF1-01"));
    QCOMPARE(job.runs[4].name, QStringLiteral("General 2Mbps SDH1"));
}

void TestJobFile::fileSavesAndOpens()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("site.tgj"));
    TJob job = everyKindJob();
    // A name given by the user has to survive as well, not just the default that makeRun sets.
    job.runs[1].name = QStringLiteral("Wraps for rack 3");
    QCOMPARE(saveJob(job, path), QString());
    const TJobFileResult opened = openJob(path);
    QVERIFY2(opened.ok(), qPrintable(opened.message));
    QVERIFY(*opened.job == job);

    // A file that is not there counts as Unreadable, not as Damaged, and the sentence still gives
    // its name.
    const TJobFileResult missing = openJob(dir.filePath(QStringLiteral("none.tgj")));
    QCOMPARE(missing.problem, TJobFileResult::Problem::Unreadable);
    QVERIFY(missing.message.contains(QStringLiteral("none.tgj")));
}

// Each row changes one text of the written file and names what the sentence must say.
void TestJobFile::refused_data()
{
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    // Foreign is another format, FutureVersion a higher version number, and Damaged text that does
    // not hold together. Refused is a job that can be read but holds something that is not
    // accepted.
    QTest::addColumn<int>("problem");
    QTest::addColumn<QString>("says");
    using P = TJobFileResult::Problem;
    QTest::newRow("value out of its field's range") << QByteArray("\"pitch\":12.5") << QByteArray("\"pitch\":99")
                                                   << int(P::Refused) << QStringLiteral("run 3 (Patch Panel): Pitch must be from 5 to 50 mm");
    QTest::newRow("needed text emptied") << QByteArray("\"systemName\":\"SDH1\"") << QByteArray("\"systemName\":\"\"")
                                         << int(P::Refused) << QStringLiteral("run 5 (General 2Mbps): System Name needs a value");
    // Rows of a cable list are counted from 1, so emptying point A of the second flag has to name
    // Row 2.
    QTest::newRow("flag of a cable list") << QByteArray("\"pointA\":\"ODF1-02\"") << QByteArray("\"pointA\":\"\"")
                                          << int(P::Refused) << QStringLiteral("Row 2");
    QTest::newRow("unknown key of a newer record") << QByteArray("\"pitch\":12.5") << QByteArray("\"pitch\":12.5,\"colour\":\"red\"")
                                                   << int(P::Refused) << QStringLiteral("run 3: the record holds the key \"colour\"");
    QTest::newRow("unknown key of the job") << QByteArray("\"version\":1") << QByteArray("\"version\":1,\"owner\":1")
                                            << int(P::Refused) << QStringLiteral("the job holds the key \"owner\"");
    QTest::newRow("newer version") << QByteArray("\"version\":1") << QByteArray("\"version\":2")
                                   << int(P::FutureVersion) << QStringLiteral("newer Tagwright (job format 2)");
    QTest::newRow("another format") << QByteArray("Tagwright job") << QByteArray("Tagwright prepared output")
                                    << int(P::Foreign) << QStringLiteral("is not a Tagwright job");
    QTest::newRow("unknown type") << QByteArray("\"type\":\"cableWrap\"") << QByteArray("\"type\":\"cableTie\"")
                                  << int(P::Refused) << QStringLiteral("run 2: \"cableTie\" is no label type");
    QTest::newRow("number as text") << QByteArray("\"count\":3") << QByteArray("\"count\":\"3\"")
                                    << int(P::Refused) << QStringLiteral("run 3: Count must be a whole number");
    QTest::newRow("fraction for a whole") << QByteArray("\"count\":3") << QByteArray("\"count\":3.5")
                                          << int(P::Refused) << QStringLiteral("Count must be a whole number");
    // The text margin is part of the search text because wraps and strips write a labelSize too;
    // with it, the match is the Simple Labels run.
    QTest::newRow("choice not listed") << QByteArray("\"labelSize\":\"12 mm\",\"textMargin\":3")
                                       << QByteArray("\"labelSize\":\"19 mm\",\"textMargin\":3")
                                       << int(P::Refused) << QStringLiteral("Label Size: \"19 mm\" is none of 9 mm, 12 mm, 3.5 mm");
    // Both values are within the range of 5 to 50, so it is the repeated key itself that is
    // refused, and neither value wins.
    QTest::newRow("key given twice") << QByteArray("\"pitch\":12.5") << QByteArray("\"pitch\":12.5,\"pitch\":13")
                                     << int(P::Refused) << QStringLiteral("gives \"pitch\" twice");
    // The edit takes the type away from the start of run 2, so the run opens with another key and
    // is refused for that.
    QTest::newRow("type after the record") << QByteArray("{\"type\":\"cableWrap\",") << QByteArray("{")
                                           << int(P::Refused) << QStringLiteral("run 2: its type must come first");
    // 05:07:07 is the time of the second run, one minute after the first, so the search text
    // occurs in that run.
    QTest::newRow("bad time") << QByteArray("\"made\":\"2026-03-04T05:07:07Z\"") << QByteArray("\"made\":\"yesterday\"")
                              << int(P::Refused) << QStringLiteral("\"yesterday\" is not a time");
    // Dropping the empty cell leaves one cell for the two columns Label and Note. The reader does
    // not fill up a short row.
    QTest::newRow("schedule row short") << QByteArray("[\"P02\",\"\"]") << QByteArray("[\"P02\"]")
                                        << int(P::Refused) << QStringLiteral("schedule row 2 has 1 cells for 2 columns");
    QTest::newRow("schedule maps an unknown field") << QByteArray("\"field\":\"Labels\"") << QByteArray("\"field\":\"Colour\"")
                                                    << int(P::Refused) << QStringLiteral("the field \"Colour\", which a Simple Labels run");
    // Taking away one closing brace leaves the brackets unbalanced from there on, so the text
    // cannot be read as a whole.
    QTest::newRow("cut short") << QByteArray("]}") << QByteArray("]")
                               << int(P::Damaged) << QStringLiteral("is damaged");
    // The added brace closes the job right after its version, and everything behind it is then
    // text past the end.
    QTest::newRow("trailing bytes") << QByteArray("\"version\":1") << QByteArray("\"version\":1}{")
                                    << int(P::Damaged) << QStringLiteral("is damaged");
}

void TestJobFile::refused()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(int, problem);
    QFETCH(QString, says);
    QByteArray bytes = serializeJob(everyKindJob());
    // Only the first match is replaced, so a row's search text has to occur first in the run it is
    // meant for. A text that is not found fails the row, since the job would otherwise stay valid.
    const qsizetype at = bytes.indexOf(from);
    QVERIFY2(at >= 0, from.constData());
    bytes.replace(at, from.size(), to);
    const TJobFileResult r = parseJob(bytes, QStringLiteral("site.tgj"));
    // One bad value refuses the whole file: no job with the remaining runs is handed back.
    QVERIFY(!r.job);
    QCOMPARE(int(r.problem), problem);
    QVERIFY2(r.message.contains(says), qPrintable(r.message));
    QVERIFY2(r.message.contains(QStringLiteral("site.tgj")), qPrintable(r.message));
    QVERIFY(!r.message.contains(u'\n'));
}

// Wraps, strips and simple labels saved when 9 and 12 mm were the only sizes still open as
// those; the other media are written as the dialog lists them and read back the same.
void TestJobFile::labelSizeOfWrapsAndStrips_data()
{
    QTest::addColumn<int>("run");            // 0 the wrap, 1 the strip, 2 simple labels
    QTest::addColumn<QString>("labelSize");  // as the file gives it
    QTest::addColumn<QString>("medium");     // the table's name; empty: refused
    QTest::newRow("old wrap on 9 mm") << 0 << "9 mm" << "9";
    QTest::newRow("old wrap on 12 mm") << 0 << "12 mm" << "12";
    QTest::newRow("old strip on 9 mm") << 1 << "9 mm" << "9";
    QTest::newRow("old strip on 12 mm") << 1 << "12 mm" << "12";
    QTest::newRow("wrap on 24 mm") << 0 << "24 mm" << "24";
    QTest::newRow("wrap on 6 mm, no blank") << 0 << "6mm" << "6";
    QTest::newRow("wrap on a tube") << 0 << "17.7 mm heat-shrink 2:1 tube" << "hse-17.7";
    QTest::newRow("strip on 36 mm") << 1 << "36 mm" << "36";
    // The same tube is accepted for a wrap two rows above. A strip refuses it with the sentence
    // used for a width that is not listed.
    QTest::newRow("strip on a tube") << 1 << "17.7 mm heat-shrink 2:1 tube" << "";
    QTest::newRow("wrap on a width none makes") << 0 << "15 mm" << "";
    QTest::newRow("old simple labels on 12 mm") << 2 << "12 mm" << "12";
    QTest::newRow("simple labels on 24 mm") << 2 << "24 mm" << "24";
    QTest::newRow("simple labels on a tube") << 2 << "9 mm heat-shrink 3:1 tube" << "hse3-9";
    QTest::newRow("simple labels on a width none makes") << 2 << "15 mm" << "";
}

void TestJobFile::labelSizeOfWrapsAndStrips()
{
    QFETCH(int, run);
    QFETCH(QString, labelSize);
    QFETCH(QString, medium);
    TRec_CableWrap wrap;
    wrap.Texts = QStringLiteral("W1");
    wrap.Diameter = 7.25;
    TRec_PatchPanel strip;
    strip.Count = 3;
    TRec_SimpleLabels simple;
    simple.Lines = {QStringLiteral("P01"), QStringLiteral("P02")};
    TJob job;
    // The order has to match the numbers in the run column: 0 the wrap, 1 the strip, 2 the simple
    // labels. The records keep their default medium, which the file writes as "9 mm", the text
    // searched for below.
    job.runs = {makeRun(wrap), makeRun(strip), makeRun(simple)};
    QByteArray bytes = serializeJob(job);
    const QByteArray type = QByteArray("\"type\":\"") + (run == 0 ? "cableWrap" : run == 1 ? "patchPanel" : "simpleLabels") + '"';
    const QByteArray written = "\"labelSize\":\"9 mm\"";
    // All three runs hold the same labelSize text, so the search starts at the type of the wanted
    // run; from the start of the file it would always find the wrap.
    const qsizetype at = bytes.indexOf(written, bytes.indexOf(type));
    QVERIFY(at > 0);
    bytes.replace(at, written.size(), "\"labelSize\":\"" + labelSize.toUtf8() + '"');
    const TJobFileResult r = parseJob(bytes, QStringLiteral("site.tgj"));
    // A refused row ends here, before anything reads r.job, which is empty in that case.
    if (medium.isEmpty()) {
        QVERIFY(!r.job);
        QVERIFY2(r.message.contains(QStringLiteral("is none of 9 mm, 12 mm, 3.5 mm")), qPrintable(r.message));
        return;
    }
    QVERIFY2(r.ok(), qPrintable(r.message));
    const TJobRecord& record = r.job->runs[std::size_t(run)].record;
    // Wraps and strips keep their medium as a number in Tape, while for simple labels it is worked
    // out from the whole record. The run number also picks the type for std::get, which throws if
    // the record holds another one.
    const report::Medium& got = run == 0 ? LabelLayout::choiceTape(std::get<TRec_CableWrap>(record).Tape)
                                : run == 1 ? LabelLayout::choiceTape(std::get<TRec_PatchPanel>(record).Tape)
                                           : *LabelLayout::simpleLabelsMedium(std::get<TRec_SimpleLabels>(record));
    QCOMPARE(QString::fromLatin1(got.name), medium);
    // The run's pages are as high as that medium, and the file is written as it was read.
    report::Report pages;
    addRunPages(pages, r.job->runs[std::size_t(run)]);
    const auto prepared = pages.Prepare();
    QVERIFY(!prepared->pages.empty());
    QCOMPARE(prepared->pages.front().paperHeight, got.paperHeight);
    // The job's list names the medium as the file does: a tube as a tube.
    QCOMPARE(summarizeRun(r.job->runs[std::size_t(run)]).medium.text(), LabelLayout::mediumPhrase(got));
    // The check uses the medium's own text and not the row's labelSize, because a row such as
    // "6mm" leaves out the blank that the other sizes have.
    QVERIFY(serializeJob(*r.job).contains("\"labelSize\":\"" + report::mediumText(got).toUtf8() + '"'));
}

void TestJobFile::boundsOfRunsAndBytes()
{
    TJob job;
    TRec_SimpleLabels one;
    one.Lines = {QStringLiteral("A")};
    // Exactly the limit has to pass, both in jobLimitProblem and in the reader; the run added
    // further down is the first one too many.
    job.runs.assign(std::size_t(kMaxJobRuns), makeRun(one));
    QVERIFY(jobLimitProblem(job).isEmpty());
    QByteArray bytes = serializeJob(job);
    QVERIFY(parseJob(bytes, QStringLiteral("big.tgj")).ok());
    job.runs.push_back(job.runs.front());
    QVERIFY(jobLimitProblem(job).contains(QStringLiteral("at most 1000 runs")));
    // serializeJob writes all 1001 runs without objecting. The limit is kept by jobLimitProblem on
    // a job in memory and by parseJob on a file.
    const TJobFileResult tooMany = parseJob(serializeJob(job), QStringLiteral("big.tgj"));
    QVERIFY2(tooMany.message.contains(QStringLiteral("more than 1000 runs")), qPrintable(tooMany.message));

    // One byte over the limit, and nothing but blanks. Getting TooLarge and not Damaged shows that
    // the size is judged before the content.
    const TJobFileResult tooLarge = parseJob(QByteArray(kMaxJobBytes + 1, ' '), QStringLiteral("big.tgj"));
    QCOMPARE(tooLarge.problem, TJobFileResult::Problem::TooLarge);

    // An import's runs go in as far as the job has room, said in one sentence, and the
    // recovery file holds them all.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString recovery = dir.filePath(QStringLiteral("recovery.tgj"));
    TJobDocument document(recovery);
    // With a limit of 1000 this adds 997 runs and the next line one more, which makes 998. Of the
    // five that follow only two fit, and the message has to give both numbers.
    QVERIFY(document.add(std::vector<TJobRecord>(std::size_t(kMaxJobRuns - 3), TJobRecord(one))).isEmpty());
    QVERIFY(document.add(TJobRecord(one)).isEmpty());
    const QString why = document.add(std::vector<TJobRecord>(5, TJobRecord(one)));
    QCOMPARE(why, QStringLiteral("A job holds at most 1000 runs; 2 of the 5 new runs were added"));
    QCOMPARE(int(document.job().runs.size()), kMaxJobRuns);
    QVERIFY(document.modified());
    // Nothing asked the document to save, so add itself must have written the recovery file,
    // including the runs of the call that was cut short.
    const std::optional<TJob> kept = TJobDocument::readRecovery(recovery);
    QVERIFY(kept);
    QCOMPARE(int(kept->runs.size()), kMaxJobRuns);

    // A name longer than the reader takes is not written either.
    TJob named = everyKindJob();
    // One letter over the longest name. Such a name has to be caught before saving, or the job
    // would be written and then not open again.
    named.runs[0].name = QString(kMaxRunNameLength + 1, u'N');
    QVERIFY(!jobLimitProblem(named).isEmpty());
}

void TestJobFile::pagesAsTheRunsMakeThem_data()
{
    QTest::addColumn<TJob>("job");
    QTest::newRow("every label type") << everyKindJob();
    // Thousands of labels on each side of block sheets, and runs of tape after them.
    TJob longRuns;
    TRec_SimpleLabels simple;
    for (int i = 0; i < 1500; ++i)
        simple.Lines << QStringLiteral("ODF-%1").arg(i + 1);
    TCableFlagsRun flags;
    for (int i = 0; i < 700; ++i)
        flags.entries.push_back({QStringLiteral("A%1").arg(i), QStringLiteral("B%1").arg(i), QStringLiteral("Both"), 6, 1, false});
    // Simple labels stand first, in the middle and last, the flags come twice, and the tie cable
    // run of the shared job stands between them. Anything one run leaves behind can so show in the
    // pages of a run of another type.
    for (const TJobRecord& r : {TJobRecord(simple), TJobRecord(flags), TJobRecord(simple), everyKindJob().runs[5].record,
                                TJobRecord(flags), TJobRecord(simple)})
        longRuns.runs.push_back(makeRun(r));
    QTest::newRow("long runs") << longRuns;
}

void TestJobFile::pagesAsTheRunsMakeThem()
{
    QFETCH(TJob, job);
    std::vector<int> all;
    for (int i = 0; i < int(job.runs.size()); ++i)
        all.push_back(i);
    // All runs go into one report here, while the loop below gives each run a report of its own to
    // compare with.
    const auto together = prepareRuns(job, all);
    // The block sheets start from an empty report: a job's pages are still every run's own.
    std::size_t pages = 0;
    for (const TJobRun& run : job.runs) {
        report::Report one;
        addRunPages(one, run);
        const auto alone = one.Prepare();
        QVERIFY2(!alone->pages.empty(), qPrintable(run.name));
        for (std::size_t p = 0; p < alone->pages.size(); ++p) {
            QVERIFY2(together->pages[pages + p].paperWidth == alone->pages[p].paperWidth, qPrintable(run.name));
            QVERIFY2(together->pages[pages + p].paperHeight == alone->pages[p].paperHeight, qPrintable(run.name));
            QVERIFY2(boxFacts(together->pages[pages + p]) == boxFacts(alone->pages[p]), qPrintable(run.name));
        }
        // pages is the index in together of the current run's first page. When the first run makes
        // 3 pages, the second is compared from index 3 on.
        pages += alone->pages.size();
        // The summary counts labels without building pages here, and its number has to equal the
        // pages the run really makes, whether of tape or sheets.
        QCOMPARE(std::size_t(summarizeRun(run).labels), alone->pages.size());
    }
    // The loop looks only at pages that some run accounts for, so this catches extra ones at the
    // end.
    QCOMPARE(together->pages.size(), pages);
    // Index 4 is the General 2Mbps run only in the shared job; in the long job it is a flags run,
    // so the names of the media are checked for this row alone.
    if (QByteArray(QTest::currentDataTag()) == "every label type") {
        QCOMPARE(summarizeRun(job.runs[0]).medium.text(), QStringLiteral("12 mm tape"));
        QCOMPARE(summarizeRun(job.runs[4]).medium.text(), QStringLiteral("A4 sheets"));
    }
}

void TestJobFile::runList_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("runs");   // empty: refused
    QTest::newRow("one") << QStringLiteral("2") << QList<int>{1};
    // Both ends of a range belong to it: 3-5 gives the indices 2, 3 and 4.
    QTest::newRow("list and range") << QStringLiteral("1,3-5") << QList<int>{0, 2, 3, 4};
    // Blanks around a number are ignored, and the order given is kept, so 5 comes before 1.
    QTest::newRow("blanks") << QStringLiteral(" 5 , 1") << QList<int>{4, 0};
    // Run 1 exists, but one part that names no run refuses the whole list.
    QTest::newRow("past the end") << QStringLiteral("1,6") << QList<int>{};
    QTest::newRow("zero") << QStringLiteral("0") << QList<int>{};
    // A range that runs backwards is refused, not turned round and not read as empty.
    QTest::newRow("backwards") << QStringLiteral("4-2") << QList<int>{};
    QTest::newRow("words") << QStringLiteral("all") << QList<int>{};
    QTest::newRow("empty part") << QStringLiteral("1,,2") << QList<int>{};
}

void TestJobFile::runList()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, runs);
    QString error;
    // The list is read against a job of 5 runs, so 5 is the last valid number and 6 the first
    // refused one.
    const auto got = parseRunList(text, 5, &error);
    if (runs.isEmpty()) {
        QVERIFY(!got);
        QVERIFY2(error.contains(QStringLiteral("names no runs of a job of 5")), qPrintable(error));
        return;
    }
    QVERIFY2(got, qPrintable(error));
    // Copied into a QList so that both sides of the comparison have the type of the data column.
    QCOMPARE(QList<int>(got->begin(), got->end()), runs);
}

QTEST_GUILESS_MAIN(TestJobFile)
#include "test_job_file.moc"
