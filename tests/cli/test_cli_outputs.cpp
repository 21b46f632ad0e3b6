// Where the command line's output goes: standard output by any of its names, pipes and
// devices written through and left as they are, never the input itself; and a set of PNGs
// stopped by a signal while it is written or while it takes its names.
#include "CliRunner.h"
#include "LabelLayout.h"
#include "PreparedFile.h"
#include "ReportModel.h"
#include "SimpleLabelPages.h"
#include "TestFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// Size of both the old and the new set. The stop tests rely on it being large: one sends its
// signal after 200 finished files, the other needs the renaming still to be under way when the
// signal lands.
constexpr int kSetSize = 2000;

// Builds a list with one label per line, numbered from 1: lines("OLD", 2) gives "OLD PATCH 1\nOLD
// PATCH 2\n". The tests expect one page or one PNG for each line.
QByteArray lines(const char* word, int count)
{
    QByteArray out;
    for (int i = 1; i <= count; ++i)
        out += QByteArray(word) + " PATCH " + QByteArray::number(i) + "\n";
    return out;
}

// Names that start with a dot, which is where an unfinished export keeps its staging folder. An
// empty result means nothing was left behind.
QStringList hidden(const QString& folder)
{
    return everything(folder).filter(QRegularExpression(QStringLiteral("^\\.")));
}

// Asks pdfinfo for the page count, so "Pages:          40" gives 40. A missing tool, a timeout, a
// file it rejects or output without that line all give -1, which matches no expected count.
int pdfPages(const QString& pdf)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    if (!info.waitForFinished(60000) || info.exitCode() != 0)
        return -1;
    const auto m = QRegularExpression(QStringLiteral("Pages: +(\\d+)")).match(QString::fromUtf8(info.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Waits until `condition` holds, at most `ms`.
template <typename F>
bool waitFor(F condition, int ms)
{
    // The condition is tried before the clock is read, so it runs at least once even with a tiny
    // limit. Time spent inside it counts too: a slow call can pass the limit, and its result is
    // still accepted if true.
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > ms)
            return false;
        QThread::msleep(5);
    }
    return true;
}

QString stagingFolderIn(const QString& folder)
{
    // QDir leaves out dot names unless QDir::Hidden is given, so without that flag the folder
    // would never be found. Before the export creates it the result is an empty string, which
    // callers poll for.
    const QStringList found = QDir(folder).entryList({QStringLiteral(".tagwright-set-*")}, QDir::Dirs | QDir::Hidden);
    return found.isEmpty() ? QString() : QDir(folder).filePath(found.front());
}

const char* signalName(int sig)
{
    switch (sig) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    // Any number not listed above ends up here, so a signal added to the data rows needs its own
    // case or its row is mislabelled.
    default: return "SIGKILL";
    }
}

} // namespace

// Qt Test runs initTestCase once before the other slots, and runs none of them if it fails. Each
// slot with a _data partner runs once per row. The fields are filled in initTestCase and only read
// afterwards, so the tests do not depend on one another.
class TestCliOutputs : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void streamsAndDevices_data();
    void streamsAndDevices();
    void pipeWithReader();
    void noPdfOntoATerminal_data();
    void noPdfOntoATerminal();
    void outputIsTheInput_data();
    void outputIsTheInput();
    void setStoppedWhileWritten_data();
    void setStoppedWhileWritten();
    void setStoppedWhileTakingNames_data();
    void setStoppedWhileTakingNames();

private:
    // A set of an earlier export, as it was, and the list of the next one.
    QString oldSetInto(const QTemporaryDir& dir);
    void checkOldSet(const QString& folder);

    // Holds the old set and both lists until the test object goes, so the links made from it stay
    // valid sources for every test.
    QTemporaryDir FTmp;
    QString FOldSet;                  // the earlier set, copied into each test's folder
    QHash<QString, QByteArray> FOld;  // its files' contents
    QString FNewList;                 // the list of the next export, named like the old one
};

