// --job as a script runs it: the list of runs, the labels of all or some runs, the refusals.
#include "CliRunner.h"
#include "JobFixtures.h"
#include "JobRuns.h"
#include "TapeMedia.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace jobs;

// Each test starts the program through runTagwright and looks at its exit code, its output and its
// files. The expected values are worked out in the test itself from everyKindJob(), the job that
// initTestCase saves.
class TestJobCli : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void listsTheRuns();
    void pdfOfChosenRuns_data();
    void pdfOfChosenRuns();
    void refused_data();
    void refused();

private:
    QString write(const QString& name, const QByteArray& bytes);
    QTemporaryDir FDir;
    // Path of the job as written. The tests only read it; refused() puts its changed copies in
    // edited.tgj, so one row cannot spoil the file for the next.
    QString FJob;
};

// Returns the path of the new file, or an empty string when it cannot be opened or is written
// short. The QFile closes on return, so all bytes are in the file before the program opens it.
QString TestJobCli::write(const QString& name, const QByteArray& bytes)
{
    const QString path = FDir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return {};
    return path;
}

void TestJobCli::initTestCase()
{
    QVERIFY(FDir.isValid());
    FJob = FDir.filePath(QStringLiteral("site.tgj"));
    QCOMPARE(saveJob(everyKindJob(), FJob), QString());
}

void TestJobCli::listsTheRuns()
{
    const CliRun r = runTagwright({QStringLiteral("--job"), FJob, QStringLiteral("--list")});
    QCOMPARE(r.exitCode, 0);
    // Empty parts are skipped because the newline after the last run would otherwise count as one
    // more line.
    const QStringList lines = QString::fromUtf8(r.out).split(u'\n', Qt::SkipEmptyParts);
    const TJob job = everyKindJob();
    QCOMPARE(lines.size(), qsizetype(job.runs.size()));
    for (std::size_t i = 0; i < job.runs.size(); ++i) {
        const QStringList cells = lines[qsizetype(i)].split(u'\t');
        // The cells are the number from 1, the type's title, the run's name, and the labels with
        // their medium. The count is checked before the cells are read by index.
        QCOMPARE(cells.size(), 4);
        QCOMPARE(cells[0], QString::number(i + 1));
        QCOMPARE(cells[1], jobKindTitle(job.runs[i].kind()));
        QCOMPARE(cells[2], job.runs[i].name);
        // The blank belongs to the check: without it an expected 3 would also accept 30 labels.
        QVERIFY2(cells[3].startsWith(QString::number(summarizeRun(job.runs[i]).labels) + u' '), qPrintable(cells[3]));
    }
    QCOMPARE(lines[0].section(u'\t', 3), QStringLiteral("3 labels on 12 mm tape"));
    // Run 5 goes on sheets instead of tape, and either the singular or the plural ending will do.
    QVERIFY2(lines[4].section(u'\t', 3).endsWith(QStringLiteral("A4 sheet")) || lines[4].endsWith(QStringLiteral("A4 sheets")),
             qPrintable(lines[4]));
}

void TestJobCli::pdfOfChosenRuns_data()
{
    QTest::addColumn<QString>("runs");   // empty: all
    QTest::addColumn<QList<int>>("indices");
    QTest::newRow("all") << QString() << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // The option counts runs from 1 and the indices count from 0, so "5,1-2" becomes 4, 0, 1. Run
    // 5 stays first: the list is not sorted.
    QTest::newRow("some, in the order given") << QStringLiteral("5,1-2") << QList<int>{4, 0, 1};
}

