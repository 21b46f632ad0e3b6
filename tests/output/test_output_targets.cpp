// What lies at an output's name: devices, pipes, sockets and links are written through or
// refused, never replaced; a set of PNGs takes its names whole or not at all, and what a
// killed run left beside it is cleared.
#include "PdfExport.h"
#include "PngExport.h"
#include "PreparedFile.h"
#include "ReportFixtures.h"
#include "StagingFolder.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <fcntl.h>
#include <unistd.h>

using namespace report;

namespace {

QString exportAs(const QString& kind, const PreparedReport& report, const QString& path)
{
    if (kind == QLatin1String("pdf"))
        return exportPdf(report, path);
    if (kind == QLatin1String("png"))
        return exportPng(report, path, 72);
    return savePreparedFile(report, path);
}

std::shared_ptr<const PreparedReport> runFor(const QString& kind)
{
    // A PNG of one page is one file; more pages are a set, tried apart.
    return kind == QLatin1String("png") ? fixtures::tapeRun({QStringLiteral("SHELF 2")})
                                        : fixtures::tapeRun({QStringLiteral("SHELF 2"), QStringLiteral("SKN+001")});
}

bool isLink(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Makes the node a row asks for in `folder`, named "target"; false when this machine does
// not let the test make it (mknod needs root).
bool makeTarget(const QString& folder, const QString& what)
{
    const QByteArray target = QFile::encodeName(folder + QStringLiteral("/target"));
    const auto device = [&](const char* name, mode_t type, unsigned major, unsigned minor) {
        const QByteArray node = QFile::encodeName(folder + QLatin1Char('/') + QLatin1String(name));
        return ::mknod(node.constData(), type | 0666, makedev(major, minor)) == 0;
    };
    if (what == QLatin1String("null device"))
        return device("target", S_IFCHR, 1, 3);
    if (what == QLatin1String("full device"))
        return device("target", S_IFCHR, 1, 7);
    if (what == QLatin1String("link to a null device"))
        return device("null", S_IFCHR, 1, 3) && ::symlink("null", target.constData()) == 0;
    if (what == QLatin1String("link to a link to a full device"))
        return device("full", S_IFCHR, 1, 7) && ::symlink("full", QFile::encodeName(folder + "/via").constData()) == 0
               && ::symlink("via", target.constData()) == 0;
    if (what == QLatin1String("disk device"))
        return device("target", S_IFBLK, 7, 250);   // a loop device's numbers; never opened
    if (what == QLatin1String("pipe nobody reads"))
        return ::mkfifo(target.constData(), 0600) == 0;
    if (what == QLatin1String("socket")) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        if (std::size_t(target.size()) >= sizeof address.sun_path)
            return false;
        std::memcpy(address.sun_path, target.constData(), std::size_t(target.size()));
        const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        return bound;
    }
    return false;
}

QString stagingFolderIn(const QString& folder)
{
    const QStringList found = QDir(folder).entryList({QStringLiteral(".tagwright-set-*")}, QDir::Dirs | QDir::Hidden);
    return found.isEmpty() ? QString() : QDir(folder).filePath(found.front());
}

} // namespace

class TestOutputTargets : public QObject {
    Q_OBJECT
private slots:
    void specialFiles_data();
    void specialFiles();
    void pipeWithReader_data();
    void pipeWithReader();
    void linksToFiles_data();
    void linksToFiles();
    void setOverSpecialFiles();
    void setThatCannotTakeItsNames();
    void leftoversOfKilledRuns();
    void cleanup() { setPublishStepForTesting({}); }
};

void TestOutputTargets::specialFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("message");   // %1: the chosen name
    const QString full = QStringLiteral("\"%1\" could not be written (No space left on device).");
    for (const char* kind : {"pdf", "png", "tgp"}) {
        const auto row = [&](const char* what, const QString& message) {
            QTest::addRow("%s onto a %s", kind, what) << QString::fromLatin1(kind) << QString::fromLatin1(what) << message;
        };
        row("null device", QString());
        row("full device", full);
        row("link to a null device", QString());
        row("link to a link to a full device", full);
        row("disk device", QStringLiteral("\"%1\" is a disk device, so nothing was written to it."));
        row("pipe nobody reads", QStringLiteral("Nothing reads from the pipe \"%1\", so nothing was written to it."));
        row("socket", QStringLiteral("\"%1\" is a socket, so nothing was written to it."));
    }
}