// Makes the old set by a real export and keeps its bytes in memory, then writes the list for the
// next export without running it.
void TestCliOutputs::initTestCase()
{
    FOldSet = FTmp.filePath(QStringLiteral("old"));
    // Both lists are called rack.txt, in different folders, because the PNGs are named after the
    // list. That makes the new export want exactly the names the old set holds, rack-1.png and so
    // on.
    const QString oldList = FTmp.filePath(QStringLiteral("lists/old/rack.txt"));
    QVERIFY(QDir().mkpath(QFileInfo(oldList).absolutePath()));
    writeFile(oldList, lines("OLD", kSetSize));
    const CliRun r = runTagwright({"--simple", "--png", FOldSet, "--dpi", "36", oldList});
    QCOMPARE(r.errText(), QString());
    for (const QString& name : everything(FOldSet))
        FOld.insert(name, readFile(QDir(FOldSet).filePath(name)));
    // Also shows that the finished export left nothing beside its PNGs: one extra entry would make
    // 2001.
    QCOMPARE(FOld.size(), kSetSize);
    FNewList = FTmp.filePath(QStringLiteral("lists/rack.txt"));
    // A different word from the old list, so a renewed label cannot have the same picture as the
    // old one of the same number. The tests tell old from new by comparing bytes.
    writeFile(FNewList, lines("NEW", kSetSize));
}

// Gives a test its own folder of old files without copying their data. Should an export write into
// a file in place, the set in FOldSet would change as well, which is why comparisons go against
// the bytes in FOld and not against that folder.
QString TestCliOutputs::oldSetInto(const QTemporaryDir& dir)
{
    const QString folder = dir.filePath(QStringLiteral("set"));
    QDir().mkpath(folder);
    // Second links of the files: the export replaces names and never writes into a file.
    for (auto it = FOld.cbegin(); it != FOld.cend(); ++it)
        ::link(QFile::encodeName(QDir(FOldSet).filePath(it.key())).constData(),
               QFile::encodeName(QDir(folder).filePath(it.key())).constData());
    return folder;
}

void TestCliOutputs::checkOldSet(const QString& folder)
{
    // Hidden entries are not asked for, so the staging folder a SIGKILL leaves does not upset the
    // count; tests look at that separately with hidden(). QDir::System brings in entries that are
    // neither files nor folders, so a stray pipe or device would be counted.
    const QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    QCOMPARE(names.size(), FOld.size());
    // With the counts equal, matching every name against its old bytes proves the set complete. A
    // name FOld does not know yields an empty array, which no PNG equals.
    for (const QString& name : names)
        QVERIFY2(readFile(QDir(folder).filePath(name)) == FOld.value(name), qPrintable(name + " is not the old file"));
}

void TestCliOutputs::streamsAndDevices_data()
{
    QTest::addColumn<QString>("target");       // %DIR%: the test's folder
    QTest::addColumn<QString>("stdoutFile");   // empty: a pipe to the test
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("sentence");
    // The /dev rows are judged by the PDF that arrives, the others by the state of the nodes in
    // the folder afterwards.
    QTest::newRow("/dev/stdout into a pipe") << "/dev/stdout" << "" << 0 << "";
    QTest::newRow("/dev/fd/1 into a pipe") << "/dev/fd/1" << "" << 0 << "";
    QTest::newRow("/dev/stdout into a file") << "/dev/stdout" << "%DIR%/stdout.pdf" << 0 << "";
    QTest::newRow("null device") << "%DIR%/null" << "" << 0 << "";
    QTest::newRow("link to a null device") << "%DIR%/link-to-null" << "" << 0 << "";
    QTest::newRow("full device") << "%DIR%/full" << "" << 1
                                 << "\"%DIR%/full\" could not be written (No space left on device).";
    // The sentence names the path as the user gave it, the link, and not the device behind it.
    QTest::newRow("link to a full device") << "%DIR%/link-to-full" << "" << 1
                                           << "\"%DIR%/link-to-full\" could not be written (No space left on device).";
    QTest::newRow("pipe nobody reads") << "%DIR%/fifo" << "" << 1
                                       << "Nothing reads from the pipe \"%DIR%/fifo\", so nothing was written to it.";
}