void TestJobCli::pdfOfChosenRuns()
{
    QFETCH(QString, runs);
    QFETCH(QList<int>, indices);
    const QString pdf = FDir.filePath(QStringLiteral("out.pdf"));
    QStringList args{QStringLiteral("--job"), FJob};
    // For all runs the option is left out altogether, not given with an empty value.
    if (!runs.isEmpty())
        args << QStringLiteral("--runs") << runs;
    args << QStringLiteral("--pdf") << pdf;
    const CliRun r = runTagwright(args);
    QVERIFY2(r.exitCode == 0, qPrintable(r.errText()));
    // The pages are those the runs make, in the runs' order.
    const auto expected = prepareRuns(everyKindJob(), std::vector<int>(indices.begin(), indices.end()));
    const QStringList sizes = pdfPageSizes(pdf, int(expected->pages.size()));
    QCOMPARE(sizes.size(), qsizetype(expected->pages.size()));
    const QStringList texts = pdfPageTexts(pdf);
    QCOMPARE(texts.size(), qsizetype(expected->pages.size()));
    // The first page tells which run came first: SDH1 is the system name in run 5, and P01 is the
    // first line of run 1.
    if (indices.front() == 4)
        QVERIFY2(texts.front().contains(QStringLiteral("SDH1")), qPrintable(texts.front()));
    else
        QVERIFY2(texts.front().contains(QStringLiteral("P01")), qPrintable(texts.front()));
}

void TestJobCli::refused_data()
{
    QTest::addColumn<QByteArray>("from");   // empty: the job as written
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<QStringList>("args");  // after --job FILE
    QTest::addColumn<QString>("says");
    // A pitch of 4 lies just below the lowest value of 5. Even --list, which makes no labels, has
    // to refuse such a job.
    QTest::newRow("hand-edited out of range") << QByteArray("\"pitch\":12.5") << QByteArray("\"pitch\":4")
                                              << QStringList{"--list"} << QStringLiteral("run 3 (Patch Panel): Pitch must be from 5 to 50 mm");
    QTest::newRow("newer version") << QByteArray("\"version\":1") << QByteArray("\"version\":3")
                                   << QStringList{"--pdf", "x.pdf"} << QStringLiteral("newer Tagwright (job format 3)");
    // With no text to replace, the job is used as written; its runs need more than one medium,
    // which one print cannot serve.
    QTest::newRow("printer and mixed media") << QByteArray() << QByteArray() << QStringList{"--print", "Q"}
                                             << QStringLiteral("The runs need different media (runs 1,2,3 on 12 mm tape;");
    // The job has 13 runs, so 14 is the first number past its end.
    QTest::newRow("runs past the end") << QByteArray() << QByteArray() << QStringList{"--runs", "14", "--pdf", "x.pdf"}
                                       << QStringLiteral("\"14\" names no runs of a job of 13");
    QTest::newRow("list with an output") << QByteArray() << QByteArray() << QStringList{"--list", "--pdf", "x.pdf"}
                                         << QStringLiteral("--list writes the job's runs, not labels");
    QTest::newRow("no output") << QByteArray() << QByteArray() << QStringList{} << QStringLiteral("Say where the labels of");
    QTest::newRow("tape of its own") << QByteArray() << QByteArray() << QStringList{"--tape", "12", "--pdf", "x.pdf"}
                                     << QStringLiteral("A job keeps each run's own tape");
}

void TestJobCli::refused()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(QStringList, args);
    QFETCH(QString, says);
    QString path = FJob;
    if (!from.isEmpty()) {
        QByteArray bytes = serializeJob(everyKindJob());
        // If the writer no longer produced this text, the replacement would change nothing and the
        // row would test an unchanged job.
        QVERIFY(bytes.contains(from));
        bytes.replace(from, to);
        path = write(QStringLiteral("edited.tgj"), bytes);
    }
    CliOptions options;
    // The rows give x.pdf without a directory, so the program has to work in FDir for the last
    // check to look in the right place.
    options.workDir = FDir.path();
    const CliRun r = runTagwright(QStringList{QStringLiteral("--job"), path} + args, options);
    QVERIFY(r.exitCode != 0);
    QVERIFY2(r.errText().contains(says), qPrintable(r.errText()));
    // A refusal is one line of text, and it leaves no output file behind.
    QVERIFY2(!r.errText().contains(u'\n'), qPrintable(r.errText()));
    QVERIFY(!QFile::exists(FDir.filePath(QStringLiteral("x.pdf"))));
}

QTEST_GUILESS_MAIN(TestJobCli)
#include "test_job_cli.moc"
