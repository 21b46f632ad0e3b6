// What opening a prepared-output file may cost, and what it may be: files of many
// megabytes, counts past the limits, special files; and every report the program saves
// opens again. Memory is bounded by running the reader in a child process under RLIMIT_AS.
#include "BlockFill.h"
#include "LabelLayout.h"
#include "Labels.Blocks.h"
#include "PreparedFile.h"
#include "ReportFixtures.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace report;

// Lets a shared report travel through a QTest data column, which stores its values as QVariant. It
// has to stand outside any namespace and before the first addColumn or QFETCH of this type.
Q_DECLARE_METATYPE(std::shared_ptr<report::Report>)

namespace {

QByteArray header() { return "{\"format\":\"Tagwright prepared output\",\"pages\":["; }
QByteArray footer() { return "],\"version\":1}"; }

// The line count and the text are independent, so a test can grow either one alone. The text goes
// in unescaped and must hold no quote, backslash or control character. Each line takes 12 bytes
// with its comma, so 100 000 lines come to about 1.2 MB.
QByteArray box(const QByteArray& text, qsizetype lines)
{
    QByteArray b = "{\"align\":\"none\",\"bold\":false,\"fontSize\":16,\"frame\":0,\"frameWidth\":1,"
                   "\"gapX\":1,\"gapY\":1,\"hAlign\":\"left\",\"height\":26,\"left\":0,\"lineSpacing\":2,"
                   "\"lines\":[";
    for (qsizetype i = 0; i < lines; ++i)
        b += i ? ",[0,0,0,0,0]" : "[0,0,0,0,0]";
    b += "],\"name\":\"Memo1\",\"text\":\"" + text + "\",\"top\":0,\"vAlign\":\"top\",\"width\":100,"
         "\"wordWrap\":true}";
    return b;
}

// Takes boxes already joined by commas.
QByteArray page(const QByteArray& boxes)
{
    return "{\"boxes\":[" + boxes + "],\"margins\":[1,1,1,1],\"orientation\":\"landscape\","
           "\"paperHeight\":9,\"paperWidth\":50}";
}

// The result of opening `path` in a child allowed `times` x the file's size plus `extraMiB`.
QString probe(const QString& path, double times, int extraMiB)
{
    QProcess p;
    p.start(QStringLiteral(TGP_OPEN_PROBE), {path, QString::number(times), QString::number(extraMiB)});
    // Five minutes at most. A child that could not be started also ends here, since
    // waitForFinished returns false for it too.
    if (!p.waitForFinished(300000))
        return QStringLiteral("did not finish");
    // Checked before the exit code, which means nothing after a crash.
    if (p.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("crashed");
    // The child reports running out of its allowance by exit code 3, so the two programs must
    // agree on that number.
    if (p.exitCode() == 3)
        return QStringLiteral("out of memory");
    // Any other exit code falls through to what the child printed. Trimming drops the final
    // newline, so callers can compare the whole answer.
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// False when the file cannot be opened or the write is short. The file is closed on return, so a
// child started afterwards finds it complete.
bool writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

} // namespace

// All tests share one temporary folder that lasts as long as the object. Rows that write plain
// files reuse a name and truncate it; the special files take a name per row, because mkfifo, mkdir
// and link fail on a name already taken.
class TestPreparedLimits : public QObject {
    Q_OBJECT
    QTemporaryDir FTmp;
private slots:
    void largeFilesOpenWithinTheirBound_data();
    void largeFilesOpenWithinTheirBound();
    void countsPastTheLimitsAreRefusedUnbuilt_data();
    void countsPastTheLimitsAreRefusedUnbuilt();
    void specialFilesAreRefusedAtOnce_data();
    void specialFilesAreRefusedAtOnce();
    void whatCannotBeOpenedIsNotSaved_data();
    void whatCannotBeOpenedIsNotSaved();
    void theLargestBlockRunSavesAndOpens();
};

void TestPreparedLimits::largeFilesOpenWithinTheirBound_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("pages");
    // Many laid lines: the densest thing a file can hold.
    QByteArray boxes;
    // 100 000 lines is the most a box may hold; one more is refused by the counts test below. The
    // 16 boxes make a file of some 19 MB.
    for (int i = 0; i < 16; ++i)
        boxes += (i ? "," : "") + box("", 100000);
    QTest::newRow("16 boxes of 100 000 lines") << header() + page(boxes) + footer() << 1;
    // Long texts.
    const QByteArray text(900000, 'W');
    // The buffer still holds the boxes of the row before. 900 000 letters stay under the limit of
    // 1 000 000 characters, so size alone is tried here.
    boxes.clear();
    for (int i = 0; i < 12; ++i)
        boxes += (i ? "," : "") + box(text, 1);
    QTest::newRow("12 texts of 900 000 letters") << header() + page(boxes) + footer() << 1;
    // Many small pages.
    QByteArray pages;
    const QByteArray one = page(box("SHELF 2", 1));
    for (int i = 0; i < 40000; ++i)
        pages += (i ? "," : "") + one;
    QTest::newRow("40 000 tape pages") << header() + pages + footer() << 40000;
}

void TestPreparedLimits::largeFilesOpenWithinTheirBound()
{
    QFETCH(QByteArray, data);
    QFETCH(int, pages);
    const QString path = FTmp.filePath(QStringLiteral("large.tgp"));
    QVERIFY(writeFile(path, data));
    // The child gets four times the file plus 16 MiB: the 19 MB row, about 18.3 MiB, may use some
    // 89 MiB. The page count in the answer shows that the file was read to its end.
    QCOMPARE(probe(path, 4, 16), QStringLiteral("ok %1").arg(pages));
}

void TestPreparedLimits::countsPastTheLimitsAreRefusedUnbuilt_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("message");
    QByteArray pages;
    // Empty objects lack every field that page() writes, yet the row expects the message about the
    // count. They also keep the file near 3 MB for a million and one pages.
    for (int i = 0; i < 1000001; ++i)
        pages += i ? ",{}" : "{}";
    QTest::newRow("1 000 001 pages") << header() + pages + footer()
                                     << QStringLiteral("The file \"counts.tgp\" holds more than 1000000 pages, "
                                                       "more than Tagwright opens.");
    QByteArray boxes;
    // A box without lines keeps the file small, so only the number of boxes goes past its limit,
    // by one.
    const QByteArray one = box("", 0);
    for (int i = 0; i < 100001; ++i)
        boxes += (i ? "," : "") + one;
    QTest::newRow("100 001 boxes on a page") << header() + page(boxes) + footer()
                                             << QStringLiteral("The file \"counts.tgp\" holds a page of more than "
                                                               "100000 boxes, more than Tagwright opens.");
    QTest::newRow("100 001 lines in a box") << header() + page(box("", 100001)) + footer()
                                            << QStringLiteral("The file \"counts.tgp\" holds a box of more than "
                                                              "100000 lines, more than Tagwright opens.");
}

