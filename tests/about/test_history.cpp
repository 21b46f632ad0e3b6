// The revision history stream: the build's generator run on scratch repositories, the exact
// bytes of a small table, and the reader on damaged streams.
#include "HistoryStream.h"
#include "RevisionHistory.h"
#include "TableStream.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <limits>

using history::CivilTime;
using history::Entry;

namespace {

// Goes through a pointer cast because the writer yields unsigned bytes and QByteArray holds char.
// The explicit length is needed since the streams are full of zero bytes, where a length taken
// from the text would stop early.
QByteArray toBytes(const std::vector<std::uint8_t>& v)
{
    return QByteArray(reinterpret_cast<const char*>(v.data()), qsizetype(v.size()));
}

// The result points into b's own buffer, so it is valid only while b lives and stays unmodified.
// Callers pass a named QByteArray, not a temporary that outlives nothing.
const std::uint8_t* ptr(const QByteArray& b)
{
    return reinterpret_cast<const std::uint8_t*>(b.constData());
}

// Builds the four bytes by shifting, lowest byte first, so the expected streams do not depend on
// the byte order of the test machine. 352 (0x160) becomes 60 01 00 00. The cast to unsigned keeps
// the shifts well defined for negative values: -5 becomes FB FF FF FF.
QByteArray le32(std::int32_t v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char(std::uint32_t(v) >> (8 * i));
    return b;
}

// Replaces four bytes by four bytes, so the length and all later offsets stay as they were. The
// damaged streams rely on this to be wrong in one place only. All four bytes must lie inside b.
void setInt(QByteArray& b, int pos, std::int32_t v)
{
    b.replace(pos, 4, le32(v));
}

// Copies the bit pattern into an integer and stores it lowest byte first, overwriting eight bytes
// in place. The caller must leave eight bytes from pos on. Unlike a numeric conversion, this also
// carries NaN through unchanged.
void setDouble(QByteArray& b, int pos, double v)
{
    std::uint64_t u = 0;
    std::memcpy(&u, &v, 8);
    for (int i = 0; i < 8; ++i)
        b[pos + i] = char(u >> (8 * i));
}

// Gives an absent field a visible text, so that comparing it with an empty but present field fails
// instead of passing unnoticed.
QString q(const std::optional<std::string>& s)
{
    return s ? QString::fromStdString(*s) : QStringLiteral("<absent>");
}

// The field definitions of the history table, written out by hand.
QByteArray expectedHeader()
{
    // The leading pair is the definitions marker 1 and the field count 5. Each definition is then
    // name length, name, size, type and a zero. Strings have type 1 and their limit in bytes as
    // size; DateTime has type 11 and size 0. None of this comes from history::fields(), so a
    // change there shows up as a failing comparison.
    QByteArray b;
    b += le32(1) + le32(5);
    b += le32(4) + "Hash" + le32(20) + le32(1) + le32(0);
    b += le32(3) + "Rev" + le32(6) + le32(1) + le32(0);
    b += le32(6) + "Author" + le32(50) + le32(1) + le32(0);
    b += le32(8) + "DateTime" + le32(0) + le32(11) + le32(0);
    b += le32(5) + "Notes" + le32(255) + le32(1) + le32(0);
    return b;
}

constexpr int kHeaderSize = 114;     // the definitions above
// One flag byte, then 21 for Hash, 7 for Rev, 51 for Author, 8 for DateTime and 256 for Notes,
// which makes 344; each string has one byte more than its size for the terminator. The record
// number follows at 344, and four zero bytes fill up to 352.
constexpr int kRecordSize = 352;
// Offset of the first record: the records marker and the block length take four bytes each after
// the definitions, so 114 + 8 = 122.
constexpr int kRecords = kHeaderSize + 8;

// Two records: all five fields, then one with Author and DateTime absent.
std::vector<Entry> fixtureEntries()
{
    Entry a;
    a.hash = "1a2b3c4 ";
    a.rev = "2";
    a.author = "Zo\xC3\xAB Tester";
    a.dateTime = CivilTime{2025, 11, 7, 16, 27, 13, 250};
    a.notes = "Fix the cut\r\nof long notes";
    Entry b;
    b.hash = "0f0f0f0 ";
    b.rev = "1";
    b.notes = "";
    return {a, b};
}

// Places each field at its fixed offset in a zero-filled record. The zeros serve as string
// terminators, as the content of absent fields and as the tail of the record. Every replace must
// swap equal lengths, or the fields behind it would shift and the record would no longer be 352
// bytes.
QByteArray fixtureExpected()
{
    QByteArray out = expectedHeader();
    // Records marker 2, then the length of the whole block in bytes, not the number of records: 2
    // * 352 = 704.
    out += le32(2) + le32(2 * kRecordSize);
    QByteArray r1(kRecordSize, '\0');
    // One bit per field in definition order, lowest bit first; 0x1F sets all five.
    r1[0] = char(0x1F);
    r1.replace(1, 8, "1a2b3c4 ");
    r1.replace(22, 1, "2");
    r1.replace(29, 11, "Zo\xC3\xAB Tester");
    // 2025-11-07 is day 739 562 counted from 0001-01-01 = 1; 16:27:13.250 is 59 233 250 ms.
    r1.replace(80, 8, QByteArray::fromHex("00f1f53bbb0ecd42"));   // 63 898 216 033 250.0
    r1.replace(88, 26, "Fix the cut\r\nof long notes");
    // Record numbers count from 0, so the first record carries 0 and the second 1.
    setInt(r1, 344, 0);
    QByteArray r2(kRecordSize, '\0');
    // 0x13 is 1 + 2 + 16, leaving the bits for Author (4) and DateTime (8) clear. The notes of
    // this record are empty but present, which only the flag can tell from absent, as the bytes
    // are zero in both cases.
    r2[0] = char(0x13);   // Hash, Rev, Notes
    r2.replace(1, 8, "0f0f0f0 ");
    r2.replace(22, 1, "1");
    setInt(r2, 344, 1);
    // The closing zero is the end marker. The total is 122 + 704 + 4 = 830 bytes.
    out += r1 + r2 + le32(0);
    return out;
}

// Starts from the system environment, so that programs are still found through PATH, then shuts
// out the system and user git configuration. Otherwise settings such as commit signing or hooks on
// the test machine could change the result.
QProcessEnvironment gitEnvironment(const QString& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("GIT_CONFIG_NOSYSTEM"), QStringLiteral("1"));
    env.insert(QStringLiteral("GIT_CONFIG_GLOBAL"), QStringLiteral("/dev/null"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    return env;
}

// A scratch folder that may become a git repository.
class Scratch {
public:
    QTemporaryDir dir;
    // Holds the message file and the generator's output, keeping them out of the folder under
    // test. Both folders are removed with the object.
    QTemporaryDir home;

    QString path() const { return dir.path(); }

    // Returns true only for a normal exit with code 0; a program that cannot start or runs longer
    // than 30 seconds gives false. Once the program has finished, out receives its standard output
    // even if the exit code then makes the result false.
    bool run(const QString& program, const QStringList& args, const QString& cwd,
             QProcessEnvironment env, QByteArray* out = nullptr)
    {
        QProcess p;
        p.setProgram(program);
        p.setArguments(args);
        p.setWorkingDirectory(cwd);
        p.setProcessEnvironment(env);
        p.start();
        if (!p.waitForFinished(30000))
            return false;
        if (out)
            *out = p.readAllStandardOutput();
        // The exit code means nothing after a crash, so the exit status has to be checked as well.
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    bool git(const QStringList& args, QByteArray* out = nullptr)
    {
        return run(QStringLiteral("git"), args, path(), gitEnvironment(home.path()), out);
    }

    // Passes the message through a file, so line ends and non-ASCII bytes reach git without going
    // through the command line. The date is set for author and committer alike, which makes the
    // result independent of the clock.
    bool commit(const QString& author, const QByteArray& message, const QString& date)
    {
        const QString msgFile = home.path() + QStringLiteral("/message.txt");
        QFile f(msgFile);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write(message);
        // Must come before git runs, since buffered bytes may not have reached the file until it
        // is closed.
        f.close();
        QProcessEnvironment env = gitEnvironment(home.path());
        for (const char* who : {"AUTHOR", "COMMITTER"}) {
            env.insert(QStringLiteral("GIT_%1_NAME").arg(QLatin1String(who)), author);
            env.insert(QStringLiteral("GIT_%1_EMAIL").arg(QLatin1String(who)), QStringLiteral("t@example.org"));
            env.insert(QStringLiteral("GIT_%1_DATE").arg(QLatin1String(who)), date);
        }
        // No test adds files to the repository, so git would refuse these commits without
        // --allow-empty.
        return run(QStringLiteral("git"), {"commit", "-q", "--allow-empty", "-F", msgFile}, path(), env);
    }

    // Runs the build's generator in cwd and returns what it wrote.
    QByteArray generate(const QString& cwd)
    {
        // The output path is the same on every call, so a second run finds the file of the first;
        // unchangedOutputIsKept depends on that.
        const QString out = home.path() + QStringLiteral("/GITHIS");
        // Failures come back as short texts instead of a stream, so the comparison in the calling
        // test fails and shows the reason.
        if (!run(QStringLiteral(TW_GITHIS_TOOL), {out}, cwd, gitEnvironment(home.path())))
            return "generator failed";
        QFile f(out);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("no output");
    }
};

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data fills a table first,
// and the test of the same name then runs once per row, reading its columns with QFETCH.
class TestHistory : public QObject {
    Q_OBJECT
private slots:
    void generatedStreams_data();
    void generatedStreams();
    void emptyHistory_data();
    void emptyHistory();
    void unchangedOutputIsKept();
    void fixtureBytes();
    void cutUtf8_data();
    void cutUtf8();
    void storedDateTime_data();
    void storedDateTime();
    void badStreams_data();
    void badStreams();
    void everyTruncationIsAnError();
    void errorIsASentence();
};

void TestHistory::generatedStreams_data()
{
    // Commits oldest first; the expected author and notes per commit in the same order.
    QTest::addColumn<QStringList>("authors");
    QTest::addColumn<QList<QByteArray>>("messages");
    QTest::addColumn<QStringList>("expectedAuthors");
    QTest::addColumn<QStringList>("expectedNotes");

    QTest::newRow("one plain commit")
        << QStringList{"Ann Smith"} << QList<QByteArray>{"First commit\n"}
        << QStringList{"Ann Smith"} << QStringList{"First commit"};
    // Git stores bare LF line ends; the stream must hold CR LF and no line end after the last
    // line.
    QTest::newRow("notes with CR LF")
        << QStringList{"Ann Smith"} << QList<QByteArray>{"Subject\n\nBody line 1\nBody line 2\n"}
        << QStringList{"Ann Smith"} << QStringList{"Subject\r\n\r\nBody line 1\r\nBody line 2"};
    // 61 bytes: the 50-byte cut would split the 25th two-byte letter.
    const QString longAuthor = QStringLiteral("a") + QString(30, QChar(0xE9));
    QTest::newRow("long UTF-8 author")
        << QStringList{longAuthor} << QList<QByteArray>{"x"}
        << QStringList{QStringLiteral("a") + QString(24, QChar(0xE9))} << QStringList{"x"};
    const QString euro(QChar(0x20AC));
    // The limit is 255 bytes: 1 + 84 * 3 = 253 fits, while an 85th euro sign would end at byte
    // 256.
    QTest::newRow("long UTF-8 notes")
        << QStringList{"Ann"} << QList<QByteArray>{("x" + euro.repeated(100)).toUtf8()}
        << QStringList{"Ann"} << QStringList{QStringLiteral("x") + euro.repeated(84)};
    const QString smile = QString::fromUcs4(U"\U0001F600");
    // 63 * 4 = 252 bytes fit into 255; the 64th character would end at byte 256.
    QTest::newRow("four-byte characters cut")
        << QStringList{"Ann"} << QList<QByteArray>{smile.repeated(70).toUtf8()}
        << QStringList{"Ann"} << QStringList{smile.repeated(63)};
    // After the LF has become CR LF, the CR is byte 255 and the LF byte 256. A plain cut at 255
    // would leave a lone CR at the end, so the CR is expected to go too.
    QTest::newRow("cut between CR and LF")
        << QStringList{"Ann"} << QList<QByteArray>{QByteArray(254, 'a') + "\nb"}
        << QStringList{"Ann"} << QStringList{QString(254, QLatin1Char('a'))};
    QTest::newRow("three commits")
        << QStringList{"Ann", "Bob", "Cy"} << QList<QByteArray>{"one", "two", "three"}
        << QStringList{"Ann", "Bob", "Cy"} << QStringList{"one", "two", "three"};
}

void TestHistory::generatedStreams()
{
    QFETCH(QStringList, authors);
    QFETCH(QList<QByteArray>, messages);
    QFETCH(QStringList, expectedAuthors);
    QFETCH(QStringList, expectedNotes);

    Scratch s;
    QVERIFY(s.git({"init", "-q"}));
    // The commits get consecutive days, which gives each one its own expected date. The fixed 0 in
    // the day allows at most nine commits per row.
    for (int i = 0; i < authors.size(); ++i)
        QVERIFY(s.commit(authors[i], messages[i],
                         QStringLiteral("2025-11-0%1T16:27:13+05:00").arg(i + 1)));
    QByteArray ids;
    QVERIFY(s.git({"rev-list", "HEAD"}, &ids));
    // rev-list prints the newest commit first, the same order as the records. Without trimmed()
    // the final newline would add an empty id and the count below would be off by one.
    const QList<QByteArray> idList = ids.trimmed().split('\n');
    QCOMPARE(idList.size(), authors.size());

    const QByteArray stream = s.generate(s.path());
    QVERIFY(stream.startsWith(expectedHeader()));
    // Holds for any text length because records have a fixed size: one commit gives 122 + 352 + 4
    // = 478 bytes, three give 1182.
    QCOMPARE(stream.size(), kRecords + authors.size() * kRecordSize + 4);
    std::vector<Entry> entries;
    std::string error;
    QVERIFY2(history::read(ptr(stream), std::size_t(stream.size()), entries, error), error.c_str());
    QCOMPARE(int(entries.size()), authors.size());
    for (int row = 0; row < int(entries.size()); ++row) {
        const int i = authors.size() - 1 - row;   // newest first
        const Entry& e = entries[std::size_t(row)];
        QCOMPARE(q(e.hash), QString::fromLatin1(idList[row].left(7)) + QLatin1Char(' '));
        // Revisions count up from the oldest commit, so of three commits row 0 has 3 and row 2 has
        // 1.
        QCOMPARE(q(e.rev), QString::number(authors.size() - row));
        QCOMPARE(q(e.author), expectedAuthors[i]);
        QVERIFY(e.dateTime.has_value());
        // The commit's own wall-clock time, whatever the offset.
        QCOMPARE(*e.dateTime, (CivilTime{2025, 11, i + 1, 16, 27, 13, 0}));
        QCOMPARE(q(e.notes), expectedNotes[i]);
        // The limits apply to bytes, so they are checked on the stored UTF-8; the QString
        // comparisons above count UTF-16 units instead.
        QVERIFY(e.notes->size() <= 255 && e.author->size() <= 50);
    }
}

void TestHistory::emptyHistory_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("outside a checkout") << "plain";
    QTest::newRow("repository without commits") << "init";
    QTest::newRow("folder inside a checkout") << "subfolder";
}

// All three cases must give the same valid stream with no records, not an error. In the subfolder
// case the checkout above does have a commit, yet its history must not be picked up.
void TestHistory::emptyHistory()
{
    QFETCH(QString, kind);
    Scratch s;
    QString cwd = s.path();
    if (kind != QLatin1String("plain"))
        QVERIFY(s.git({"init", "-q"}));
    if (kind == QLatin1String("subfolder")) {
        QVERIFY(s.commit("Ann", "one", "2025-11-01T10:00:00+00:00"));
        cwd += QStringLiteral("/sub");
        QVERIFY(QDir().mkpath(cwd));
    }
    const QByteArray stream = s.generate(cwd);
    // Records marker, a block length of 0 and the end marker: 114 + 12 = 126 bytes.
    QCOMPARE(stream, expectedHeader() + le32(2) + le32(0) + le32(0));
    const version::RevisionHistory h = version::parseRevisionHistory(stream);
    QVERIFY2(h.error.isEmpty(), qPrintable(h.error));
    QVERIFY(h.rows.isEmpty());
}

void TestHistory::unchangedOutputIsKept()
{
    // An unchanged history must not rebuild the program: the file is left as it is.
    Scratch s;
    QVERIFY(s.git({"init", "-q"}));
    QVERIFY(s.commit("Ann", "one", "2025-11-01T10:00:00+00:00"));
    const QByteArray first = s.generate(s.path());
    const QString out = s.home.path() + QStringLiteral("/GITHIS");
    QFile f(out);
    QVERIFY(f.open(QIODevice::ReadWrite));
    // Two days back is far enough that a rewrite, which would set the current time, cannot be
    // mistaken for the old time.
    const QDateTime past = QDateTime::currentDateTimeUtc().addDays(-2);
    QVERIFY(f.setFileTime(past, QFileDevice::FileModificationTime));
    f.close();
    QCOMPARE(s.generate(s.path()), first);
    // Compared in whole seconds, since a file system may store times more coarsely than QDateTime
    // does.
    QCOMPARE(QFileInfo(out).lastModified().toSecsSinceEpoch(), past.toSecsSinceEpoch());
    // The counterpart: a new commit must still reach the existing file, making it longer by
    // exactly one record.
    QVERIFY(s.commit("Bob", "two", "2025-11-02T10:00:00+00:00"));
    QCOMPARE(s.generate(s.path()).size(), first.size() + kRecordSize);
}

// Checks writer and reader separately against the handwritten bytes. A plain round trip would pass
// if both had the same mistake.
void TestHistory::fixtureBytes()
{
    const QByteArray expected = fixtureExpected();
    QCOMPARE(expected.size(), 830);
    const QByteArray written = toBytes(history::write(fixtureEntries()));
    // Compared as spaced hex so that a failure shows readable bytes.
    QCOMPARE(written.toHex(' '), expected.toHex(' '));

    std::vector<Entry> back;
    std::string error;
    QVERIFY2(history::read(ptr(expected), std::size_t(expected.size()), back, error), error.c_str());
    QVERIFY(back == fixtureEntries());
    const version::RevisionHistory h = version::parseRevisionHistory(expected);
    QCOMPARE(h.rows.size(), 2);
    QCOMPARE(h.rows[0].Author, QString::fromUtf8("Zo\xC3\xAB Tester"));
    QCOMPARE(h.rows[0].Notes, QStringLiteral("Fix the cut\r\nof long notes"));
    QCOMPARE(h.rows[0].DateTime.date(), QDate(2025, 11, 7));
    QCOMPARE(h.rows[0].DateTime.time(), QTime(16, 27, 13, 250));
    // Absent fields arrive as a null string and an invalid date-time, not as an empty text or a
    // default date.
    QVERIFY(h.rows[1].Author.isNull());
    QVERIFY(!h.rows[1].DateTime.isValid());
}

void TestHistory::cutUtf8_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("max");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("fits") << QByteArray("abc") << 3 << QByteArray("abc");
    QTest::newRow("ASCII cut") << QByteArray("abcd") << 3 << QByteArray("abc");
    QTest::newRow("two-byte split") << QByteArray("a\xC3\xA9") << 2 << QByteArray("a");
    // Byte 5 falls inside the second character, so the cut goes back to the end of the first, at
    // byte 3.
    QTest::newRow("three-byte split") << QByteArray("\xE2\x82\xAC\xE2\x82\xAC") << 5
                                      << QByteArray("\xE2\x82\xAC");
    // Even the first character does not fit, so nothing is left; the result is empty rather than a
    // partial character.
    QTest::newRow("four-byte split") << QByteArray("\xF0\x9F\x98\x80") << 3 << QByteArray();
    QTest::newRow("character ends at the limit") << QByteArray("a\xC3\xA9z") << 3
                                                 << QByteArray("a\xC3\xA9");
    // The length 5 is given because the constructor would otherwise stop at the zero byte itself,
    // and the case would test nothing.
    QTest::newRow("zero byte ends the text") << QByteArray("ab\0cd", 5) << 10 << QByteArray("ab");
}

void TestHistory::cutUtf8()
{
    QFETCH(QByteArray, text);
    QFETCH(int, max);
    QFETCH(QByteArray, expected);
    const std::string cut = tablestream::cutUtf8(text.toStdString(), std::size_t(max));
    QCOMPARE(QByteArray::fromStdString(cut), expected);
}

void TestHistory::storedDateTime_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QDateTime>("expected");   // invalid: the value is refused
    // A stored value is the day number times 86 400 000 plus the milliseconds of the day. Day 1 is
    // 0001-01-01, so this is the smallest value accepted, and the zero below lies a day before it.
    QTest::newRow("first day") << 86400000.0 << QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
    QTest::newRow("fixture") << 63898216033250.0
                             << QDateTime(QDate(2025, 11, 7), QTime(16, 27, 13, 250), Qt::UTC);
    QTest::newRow("leap day") << 63844848000000.0   // 2024-02-29
                              << QDateTime(QDate(2024, 2, 29), QTime(0, 0), Qt::UTC);
    QTest::newRow("last millisecond") << 315537983999999.0
                                      << QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999), Qt::UTC);
    QTest::newRow("zero") << 0.0 << QDateTime();
    // One millisecond after the row above it, on day 3 652 060.
    QTest::newRow("after year 9999") << 315537984000000.0 << QDateTime();
    // Half a millisecond is refused, not rounded.
    QTest::newRow("fraction of a millisecond") << 86400000.5 << QDateTime();
    QTest::newRow("negative") << -86400000.0 << QDateTime();
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << QDateTime();
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << QDateTime();
}

