// Mapping a schedule's columns to a label type's fields, and the checks run on a schedule
// before any label is made.
#include "ColumnMap.h"
#include "CsvReader.h"
#include "ScheduleChecks.h"

#include <QtTest>

using namespace schedule;

namespace {

// The sheet of a small CSV text (header: Cable, End A, End B, Diameter, Rack, Shelf, U).
ScheduleSheet sheetOf(const QByteArray& csv)
{
    // A missing sheet ends the whole run through qFatal, because the QtTest macros return from a
    // void function and cannot be used in one that returns a value.
    QString error;
    // The null QChar names no separator, so the reader works it out from the text: kCables is
    // split at commas, the text in proposal() at semicolons.
    auto sheet = readCsv(csv, QChar(), &error);
    if (!sheet)
        qFatal("%s", qPrintable(error));
    // The dereferenced result is an lvalue, so without the move the sheet would be copied.
    return std::move(*sheet);
}

// Row 0 is the header and the cables are rows 1 to 3. The gaps are deliberate: row 2 lacks End B,
// Shelf and U, row 3 lacks End A, Rack and Shelf and has blanks around R2-03. The joinedValue rows
// depend on them, so changing a cell means changing expected values.
const QByteArray kCables = "Cable,End A,End B,Diameter,Rack,Shelf,U\n"
                           "W001,R1-01,R2-01,12.5,R1,S2,12\n"
                           "W002,R1-02,,12,R1,,\n"
                           "W003,, R2-03 ,6.2,,,7\n";

// The sheet is a temporary that is gone when this returns, so the Columns have to stand on their
// own without it.
Columns cableColumns() { return columnsOf(sheetOf(kCables), true); }

// As a QStringList the warnings can be compared in one QCOMPARE, which reports the first index
// that differs.
QStringList strings(const std::vector<QString>& v) { return QStringList(v.begin(), v.end()); }

} // namespace

// QtTest runs each private slot as a test, except that a slot ending in _data is called first to
// fill the table for its namesake, which then runs once per row.
class TestScheduleMap : public QObject {
    Q_OBJECT
private slots:
    void findColumn_data();
    void findColumn();
    void headerWinsOverLetters();
    void joinedValue_data();
    void joinedValue();
    void mapping();
    void mappingMistakes_data();
    void mappingMistakes();
    void proposal();
    void refusalNamesRowAndColumn();
    void unique();
    void cableEnds();
    void leadingZeros_data();
    void leadingZeros();
};

void TestScheduleMap::findColumn_data()
{
    QTest::addColumn<bool>("header");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("column");   // -1: refused with `sentence`
    QTest::addColumn<QString>("sentence");
    QTest::newRow("header") << true << "Cable" << 0 << "";
    // Blanks around the name and its case are ignored, but the blank inside it still has to match.
    QTest::newRow("header, case and blanks aside") << true << "  end a " << 1 << "";
    QTest::newRow("letters") << true << "C" << 2 << "";
    QTest::newRow("small letters") << true << "d" << 3 << "";
    QTest::newRow("number") << true << "5" << 4 << "";
    // Letters count as in a spreadsheet: ALL is 1*676 + 12*26 + 12 = 1000, so index 999. It is
    // accepted although the sheet has seven columns, so the limit is a fixed 1000 and not the
    // sheet's width; ALM, one further, is refused.
    QTest::newRow("last column by letters") << true << "ALL" << 999 << "";
    QTest::newRow("last column by number") << false << "1000" << 999 << "";
    QTest::newRow("past the last letters") << true << "ALM" << -1
        << "There is no column \"ALM\"; the columns are \"Cable\", \"End A\", \"End B\", \"Diameter\", \"Rack\", \"Shelf\", \"U\".";
    // Column numbers start at 1, so "5" gives index 4 and "0" names nothing.
    QTest::newRow("number 0") << true << "0" << -1
        << "There is no column \"0\"; the columns are \"Cable\", \"End A\", \"End B\", \"Diameter\", \"Rack\", \"Shelf\", \"U\".";
    QTest::newRow("typo") << true << "Rak" << -1
        << "There is no column \"Rak\"; the columns are \"Cable\", \"End A\", \"End B\", \"Diameter\", \"Rack\", \"Shelf\", \"U\".";
    QTest::newRow("header name without a header row") << false << "Cable" << -1
        << "There is no column \"Cable\": without a header row a column is named by its letters (C) or its number (3).";
    // A long name is cut in the sentence and its full length given, so a pasted text cannot swamp
    // the message.
    QTest::newRow("long name quoted short") << true << QString(300, u'x') << -1
        << "There is no column \"xxxxxxxxxxxxxxxxxxxxxxxxx...\" (300 characters); the columns are \"Cable\", \"End A\", \"End B\", \"Diameter\", \"Rack\", \"Shelf\", \"U\".";
}