void TestOutputTargets::specialFiles()
{
    QFETCH(QString, kind);
    QFETCH(QString, what);
    QFETCH(QString, message);
    QTemporaryDir dir;
    if (!makeTarget(dir.path(), what))
        QSKIP("this machine does not let the test make the node (mknod needs root)");
    const QString target = dir.filePath(QStringLiteral("target"));
    const Node before = nodeAt(target);
    const QStringList entries = everything(dir.path());

    QCOMPARE(exportAs(kind, *runFor(kind), target), message.isEmpty() ? QString() : message.arg(target));
    // Still the same node, with nothing beside it.
    QCOMPARE(nodeAt(target), before);
    QCOMPARE(everything(dir.path()), entries);
}

void TestOutputTargets::pipeWithReader_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("PDF") << "pdf";
    QTest::newRow("PNG") << "png";
    QTest::newRow("prepared") << "tgp";
}

void TestOutputTargets::pipeWithReader()
{
    // The reader gets the whole file, which reads back as written.
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("labels.") + kind);
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString received = dir.filePath(QStringLiteral("received"));
    QProcess reader;
    reader.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("cat \"$0\" > \"$1\""), fifo, received});
    QVERIFY(reader.waitForStarted());
    // cat opens the pipe as it starts; until then the pipe has no reader.
    // A PNG of several pages is a set of files, which a pipe is not: one page here.
    const auto run = kind == QLatin1String("png") ? runFor(kind) : fixtures::everyProperty();
    QString error;
    for (int tries = 0; tries < 200; ++tries) {
        error = exportAs(kind, *run, fifo);
        if (!error.startsWith(QStringLiteral("Nothing reads")))
            break;
        QTest::qWait(10);
    }
    QCOMPARE(error, QString());
    QVERIFY(reader.waitForFinished());
    QVERIFY(nodeAt(fifo).type == S_IFIFO);
    QCOMPARE(everything(dir.path()), (QStringList{QStringLiteral("labels.") + kind, QStringLiteral("received")}));

    if (kind == QLatin1String("pdf")) {
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {received});
        QVERIFY(info.waitForFinished());
        QCOMPARE(info.exitCode(), 0);
        const QString text = QString::fromUtf8(info.readAllStandardOutput());
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("Pages: +%1\\n").arg(run->pages.size()))),
                 qPrintable(text));
    } else if (kind == QLatin1String("tgp")) {
        const PreparedFileResult opened = openPreparedFile(received);
        QVERIFY2(opened.ok(), qPrintable(opened.message));
        QCOMPARE(opened.report->pages.size(), run->pages.size());
    } else {
        QVERIFY(!QImage(received).isNull());
    }
}

void TestOutputTargets::linksToFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("PDF") << "pdf";
    QTest::newRow("PNG") << "png";
    QTest::newRow("prepared") << "tgp";
}

void TestOutputTargets::linksToFiles()
{
    // A link to a file stays a link; the file it leads to gets the new content.
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("kept")));
    const QString file = dir.filePath(QStringLiteral("kept/labels"));
    writeFile(file, "old");
    const QString link = dir.filePath(QStringLiteral("link"));
    QVERIFY(QFile::link(QStringLiteral("kept/labels"), link));
    QCOMPARE(exportAs(kind, *runFor(kind), link), QString());
    QVERIFY(isLink(link));
    const QByteArray written = readFile(file);
    QVERIFY(written != "old" && written.size() > 100);
    QCOMPARE(everything(dir.path()), (QStringList{QStringLiteral("kept"), QStringLiteral("link")}));
    QCOMPARE(everything(dir.filePath(QStringLiteral("kept"))), QStringList{QStringLiteral("labels")});

    // In a set, a name that is a link keeps being one too.
    if (kind != QLatin1String("png"))
        return;
    const QString set = dir.filePath(QStringLiteral("set.png"));
    const QStringList names = pngFileNames(set, 3);
    QVERIFY(QFile::remove(link));
    QVERIFY(QFile::link(QStringLiteral("kept/labels"), names[1]));
    QCOMPARE(exportPng(*fixtures::tapeRun({"A", "BB", "CCC"}), set, 72), QString());
    QVERIFY(isLink(names[1]));
    QCOMPARE(QImageReader(file).size(), QImageReader(names[1]).size());
    QVERIFY(QImageReader(names[1]).size().width() > QImageReader(names[0]).size().width());
    QCOMPARE(everything(dir.path()).size(), 4);   // kept, and the three names
}