void TestHistory::storedDateTime()
{
    QFETCH(double, value);
    QFETCH(QDateTime, expected);
    const auto t = history::fromStoredDateTime(value);
    QCOMPARE(t.has_value(), expected.isValid());
    // A refused value has nothing to compare further, and t must not be dereferenced.
    if (!t)
        return;
    QCOMPARE(QDateTime(QDate(t->year, t->month, t->day), QTime(t->hour, t->minute, t->second, t->msec), Qt::UTC),
             expected);
    QCOMPARE(history::toStoredDateTime(*t), value);
}

void TestHistory::badStreams_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QString>("error");
    const QByteArray good = fixtureExpected();
    const int rec1 = kRecords;
    // Changes a fresh copy of the good stream, so no row sees the damage of another. In the first
    // definition the name length is at offset 8, the name at 12, the size at 16 and the type at
    // 20.
    auto with = [&](auto change) {
        QByteArray b = good;
        change(b);
        return b;
    };

    QTest::newRow("empty") << QByteArray() << "the stream is empty";
    QTest::newRow("wrong first marker") << with([](QByteArray& b) { setInt(b, 0, 3); })
                                        << "field definitions marker is 3 instead of 1";
    QTest::newRow("no field count") << le32(1) << "ends before the field count";
    QTest::newRow("zero fields") << with([](QByteArray& b) { setInt(b, 4, 0); }) << "field count 0";
    QTest::newRow("negative field count") << with([](QByteArray& b) { setInt(b, 4, -5); })
                                          << "field count -5";
    QTest::newRow("huge field count") << with([](QByteArray& b) { setInt(b, 4, 0x7FFFFFFF); })
                                      << "field count 2147483647 does not fit";
    QTest::newRow("name longer than the stream") << with([](QByteArray& b) { setInt(b, 8, 100000); })
                                                 << "name length of 100000";
    QTest::newRow("negative name length") << with([](QByteArray& b) { setInt(b, 8, -1); })
                                          << "name length of -1";
    QTest::newRow("unknown field type") << with([](QByteArray& b) { setInt(b, 20, 7); })
                                        << "field definition 1 (\"Hash\") has the unknown type 7";
    QTest::newRow("negative string size") << with([](QByteArray& b) { setInt(b, 16, -2); })
                                          << "has the negative size -2";
    // The record size becomes 352 - 21 + 2 147 483 648 = 2 147 483 979, which is beyond a signed
    // 32-bit integer. The exact number in the message shows that the sum did not wrap.
    QTest::newRow("huge string size") << with([](QByteArray& b) { setInt(b, 16, 0x7FFFFFFF); })
                                      << "record block length 704 is not a multiple of the record size 2147483979";
    // The fifth definition starts at offset 93, so 105 bytes end within its size.
    QTest::newRow("cut inside a definition") << good.left(105) << "ends inside field definition 5";
    QTest::newRow("wrong records marker") << with([](QByteArray& b) { setInt(b, kHeaderSize, 5); })
                                          << "records marker is 5 instead of 2";
    QTest::newRow("length not a multiple of the record")
        << with([](QByteArray& b) { setInt(b, kHeaderSize + 4, 351); })
        << "record block length 351 is not a multiple of the record size 352";
    // -352 is a multiple of the record size, so the check for a multiple alone would let it
    // through.
    QTest::newRow("negative length") << with([](QByteArray& b) { setInt(b, kHeaderSize + 4, -352); })
                                     << "record block length -352";
    // 1056 is also a multiple of 352, but only 704 bytes of records and the end marker follow.
    QTest::newRow("length beyond the data")
        << with([](QByteArray& b) { setInt(b, kHeaderSize + 4, 3 * kRecordSize); })
        << "longer than the rest of the stream";
    // Fills all 21 bytes of the field, including the one kept for the terminator.
    QTest::newRow("string without terminator")
        << with([&](QByteArray& b) { b.replace(rec1 + 1, 21, QByteArray(21, 'a')); })
        << "field \"Hash\" of record 1 has no terminator";
    QTest::newRow("notes without terminator")
        << with([&](QByteArray& b) { b.replace(rec1 + kRecordSize + 88, 256, QByteArray(256, 'n')); })
        << "field \"Notes\" of record 2 has no terminator";
    // Messages count records from 1 while the stored numbers start at 0, hence record 2 and the
    // expected number 1.
    QTest::newRow("wrong record number") << with([&](QByteArray& b) { setInt(b, rec1 + kRecordSize + 344, 7); })
                                         << "record 2 carries the record number 7 instead of 1";
    QTest::newRow("no end marker") << good.left(good.size() - 4) << "ends before its end marker";
    QTest::newRow("wrong end marker") << with([&](QByteArray& b) { setInt(b, b.size() - 4, 9); })
                                      << "end marker is 9 instead of 0";
    QTest::newRow("data after the end") << good + "x" << "1 bytes follow the end marker";
    QTest::newRow("invalid date-time") << with([&](QByteArray& b) {
        setDouble(b, rec1 + 80, std::numeric_limits<double>::quiet_NaN());
    }) << "date-time of record 1 is not a valid date";
    // Four letters for four, so the stream stays well formed and only the comparison of names can
    // reject it.
    QTest::newRow("renamed field") << with([](QByteArray& b) { b.replace(12, 4, "Hahs"); })
                                   << "field 1 is \"Hahs\" instead of \"Hash\"";
    // The last three tables are written by tablestream::write with altered fields and no records.
    // They are consistent in themselves, so the error has to come from comparing them with the
    // fields of the history.
    tablestream::Table retyped;
    retyped.fields = history::fields();
    retyped.fields[0].type = tablestream::ftDateTime;
    QTest::newRow("field of another type") << toBytes(tablestream::write(retyped))
                                           << "field \"Hash\" has the type 11 instead of 1";
    tablestream::Table resized;
    resized.fields = history::fields();
    resized.fields[2].size = 80;
    QTest::newRow("field of another size") << toBytes(tablestream::write(resized))
                                           << "field \"Author\" has the size 80 instead of 50";
    tablestream::Table four;
    four.fields = history::fields();
    four.fields.pop_back();
    QTest::newRow("four fields") << toBytes(tablestream::write(four)) << "it has 4 fields instead of 5";
}