void TestScheduleMap::findColumn()
{
    QFETCH(bool, header);
    QFETCH(QString, name);
    QFETCH(int, column);
    QFETCH(QString, sentence);
    const Columns columns = columnsOf(sheetOf(kCables), header);
    QString error;
    // The namespace is needed here: inside the class the plain name finds the test slot
    // findColumn, which hides the function under test.
    const auto found = schedule::findColumn(columns, name, &error);
    if (column < 0) {
        QVERIFY(!found);
        QCOMPARE(error, sentence);
    } else {
        // This has to come before the dereference below; on failure it returns from the slot and
        // shows the refusal.
        QVERIFY2(found, qPrintable(error));
        QCOMPARE(*found, column);
    }
}

void TestScheduleMap::headerWinsOverLetters()
{
    // "U" is the rack unit's header (column G), not column U.
    QString error;
    QCOMPARE(schedule::findColumn(cableColumns(), QStringLiteral("U"), &error), std::optional<int>(6));
    // Without the header row it is column U.
    QCOMPARE(schedule::findColumn(columnsOf(sheetOf(kCables), false), QStringLiteral("U"), &error), std::optional<int>(20));
}

void TestScheduleMap::joinedValue_data()
{
    QTest::addColumn<QString>("source");
    // The row is an index into the sheet, where 0 is the header, so 1 is the W001 line.
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("value");
    QTest::newRow("one column") << "Cable" << 1 << "W001";
    // No header is called "C", so it is read as letters and gives End B, whose cell is " R2-03 "
    // in the file.
    QTest::newRow("cell blanks trimmed") << "C" << 3 << "R2-03";
    QTest::newRow("joined") << "Rack+\"-\"+U" << 1 << "R1-12";
    QTest::newRow("last blank: no dangling join") << "Rack+\"-\"+U" << 2 << "R1";
    QTest::newRow("first blank: no leading join") << "Rack+\"-\"+U" << 3 << "7";
    // Rack and Shelf are both blank here, so both joins go and only U is left.
    QTest::newRow("middle blank goes with its join") << "Rack+\"-\"+Shelf+\"/\"+U" << 3 << "7";
    QTest::newRow("middle blank, both sides") << "Rack+\"/\"+Shelf+\"-\"+U" << 1 << "R1/S2-12";
    // End B is blank, so one of the two separators goes with it and a single " / " stands between
    // End A and Cable.
    QTest::newRow("three, middle blank") << "'End A'+\" / \"+'End B'+\" / \"+Cable" << 2 << "R1-02 / W002";
    QTest::newRow("prefix") << "\"Cable \"+Cable" << 1 << "Cable W001";
    QTest::newRow("suffix") << "Diameter+\" mm\"" << 2 << "12 mm";
    // Shelf is the only column and is blank, so the fixed texts around it are dropped too. The
    // next row has no column at all, and there the text stands.
    QTest::newRow("all blank: nothing, not the texts") << "\"<\"+Shelf+\">\"" << 2 << "";
    QTest::newRow("fixed text only") << "\"spare\"" << 1 << "spare";
    // Inside a quoted text two quotes stand for one, so the source Cable+" ""x""" adds a blank and
    // "x" with its quotes.
    QTest::newRow("doubled quote in a text") << "Cable+\" \"\"x\"\"\"" << 1 << "W001 \"x\"";
    // An unquoted 4 is the fourth column, Diameter, and not the digit itself.
    QTest::newRow("by letter and number") << "A+\":\"+4" << 1 << "W001:12.5";
}

void TestScheduleMap::joinedValue()
{
    QFETCH(QString, source);
    QFETCH(int, row);
    QFETCH(QString, value);
    const ScheduleSheet sheet = sheetOf(kCables);
    QString error;
    const auto parsed = parseFieldSource(source, columnsOf(sheet, true), &error);
    QVERIFY2(parsed, qPrintable(error));
    QCOMPARE(parsed->valueIn(sheet.row(row)), value);
}

void TestScheduleMap::mapping()
{
    const ScheduleSheet sheet = sheetOf(kCables);
    QString error;
    // The comma inside the quoted ", " does not split the entry, so three entries come out. They
    // keep the order written here, not that of the field list: copies is second. Its 4 is a column
    // number, which is why its value below is 12.5 and not 4.
    const auto map = parseMapping(QStringLiteral("TEXT=Rack+\", \"+U, copies=4,b='End B'"),
                                  {QStringLiteral("text"), QStringLiteral("b"), QStringLiteral("copies")},
                                  columnsOf(sheet, true), &error);
    QVERIFY2(map, qPrintable(error));
    QCOMPARE(map->size(), std::size_t(3));
    QCOMPARE(map->at(0).field, QStringLiteral("text"));   // the field's own spelling
    QCOMPARE(map->at(0).source.valueIn(sheet.row(1)), QStringLiteral("R1, 12"));
    QCOMPARE(map->at(1).field, QStringLiteral("copies"));
    QCOMPARE(map->at(1).source.valueIn(sheet.row(1)), QStringLiteral("12.5"));
    QCOMPARE(map->at(2).source.valueIn(sheet.row(3)), QStringLiteral("R2-03"));
}