void TestPreparedLimits::countsPastTheLimitsAreRefusedUnbuilt()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, message);
    // The name is part of the messages in the rows above, so both must change together.
    const QString path = FTmp.filePath(QStringLiteral("counts.tgp"));
    QVERIFY(writeFile(path, data));
    // The file's own bytes and little more: nothing is built for what is refused.
    QCOMPARE(probe(path, 1, 8), QStringLiteral("refused %1 %2").arg(int(PreparedFileResult::Problem::TooLarge)).arg(message));
}

void TestPreparedLimits::specialFilesAreRefusedAtOnce_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("link to /dev/zero") << "zero";
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("folder") << "folder";
    QTest::newRow("sparse file past the size limit") << "sparse";
}

// The child's allowance does not grow with the file here: the factor is 0, so even the 600 MiB
// file must be refused within the fixed 8 MiB.
void TestPreparedLimits::specialFilesAreRefusedAtOnce()
{
    QFETCH(QString, kind);
    const QString path = FTmp.filePath(kind + QStringLiteral(".tgp"));
    // These defaults serve the link and the FIFO. The folder row changes only the message, the
    // sparse file both values.
    int problem = int(PreparedFileResult::Problem::Unreadable);
    QString message = QStringLiteral("The file \"%1\" is not a regular file and was not opened.").arg(path);
    if (kind == QLatin1String("zero")) {
        // Reading this would never reach an end, so the refusal has to come from the kind of file
        // behind the link.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    } else if (kind == QLatin1String("fifo")) {
        // A plain blocking open of a FIFO for reading waits for a writer, and none comes here; the
        // probe would then answer "did not finish".
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(path));
        message = QStringLiteral("\"%1\" is a folder, not a file.").arg(path);
    } else {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.resize(600LL * 1024 * 1024));   // sparse: takes no room
        problem = int(PreparedFileResult::Problem::TooLarge);
        // This message carries the bare file name, while the two others carry the full path.
        message = QStringLiteral("The file \"%1\" is too large to be a Tagwright prepared output file.")
                      .arg(kind + QStringLiteral(".tgp"));
    }
    // Nothing read: a few MiB whatever the file is.
    QCOMPARE(probe(path, 0, 8), QStringLiteral("refused %1 %2").arg(problem).arg(message));
}