void TestCliOutputs::streamsAndDevices()
{
    QFETCH(QString, target);
    QFETCH(QString, stdoutFile);
    QFETCH(int, exitCode);
    QFETCH(QString, sentence);
    QTemporaryDir dir;
    // Takes the string by value, so the replacement changes a copy and the fetched row keeps its
    // placeholder.
    const auto at = [&](QString s) { return s.replace(QStringLiteral("%DIR%"), dir.path()); };
    // Copies of the system's null and full devices, made for the test; never the system's own.
    const QByteArray null = QFile::encodeName(dir.filePath(QStringLiteral("null")));
    const QByteArray full = QFile::encodeName(dir.filePath(QStringLiteral("full")));
    // On Linux, character device 1,3 is the null device and 1,7 the full one, whose writes fail
    // with "No space left on device". This stands before the rows part ways, so a refusal skips
    // the /dev rows too.
    if (::mknod(null.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0
        || ::mknod(full.constData(), S_IFCHR | 0666, makedev(1, 7)) != 0)
        QSKIP("this machine does not let the test make device nodes (mknod needs root)");
    // The link targets are relative and resolve inside the test's folder, so they reach the copies
    // made above.
    QVERIFY(QFile::link(QStringLiteral("null"), dir.filePath(QStringLiteral("link-to-null"))));
    QVERIFY(QFile::link(QStringLiteral("full"), dir.filePath(QStringLiteral("link-to-full"))));
    QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("fifo"))).constData(), 0600), 0);
    // Taken once every node exists, so that any later difference comes from the program.
    const QStringList before = everything(dir.path());

    CliOptions o;
    o.input = lines("SHELF", 40);
    o.stdoutFile = at(stdoutFile);
    const CliRun r = runTagwright({"--simple", "--pdf", at(target)}, o);
    QVERIFY(!r.crashed);
    QCOMPARE(r.errText(), at(sentence));
    QCOMPARE(r.exitCode, exitCode);
    // pdfinfo wants a file, so what came through the pipe is saved first. When standard output was
    // already a file, that file is read directly.
    if (target.startsWith(QStringLiteral("/dev/"))) {
        const QString received = stdoutFile.isEmpty() ? dir.filePath(QStringLiteral("received.pdf")) : at(stdoutFile);
        if (stdoutFile.isEmpty())
            writeFile(received, r.out);
        QCOMPARE(pdfPages(received), 40);
        return;
    }
    // Type and device number together show the node is the same kind as before. A program that
    // wrote a temporary file and renamed it over the target would leave a regular file here.
    QCOMPARE(nodeAt(dir.filePath(QStringLiteral("null"))), (Node{S_IFCHR, makedev(1, 3)}));
    QCOMPARE(nodeAt(dir.filePath(QStringLiteral("full"))), (Node{S_IFCHR, makedev(1, 7)}));
    QCOMPARE(nodeAt(dir.filePath(QStringLiteral("fifo"))).type, mode_t(S_IFIFO));
    // No temporary file may remain beside the target either, including after a failed write.
    QCOMPARE(everything(dir.path()), before);
}