void TestScheduleMap::mappingMistakes_data()
{
    QTest::addColumn<QString>("map");
    QTest::addColumn<QString>("sentence");
    QTest::newRow("empty") << "  " << "The mapping is empty: give FIELD=COLUMN, as text=A.";
    QTest::newRow("no equals") << "text" << "The mapping entry \"text\" has no \"=\" between the field and its column.";
    QTest::newRow("unknown field") << "txt=A" << "There is no field \"txt\"; the fields are text, copies.";
    // Field names are compared without case, so "Text" repeats "text", and the sentence uses the
    // field's own spelling.
    QTest::newRow("twice") << "text=A,Text=B" << "The field \"text\" is mapped twice.";
    QTest::newRow("no column") << "text=" << "The field \"text\" is given no column.";
    QTest::newRow("empty entry") << "text=A,,copies=B" << "The mapping \"text=A,,copies=B\" has an empty entry between two commas.";
    // A comma at the end counts as one more entry, an empty one, and is refused like a doubled
    // comma.
    QTest::newRow("trailing comma") << "text=A," << "The mapping \"text=A,\" has an empty entry between two commas.";
    QTest::newRow("dangling plus") << "text=A+" << "In \"A+\", a \"+\" has nothing after it.";
    QTest::newRow("leading plus") << "text=+A" << "In \"+A\", a \"+\" has nothing before it.";
    // Mistakes within a source quote just the part after the "=", not the whole entry.
    QTest::newRow("unclosed quote") << "text=A+\"-" << "In \"A+\"-\", a quote is never closed.";
    QTest::newRow("missing plus") << "text=A\"-\"" << "In \"A\"-\"\", a \"+\" is missing between two parts.";
    QTest::newRow("unknown column") << "copies=Qty" << "There is no column \"Qty\"; the columns are \"Cable\", \"End A\", \"End B\", \"Diameter\", \"Rack\", \"Shelf\", \"U\".";
    QTest::newRow("unknown quoted column") << "text='End C'" << "There is no column \"End C\"; the columns are \"Cable\", \"End A\", \"End B\", \"Diameter\", \"Rack\", \"Shelf\", \"U\".";
}

void TestScheduleMap::mappingMistakes()
{
    QFETCH(QString, map);
    QFETCH(QString, sentence);
    QString error;
    QVERIFY(!parseMapping(map, {QStringLiteral("text"), QStringLiteral("copies")}, cableColumns(), &error));
    QCOMPARE(error, sentence);
}

void TestScheduleMap::proposal()
{
    const ScheduleSheet sheet = sheetOf("Cable ID;From;To;Diameter (mm);Qty;Cable type\nW1;A;B;5;2;Cat6\n");
    const Columns columns = columnsOf(sheet, true);
    // Each inner list starts with the field's name, which is what the result carries; the names
    // after it are further headers to look for, as "From" for field a.
    const auto proposed = proposeMapping({{QStringLiteral("cable")},
                                          {QStringLiteral("a"), QStringLiteral("End A"), QStringLiteral("From")},
                                          {QStringLiteral("b"), QStringLiteral("End B"), QStringLiteral("To")},
                                          {QStringLiteral("diameter")},
                                          {QStringLiteral("copies"), QStringLiteral("Qty")},
                                          {QStringLiteral("note")}},
                                         columns);
    QStringList shown;
    // The source of a proposed mapping is a plain column, so its first part is enough to show
    // which header was taken.
    for (const FieldMapping& m : proposed)
        shown << m.field + u'=' + columns.shown(m.source.parts.front().column);
    // "Cable" begins two headers; the first unclaimed one is taken; "note" finds nothing.
    QCOMPARE(shown, QStringList({"cable=\"Cable ID\"", "a=\"From\"", "b=\"To\"", "diameter=\"Diameter (mm)\"", "copies=\"Qty\""}));
    // Without a header row nothing is proposed.
    QVERIFY(proposeMapping({{QStringLiteral("cable")}}, columnsOf(sheet, false)).empty());
}