void TestPreparedLimits::whatCannotBeOpenedIsNotSaved_data()
{
    QTest::addColumn<std::shared_ptr<report::Report>>("run");
    QTest::addColumn<QString>("message");
    // Builds a fresh report for each row. It returns exactly the column's type, which QTest checks
    // when a row is filled.
    auto run = [](const std::function<void(report::Report&)>& build) {
        auto r = std::make_shared<report::Report>();
        build(*r);
        return r;
    };
    // The first page is an ordinary label, so the message has to name the second: pages count from
    // 1.
    QTest::newRow("cable flag of 3200 mm") << run([](report::Report& r) {
        LabelLayout::AddTape9mmPage(r, QStringLiteral("SHELF 2"), 16);
        LabelLayout::AddCableFlagPage(r, QStringLiteral("MDF"), QStringLiteral("ODF"), 3200, 1, true);
    }) << "Page 2 is longer than 10 m, so the labels cannot be saved.";
    // Exactly a million letters is still within the text limit, so the length of the page is what
    // refuses it.
    QTest::newRow("tape label of a million letters") << run([](report::Report& r) {
        LabelLayout::AddTape9mmPage(r, QString(1000000, u'W'), 16);
    }) << "Page 1 is longer than 10 m, so the labels cannot be saved.";
    // One character past the limit. The character is a combining accent and the box has fixed
    // bounds, so the row does not depend on a long page.
    QTest::newRow("text past a million characters") << run([](report::Report& r) {
        report::ReportPage* page = r.AddPage();
        report::MemoView* box = page->AddMemo();
        box->SetBounds(0, 0, 100, 100);
        box->Text = QString(1000001, QChar(0x301));
    }) << "Page 1 holds a text of more than 1000000 characters, so the labels cannot be saved.";
    // A high surrogate without its low half has no valid UTF-8 form.
    QTest::newRow("a lone surrogate") << run([](report::Report& r) {
        report::MemoView* box = r.AddPage()->AddMemo();
        box->Text = QString(QChar(0xD800));
    }) << "Page 1 holds a text that is not valid Unicode, so the labels cannot be saved.";
    QTest::newRow("a margin past the paper") << run([](report::Report& r) {
        r.AddPage()->LeftMargin = report::Mm(300);
    }) << "Page 1 has a margin outside its paper, so the labels cannot be saved.";
}

// Prepare() itself must succeed for these reports; the refusal belongs to saving. It must leave no
// file behind, and as the rows share one name, a file left by one would fail the next as well.
void TestPreparedLimits::whatCannotBeOpenedIsNotSaved()
{
    QFETCH(std::shared_ptr<report::Report>, run);
    QFETCH(QString, message);
    const QString path = FTmp.filePath(QStringLiteral("refused.tgp"));
    QCOMPARE(savePreparedFile(*run->Prepare(), path), message);
    QVERIFY(!QFile::exists(path));
}

// At roughly 575 boxes a sheet, the run stays far below the limits of 100 000 boxes a page and 1
// 000 000 pages, so both saving and opening must accept it.
void TestPreparedLimits::theLargestBlockRunSavesAndOpens()
{
    // The most ports the E1 dialog lays out: some 480 000 boxes on 834 sheets, with a system
    // name that wraps over several lines in every strip's title.
    TRec_E1sGeneral rec;
    rec.SysName = QStringLiteral("HZL+001 (HIT 7025) TRIBUTARY SHELF 1 TO SKN+002 ").repeated(4);
    rec.SysPos = QStringLiteral("2A4S6 ROW 12 SUITE 3");
    rec.TotalPorts = kMaxBlockPositions;
    TBlockList blocks;
    QVERIFY(FillE1Blocks(blocks, rec));
    report::Report r;
    LayoutBlockSheets(r, blocks);
    const auto prepared = r.Prepare();
    const QString path = FTmp.filePath(QStringLiteral("e1.tgp"));
    // An empty message means the file was saved.
    QCOMPARE(savePreparedFile(*prepared, path), QString());
    qInfo("%zu pages, %.1f MiB", prepared->pages.size(), double(QFileInfo(path).size()) / (1024 * 1024));
    const PreparedFileResult opened = openPreparedFile(path);
    QVERIFY2(opened.ok(), qPrintable(opened.message));
    // Compares the whole report, not just its page count, so any value that changes on its way
    // through the file fails the test.
    QVERIFY(*opened.report == *prepared);
}

QTEST_MAIN(TestPreparedLimits)
#include "test_prepared_limits.moc"