void TestCliOutputs::pipeWithReader()
{
    // A PDF far larger than a pipe holds reaches the reader whole.
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("labels.pdf"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString received = dir.filePath(QStringLiteral("received.pdf"));
    QProcess reader;
    // The two paths are passed as $0 and $1 and not pasted into the command, so no character in
    // them can be taken as shell syntax.
    reader.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("cat \"$0\" > \"$1\""), fifo, received});
    QVERIFY(reader.waitForStarted());
    CliRun r;
    // waitForStarted only says that the shell runs, not that cat has opened the pipe. A run that
    // comes too early gets the "Nothing reads" sentence and is repeated; any other outcome ends
    // the loop and is judged below.
    QVERIFY(waitFor([&] {
        r = runTagwright({"--simple", "--pdf", fifo, FNewList});
        return !r.errText().startsWith(QStringLiteral("Nothing reads"));
    }, 10000));
    QCOMPARE(r.errText(), QString());
    QCOMPARE(r.exitCode, 0);
    // cat ends when the writer closes the pipe. Measuring the file before that could catch it half
    // written.
    QVERIFY(reader.waitForFinished());
    // A Linux pipe holds 64 KiB by default, so more than 256 KiB means the program had to wait for
    // the reader several times over.
    QVERIFY2(QFileInfo(received).size() > 256 * 1024, qPrintable(QString::number(QFileInfo(received).size())));
    QCOMPARE(pdfPages(received), kSetSize);
    QCOMPARE(nodeAt(fifo).type, mode_t(S_IFIFO));
    QCOMPARE(everything(dir.path()), (QStringList{"labels.pdf", "received.pdf"}));
}

void TestCliOutputs::noPdfOntoATerminal_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("-") << "-";
    QTest::newRow("/dev/stdout") << "/dev/stdout";
}

void TestCliOutputs::noPdfOntoATerminal()
{
    // Standard output by any name, when it is a terminal (`script` gives the program one).
    QFETCH(QString, target);
    const QString script = QStandardPaths::findExecutable(QStringLiteral("script"));
    QVERIFY2(!script.isEmpty(), "script is missing (Debian package bsdutils)");
    QTemporaryDir dir;
    const QString list = dir.filePath(QStringLiteral("list.txt"));
    writeFile(list, "SHELF 2\n");
    QProcess p;
    // -c runs the command on a new terminal, -e hands back its exit code, which the last check
    // needs, and -q drops script's own messages. The typescript goes to /dev/null.
    p.start(script, {"-qec", QStringLiteral("'%1' --simple --pdf '%2' '%3'").arg(QStringLiteral(TW_TAGWRIGHT_BINARY), target, list),
                     "/dev/null"});
    QVERIFY(p.waitForFinished(60000));
    // The terminal merges the program's error output with its normal output, so the sentence
    // arrives on script's standard output. trimmed() removes the line ending, which a terminal
    // turns into "\r\n".
    QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()).trimmed(),
             QStringLiteral("A PDF is not written to a terminal; give --pdf a file name."));
    // In these tests 2 goes with a request refused beforehand and 1 with an output that could not
    // be written.
    QCOMPARE(p.exitCode(), 2);
}

void TestCliOutputs::outputIsTheInput_data()
{
    QTest::addColumn<QStringList>("args");   // %DIR%: the test's folder
    QTest::addColumn<QString>("input");      // the file that must stay as it was
    QTest::addColumn<bool>("onStandardInput");
    QTest::addColumn<QString>("output");     // as the sentence names it
    QTest::newRow("a saved run") << QStringList{"--open", "%DIR%/run.tgp", "--pdf", "%DIR%/run.tgp"} << "run.tgp" << false
                                 << "%DIR%/run.tgp";
    QTest::newRow("a list") << QStringList{"--simple", "--pdf", "%DIR%/list.txt", "%DIR%/list.txt"} << "list.txt" << false
                            << "%DIR%/list.txt";
    // Comparing paths as text would miss this row and the next. A hard link cannot even be
    // resolved to the other name; only the identity of the file shows they are one.
    QTest::newRow("a link to the list") << QStringList{"--simple", "--pdf", "%DIR%/link", "%DIR%/list.txt"} << "list.txt"
                                        << false << "%DIR%/link";
    QTest::newRow("a second name of the list") << QStringList{"--simple", "--pdf", "%DIR%/hard", "%DIR%/list.txt"}
                                               << "list.txt" << false << "%DIR%/hard";
    // No list is named on the command line here: the file is opened as standard input, so the
    // program has to compare its output with an open stream.
    QTest::newRow("standard input") << QStringList{"--simple", "--pdf", "%DIR%/list.txt"} << "list.txt" << true
                                    << "%DIR%/list.txt";
    // One label is one PNG named after the list: a list called labels.png is that name.
    QTest::newRow("a PNG into the list's folder") << QStringList{"--simple", "--png", "%DIR%", "%DIR%/labels.png"}
                                                  << "labels.png" << false << "%DIR%/labels.png";
}