void TestScheduleMap::refusalNamesRowAndColumn()
{
    // Sheet indexes count from 0 but sentences count from 1 with the header as row 1, so index 16
    // is shown as Row 17. Column 3 is Diameter.
    QCOMPARE(cellRefusal(16, cableColumns(), 3, QStringLiteral("12,5 mm"), QStringLiteral("is not a number of millimetres")),
             QStringLiteral("Row 17, column \"Diameter\": \"12,5 mm\" is not a number of millimetres."));
    // Without a header row the column is shown by its letter, unquoted, so index 2 becomes C.
    QCOMPARE(cellRefusal(2, columnsOf(sheetOf(kCables), false), 2, QString(100, u'9'), QStringLiteral("is too long")),
             QStringLiteral("Row 3, column C: \"9999999999999999999999999...\" (100 characters) is too long."));
}

void TestScheduleMap::unique()
{
    // Blanks around a text are ignored, so rows 1 and 3 clash and are reported as 2 and 4. Empty
    // texts do not count as repeats, and "w001" differs from "W001" by case.
    std::vector<RowText> texts = {{1, "W001"}, {2, "W002"}, {3, " W001 "}, {4, ""}, {5, ""}, {6, "w001"}, {7, "W002"}};
    QCOMPARE(strings(checkUnique(texts, QStringLiteral("cable"))),
             QStringList({"Rows 2 and 4 have the same cable \"W001\".", "Rows 3 and 8 have the same cable \"W002\"."}));
    // A schedule of one id throughout: the list stops, the rest are counted.
    texts.clear();
    for (int r = 1; r <= 1000; ++r)
        texts.push_back({r, QStringLiteral("P01")});
    const auto many = checkUnique(texts, QStringLiteral("port"));
    QCOMPARE(many.size(), std::size_t(kMaxWarnings + 1));
    // Of 1000 equal rows 999 repeat the first; 100 are listed and 999 - 100 = 899 are counted in
    // the extra last entry. The number is written out, so a change to kMaxWarnings has to be made
    // here too.
    QCOMPARE(many.back(), QStringLiteral("899 more rows repeat a port."));
}

void TestScheduleMap::cableEnds()
{
    // An end holding only a blank counts as missing, as row index 2 shows. The first cable has
    // both ends and gives no warning.
    QCOMPARE(strings(checkCableEnds({{1, "R1-01", "R2-01"}, {2, "R1-02", " "}, {3, "", "R2-03"}, {4, "", ""}})),
             QStringList({"Row 3: the cable has end A \"R1-02\" but no end B.", "Row 4: the cable has end B \"R2-03\" but no end A.",
                          "Row 5: the cable has neither end."}));
}

void TestScheduleMap::leadingZeros_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("warning");   // empty: none
    // The number without the zero is named first, then the padded one it clashes with. The texts
    // start at row index 1, so the third is shown as row 4.
    QTest::newRow("P1 beside P01") << QStringList{"P01", "P02", "P1"}
        << "Column \"Port\" numbers with and without leading zeros: \"P1\" (row 4) beside \"P01\" (row 2).";
    QTest::newRow("bare numbers") << QStringList{"7", "08"}
        << "Column \"Port\" numbers with and without leading zeros: \"7\" (row 2) beside \"08\" (row 3).";
    // Both texts share "R1-" and differ in their last number, 01 beside 2, so that is the number
    // compared.
    QTest::newRow("second number of two") << QStringList{"R1-01", "R1-2"}
        << "Column \"Port\" numbers with and without leading zeros: \"R1-2\" (row 3) beside \"R1-01\" (row 2).";
    // P11 has no zero to lose, but P010 shows a width of three digits and P11 has two.
    QTest::newRow("padded to 3 beside 2 digits") << QStringList{"P010", "P11"}
        << "Column \"Port\" numbers with and without leading zeros: \"P11\" (row 3) beside \"P010\" (row 2).";
    QTest::newRow("unpadded series") << QStringList{"P1", "P9", "P10", "P11"} << "";
    // P10 has the same two digits as P01, so it fits the padded series although it starts with no
    // zero.
    QTest::newRow("padded series") << QStringList{"P01", "P09", "P10", "P11"} << "";
    QTest::newRow("zero alone is not padding") << QStringList{"P0", "P1", "P10"} << "";
    // The letters before the number differ, so the two are not held to one style.
    QTest::newRow("different texts around") << QStringList{"P01", "Q1"} << "";
}

void TestScheduleMap::leadingZeros()
{
    QFETCH(QStringList, texts);
    QFETCH(QString, warning);
    std::vector<RowText> rows;
    // Index i becomes sheet row i + 1, leaving row 0 for the header as in a real sheet.
    for (int i = 0; i < texts.size(); ++i)
        rows.push_back({i + 1, texts.at(i)});
    // The column name is passed with its quotes already on, since the warning puts it in as given.
    const auto warnings = checkLeadingZeros(rows, QStringLiteral("\"Port\""));
    QCOMPARE(strings(warnings), warning.isEmpty() ? QStringList() : QStringList{warning});
}

// The guiless main makes a QCoreApplication, so the tests run without a display. The moc file is
// included below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestScheduleMap)
#include "test_schedule_map.moc"