void TestHistory::badStreams()
{
    QFETCH(QByteArray, stream);
    QFETCH(QString, error);
    std::vector<Entry> entries;
    std::string reason;
    QVERIFY(!history::read(ptr(stream), std::size_t(stream.size()), entries, reason));
    // Looks for a part of the message only, so the words around it may change without breaking the
    // rows.
    QVERIFY2(QString::fromStdString(reason).contains(error), reason.c_str());
    // Matters most where record 2 is the damaged one: record 1 was sound, yet a failed read must
    // not hand out part of the history.
    QVERIFY(entries.empty());
}

void TestHistory::everyTruncationIsAnError()
{
    const QByteArray good = fixtureExpected();
    // Runs from 0 to 829 bytes. The full 830 are left out because that stream is valid; every
    // shorter one lacks at least part of the end marker.
    for (int n = 0; n < good.size(); ++n) {
        // A copy of exactly n bytes, so that a read past the end would leave the buffer.
        const std::vector<std::uint8_t> part(good.begin(), good.begin() + n);
        std::vector<Entry> entries;
        std::string error;
        QVERIFY2(!history::read(part.data(), part.size(), entries, error), qPrintable(QString::number(n)));
        QVERIFY(!error.empty());
    }
}

void TestHistory::errorIsASentence()
{
    // The marker is complete, but only one of the four bytes of the field count is there. The
    // length 5 is needed because the text contains zero bytes.
    const version::RevisionHistory h = version::parseRevisionHistory(QByteArray("\x01\0\0\0\x05", 5));
    QVERIFY(h.rows.isEmpty());
    // The reader's reason is a fragment without capital or full stop; parseRevisionHistory is
    // expected to put the opening words before it and the full stop after it.
    QCOMPARE(h.error, QStringLiteral("The revision history cannot be read: the stream ends before the field count."));
}

QTEST_MAIN(TestHistory)
#include "test_history.moc"