void TestCliOutputs::outputIsTheInput()
{
    QFETCH(QStringList, args);
    QFETCH(QString, input);
    QFETCH(bool, onStandardInput);
    QFETCH(QString, output);
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("list.txt")), "SHELF 1\nSHELF 2\n");
    writeFile(dir.filePath(QStringLiteral("labels.png")), "SHELF 1\n");
    QVERIFY(QFile::link(QStringLiteral("list.txt"), dir.filePath(QStringLiteral("link"))));
    QCOMPARE(::link(QFile::encodeName(dir.filePath(QStringLiteral("list.txt"))).constData(),
                    QFile::encodeName(dir.filePath(QStringLiteral("hard"))).constData()), 0);
    // A genuine one-label run, so that --open has a readable file and the refusal is not just a
    // complaint about its contents. savePreparedFile returns an empty string on success.
    report::Report run;
    LabelLayout::AddSimpleLabelPages(run, {"SHELF 1"}, LabelLayout::TapeWidth::Tape9mm, 1);
    QCOMPARE(report::savePreparedFile(*run.Prepare(), dir.filePath(QStringLiteral("run.tgp"))), QString());
    // Contents and listing are both recorded after the last file is set up; together they show
    // that the input was not touched and nothing was added.
    const QByteArray before = readFile(dir.filePath(input));
    const QStringList entries = everything(dir.path());

    CliOptions o;
    if (onStandardInput)
        o.stdinFile = dir.filePath(input);
    for (QString& a : args)
        a.replace(QStringLiteral("%DIR%"), dir.path());
    const CliRun r = runTagwright(args, o);
    QCOMPARE(r.errText(), QStringLiteral("\"%1\" is the input itself; choose another name for the output.")
                              .arg(output.replace(QStringLiteral("%DIR%"), dir.path())));
    QCOMPARE(r.exitCode, 2);
    QCOMPARE(readFile(dir.filePath(input)), before);
    QCOMPARE(everything(dir.path()), entries);
}

void TestCliOutputs::setStoppedWhileWritten_data()
{
    QTest::addColumn<int>("sig");
    for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGKILL})
        QTest::newRow(signalName(sig)) << sig;
}

void TestCliOutputs::setStoppedWhileWritten()
{
    // Stopped while the new set is written: the old one is as it was, and nothing else is
    // there; what a SIGKILL leaves behind the next run clears.
    QFETCH(int, sig);
    QTemporaryDir dir;
    const QString folder = oldSetInto(dir);
    QProcess p;
    p.start(QStringLiteral(TW_TAGWRIGHT_BINARY), {"--simple", "--png", folder, "--dpi", "50", FNewList});
    QVERIFY(p.waitForStarted());
    // Waits for 200 of the 2000 files in the staging folder, so the signal falls well inside the
    // writing, neither before it starts nor near its end.
    QVERIFY2(waitFor([&] {
        const QString staging = stagingFolderIn(folder);
        return !staging.isEmpty() && QDir(staging).entryList(QDir::Files).size() >= 200;
    }, 30000), "the export never got going");
    QCOMPARE(::kill(pid_t(p.processId()), sig), 0);
    QVERIFY(p.waitForFinished(30000));
    // QProcess reports CrashExit when a signal ended the process. A program that caught the
    // signal, cleaned up and returned an ordinary exit code would fail here.
    QCOMPARE(p.exitStatus(), QProcess::CrashExit);
    checkOldSet(folder);
    // SIGKILL cannot be caught, so only the other signals give the program a chance to remove its
    // staging folder.
    if (sig != SIGKILL) {
        QCOMPARE(hidden(folder), QStringList());
        return;
    }
    QCOMPARE(hidden(folder).size(), 1);
    // The next run into the folder, another list altogether, clears it.
    CliOptions o;
    // Read from standard input, two labels take the names labels-1.png and labels-2.png, which do
    // not collide with the old rack files.
    o.input = "ONE\nTWO\n";
    const CliRun next = runTagwright({"--simple", "--png", folder, "--dpi", "36"}, o);
    QCOMPARE(next.errText(), QString());
    QCOMPARE(hidden(folder), QStringList());
    // Removing the two new files brings the folder back to 2000 entries for checkOldSet, and a
    // successful removal proves that they were there.
    QVERIFY(QFile::remove(QDir(folder).filePath(QStringLiteral("labels-1.png"))));
    QVERIFY(QFile::remove(QDir(folder).filePath(QStringLiteral("labels-2.png"))));
    checkOldSet(folder);
}