void TestOutputTargets::setOverSpecialFiles()
{
    // A set of pages is files; a name in it that is something else stops the whole set.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("labels.png"));
    const QStringList names = pngFileNames(path, 3);
    writeFile(names[0], "old 1");
    QCOMPARE(::mkfifo(QFile::encodeName(names[1]).constData(), 0600), 0);
    const QStringList before = everything(dir.path());
    QCOMPARE(exportPng(*fixtures::tapeRun({"A", "B", "C"}), path, 72),
             QStringLiteral("\"%1\" is not a regular file, so nothing was written to it.").arg(names[1]));
    QCOMPARE(everything(dir.path()), before);
    QCOMPARE(readFile(names[0]), QByteArray("old 1"));
    QVERIFY(nodeAt(names[1]).type == S_IFIFO);
}

void TestOutputTargets::setThatCannotTakeItsNames()
{
    // A name that cannot be taken half way through puts back every old file already replaced.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("labels.png"));
    const QStringList names = pngFileNames(path, 4);
    for (int i = 0; i < 3; ++i)
        writeFile(names[i], "old " + QByteArray::number(i));
    setPublishStepForTesting([&](int index) {
        if (index == 3)   // the fourth has no old file: its new one goes missing
            QVERIFY(QFile::remove(stagingFolderIn(dir.path()) + QStringLiteral("/3")));
    });
    QCOMPARE(exportPng(*fixtures::tapeRun({"A", "B", "C", "D"}), path, 72),
             QStringLiteral("\"%1\" could not be replaced.").arg(names[3]));
    for (int i = 0; i < 3; ++i)
        QCOMPARE(readFile(names[i]), "old " + QByteArray::number(i));
    QCOMPARE(everything(dir.path()), names.mid(0, 3).replaceInStrings(dir.path() + QLatin1Char('/'), QString()));
}

void TestOutputTargets::leftoversOfKilledRuns()
{
    QTemporaryDir dir;
    const auto folder = [&](const char* name) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QDir().mkdir(path);
        return path;
    };
    // Left by a killed run: files of its naming only.
    const QString killed = folder(".tagwright-set-AbC123");
    for (const char* name : {"0", "1", "1.old", "17"})
        writeFile(killed + QLatin1Char('/') + QLatin1String(name), "staged");
    // One where someone put a file of their own: that file and its folder stay.
    const QString touched = folder(".tagwright-set-xYz789");
    writeFile(touched + QStringLiteral("/0"), "staged");
    writeFile(touched + QStringLiteral("/notes.txt"), "mine");
    // One a run still writes into (it holds the lock), and names not of our making.
    const QString busy = folder(".tagwright-set-Busy01");
    writeFile(busy + QStringLiteral("/0"), "staged");
    const int lock = ::open(QFile::encodeName(busy).constData(), O_RDONLY | O_DIRECTORY);
    QVERIFY(lock >= 0);
    QCOMPARE(::flock(lock, LOCK_EX | LOCK_NB), 0);
    const QString longer = folder(".tagwright-set-AbC1234");
    writeFile(longer + QStringLiteral("/0"), "mine");
    QVERIFY(QFile::link(killed, dir.filePath(QStringLiteral(".tagwright-set-Link00"))));

    const QString path = dir.filePath(QStringLiteral("labels.png"));
    QCOMPARE(exportPng(*fixtures::tapeRun({"A", "B"}), path, 72), QString());
    ::close(lock);
    QCOMPARE(everything(dir.path()),
             (QStringList{".tagwright-set-AbC1234", ".tagwright-set-Busy01", ".tagwright-set-Link00", ".tagwright-set-xYz789",
                          "labels-1.png", "labels-2.png"}));
    QCOMPARE(everything(touched), QStringList{"notes.txt"});
    QCOMPARE(everything(busy), QStringList{"0"});
    QCOMPARE(everything(longer), QStringList{"0"});
}

QTEST_MAIN(TestOutputTargets)
#include "test_output_targets.moc"