void TestCliOutputs::setStoppedWhileTakingNames_data()
{
    QTest::addColumn<int>("sig");
    for (const int sig : {SIGTERM, SIGHUP, SIGKILL})
        QTest::newRow(signalName(sig)) << sig;
}

void TestCliOutputs::setStoppedWhileTakingNames()
{
    // Stopped while the files take their names (slowed down here): a stop signal waits until
    // the whole new set is in place. SIGKILL cannot wait; it leaves every name with a whole
    // file, old or new, and the next run puts the whole set in place and clears the rest.
    QFETCH(int, sig);
    QTemporaryDir dir;
    const QString folder = oldSetInto(dir);
    QProcess p;
    p.start(QStringLiteral(TW_SLOW_PUBLISH_BINARY), {"--simple", "--png", folder, "--dpi", "36", FNewList});
    QVERIFY(p.waitForStarted());
    QByteArray said;
    // The output is gathered over the rounds because the word may arrive in pieces.
    // waitForReadyRead is what moves data here, as no event loop runs while waiting.
    QVERIFY2(waitFor([&] {
        p.waitForReadyRead(5);
        said += p.readAllStandardError();
        return said.contains("publishing");
    }, 30000), said.constData());
    // Lets some names change hands first; a kill right at the announcement could find none
    // renewed, and the SIGKILL check below needs at least one.
    QTest::qWait(100);
    QCOMPARE(::kill(pid_t(p.processId()), sig), 0);
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitStatus(), QProcess::CrashExit);

    const QStringList names = everything(folder).filter(QRegularExpression(QStringLiteral("^rack-\\d+\\.png$")));
    QCOMPARE(names.size(), kSetSize);
    int renewed = 0;
    // Each name must hold either the exact old bytes or an image that loads. Only the second kind
    // counts as renewed.
    for (const QString& name : names) {
        const QString path = QDir(folder).filePath(name);
        const bool old = readFile(path) == FOld.value(name);
        QVERIFY2(old || !QImage(path).isNull(), qPrintable(name + " is neither the old file nor a whole new one"));
        renewed += old ? 0 : 1;
    }
    if (sig != SIGKILL) {
        // The signal came partway, yet all 2000 names must be new: the program finishes the
        // renaming first and then ends by the signal.
        QCOMPARE(renewed, kSetSize);
        QCOMPARE(hidden(folder), QStringList());
        return;
    }
    // Strictly between the two ends, for example 700 new and 1300 old. With 0 or 2000 the kill
    // missed the renaming, and the row would have shown nothing about a mixed set.
    QVERIFY2(renewed > 0 && renewed < kSetSize, qPrintable(QString::number(renewed)));
    const CliRun again = runTagwright({"--simple", "--png", folder, "--dpi", "36", FNewList});
    QCOMPARE(again.errText(), QString());
    QCOMPARE(hidden(folder), QStringList());
    // The repeated run uses the same list and so the same names; a single file still equal to its
    // old bytes would mean the set stayed mixed.
    for (const QString& name : names)
        QVERIFY2(readFile(QDir(folder).filePath(name)) != FOld.value(name), qPrintable(name));
}

// The class with Q_OBJECT is declared in a .cpp, so its moc output has to be included here, after
// the class, for the program to link.
QTEST_MAIN(TestCliOutputs)
#include "test_cli_outputs.moc"
