// Reading schedules written by real writers: what each cell shows, and every hostile file
// refused in one sentence within its bounds.
#include "ColumnMap.h"
#include "CsvReader.h"
#include "NumberFormat.h"
#include "ScheduleFile.h"
#include "ScheduleChecks.h"
#include "ScheduleLimits.h"
#include "TestFiles.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>
#include <sys/stat.h>

using namespace schedule;

namespace {

// Reads CSV, XLSX and ODS files through the schedule readers and compares sheets, cells, shown
// numbers and error sentences with fixed expectations. A Python script fills one temporary
// directory before the tests run, and they find their files there by name, so a file name in a
// data table must match what the script writes. Most tests go through readScheduleFile; the
// delimiter and number format tests call the lower functions directly, and one test carries rows
// on through column mapping, joined text and cable checks. The test functions only read the shared
// files, apart from the last one, which adds a pipe.
QStringList padded(QStringList row, int n)
{
    // Blanks go on at the end, so cells keep their column numbers; a row that already has n cells
    // or more comes back unchanged.
    while (row.size() < n)
        row.append(QString());
    return row;
}

// Turns a vector into the list type that QCOMPARE can compare in one step and print when the two
// differ.
QStringList strings(const std::vector<QString>& v) { return QStringList(v.begin(), v.end()); }

} // namespace

// Qt Test runs the private slots in the order they are declared and calls a test once per row of
// the table that the slot of the same name ending in _data builds. The order matters to refused(),
// which measures the peak memory of the whole process.
class TestScheduleRead : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void csvQuotingAndEncodings_data();
    void csvQuotingAndEncodings();
    void csvDelimiterChosen();
    void spreadsheetCells_data();
    void spreadsheetCells();
    void spreadsheetSheets_data();
    void spreadsheetSheets();
    void odsNumberStyles_data();
    void odsNumberStyles();
    void numberFormats_data();
    void numberFormats();
    void refused_data();
    void refused();
    void boundsAreInclusive();
    void mappedAndChecked_data();
    void mappedAndChecked();
    void specialFiles();

private:
    // Lives as long as the test object and is deleted with its contents when that object goes.
    QTemporaryDir FDir;
    // Joins the name to the directory without checking that the file exists, so it also serves for
    // a file meant to be missing and for one about to be created.
    QString at(const QString& name) const { return FDir.filePath(name); }
};

// Qt Test runs this once before the other slots, and a failure here keeps them from running, so no
// test meets a half-filled directory.
void TestScheduleRead::initTestCase()
{
    QVERIFY(FDir.isValid());
    QProcess python;
    python.start(QStringLiteral(TW_SYSTEM_PYTHON), {QStringLiteral(TW_MAKE_SCHEDULES), FDir.path()});
    // False both when Python cannot be started and when the script takes longer than a minute; the
    // exit code means something only after this has passed.
    QVERIFY(python.waitForFinished(60000));
    QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
    // A file one byte past the bound, of valid rows.
    QByteArray big;
    big.reserve(kMaxFileBytes + 1);
    const QByteArray line = "W000001,R1-01,R2-01\n";
    // Stops before a line that would pass the bound. A line is 20 bytes, so the loop ends 0 to 19
    // bytes short of it.
    while (big.size() + line.size() <= kMaxFileBytes)
        big += line;
    // Fills up to exactly one byte over the bound, which takes 1 to 20 bytes, so the size alone is
    // enough to have the file refused.
    big += QByteArray(kMaxFileBytes + 1 - big.size(), 'x');
    writeFile(at(QStringLiteral("big.csv")), big);
}

void TestScheduleRead::csvQuotingAndEncodings_data()
{
    QTest::addColumn<QString>("file");
    for (const char* q : {"minimal", "all", "nonnumeric"})
        for (const char* d : {"comma", "semicolon", "tab", "pipe"}) {
            // Gives twelve names, one for each quoting style with each delimiter, such as
            // quote-all-tab.csv.
            const QString name = QStringLiteral("quote-%1-%2.csv").arg(QLatin1String(q), QLatin1String(d));
            QTest::newRow(qPrintable(name)) << name;
        }
    QTest::newRow("excel-tab .tsv") << QStringLiteral("excel-tab.tsv");
    QTest::newRow("UTF-8 with BOM") << QStringLiteral("bom.csv");
    QTest::newRow("UTF-16 LE with BOM") << QStringLiteral("utf16le.csv");
    QTest::newRow("UTF-16 BE with BOM") << QStringLiteral("utf16be.csv");
}

// Every writer's output reads back as the rows it was given.
void TestScheduleRead::csvQuotingAndEncodings()
{
    QFETCH(QString, file);
    QString error;
    // The same default second argument serves every file, so the delimiter and the encoding have
    // to be found from the file itself.
    const auto schedule = readScheduleFile(at(file), {}, &error);
    QVERIFY2(schedule, qPrintable(error));
    QCOMPARE(schedule->sheets.size(), std::size_t(1));
    const ScheduleSheet& s = schedule->sheets.front();
    // The cells hold each of the four delimiters, a doubled quote, both kinds of line break, an
    // empty cell and letters beyond Latin-1, so whichever delimiter a file uses also occurs inside
    // one of its cells.
    const QList<QStringList> expected = {
        {"Cable", "End A", "End B", "Note"},
        {"W001", "R1-01", "R2-01", "plain"},
        {"W002", "R1,02", "R2;02", "says \"hi\""},
        {"W003", "R1\t03", "R2|03", "two\nlines"},
        {"W004", "", "R2-04", "CR\r\nLF"},
        {"W005", "Straße", "Škoda 東京", "12.5"},
    };
    // Six rows although the file has more lines than that: the breaks inside the quoted cells of
    // W003 and W004 must not start a row.
    QCOMPARE(s.rowCount(), int(expected.size()));
    QCOMPARE(s.columnCount(), 4);
    // Padding lets a row that comes back with fewer than four cells compare equal to one with
    // blanks at its end.
    for (int r = 0; r < s.rowCount(); ++r)
        QCOMPARE(padded(s.row(r), 4), expected.at(r));
    QCOMPARE(s.cell(5, 2), QStringLiteral("Škoda 東京"));
    QCOMPARE(s.cell(4, 1), QString());
}

void TestScheduleRead::csvDelimiterChosen()
{
    // A semicolon file read with the semicolon chosen, and with the comma forced (one column
    // per row then, the quotes still honoured).
    const QByteArray bytes = readFile(at(QStringLiteral("quote-minimal-semicolon.csv")));
    QString error;
    // Works on the raw bytes before any parsing. The commas and the tab in the cells of this file
    // must not outweigh the semicolons.
    QCOMPARE(findDelimiter(bytes), QChar(u';'));
    auto sheet = readCsv(bytes, QChar(u';'), &error);
    QVERIFY2(sheet, qPrintable(error));
    QCOMPARE(sheet->cell(2, 2), QStringLiteral("R2;02"));
    sheet = readCsv(bytes, QChar(u','), &error);
    QVERIFY2(sheet, qPrintable(error));
    // This line has no comma, so the whole of it becomes the first cell.
    QCOMPARE(sheet->cell(1, 0), QStringLiteral("W001;R1-01;R2-01;plain"));
    // Row 2 does hold a comma, in R1,02, and splits there: the first cell is W002;R1 and the
    // second starts at 02. A quote that does not open a cell is plain text, so the quotes further
    // on stay as written, the doubled ones too.
    QCOMPARE(sheet->cell(2, 1), QStringLiteral("02;\"R2;02\";\"says \"\"hi\"\"\""));
    QVERIFY(!readCsv(bytes, QChar(u'"'), &error));
    QCOMPARE(error, QStringLiteral("A quote or a line break cannot separate the columns."));
}

void TestScheduleRead::spreadsheetCells_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("shown");
    // The workbook as openpyxl writes it, stored instead of deflated, and in Excel's form
    // (shared strings, relative part names).
    for (const char* file : {"cables.xlsx", "stored.xlsx", "cables-excel.xlsx", "cables.ods"}) {
        const QString f = QLatin1String(file);
        const bool xlsx = f.endsWith(u"xlsx");
        // Adds one expectation, with row and column counted from 0, and puts the file name into
        // the tag so that the same case stays distinct across the four files.
        auto row = [&](const char* what, int r, int c, const QString& shown) {
            QTest::addRow("%s: %s", file, what) << f << r << c << shown;
        };
        row("header", 0, 1, QStringLiteral("End A"));
        row("text", 1, 0, QStringLiteral("W001"));
        row("decimal", 1, 3, QStringLiteral("12.5"));
        // A sum such as 0.1 + 0.2 is 0.30000000000000004 as a double; the cell must show the short
        // form.
        row("sum not exact in binary", 2, 3, QStringLiteral("0.3"));
        row("noise below 15 digits", 3, 7, QStringLiteral("12.5"));
        // This is the End B cell of W002. It must read as empty text, and mappedAndChecked later
        // expects a warning about the same gap.
        row("blank", 2, 2, QString());
        row("cached text of a formula", 3, 0, QStringLiteral("W001-X"));
        row("cached number of a formula", 3, 3, QStringLiteral("25"));
        row("merged: first cell", 1, 6, QStringLiteral("R1"));
        // The value of a merged range is repeated in the rows it covers, so a row can be used
        // without looking at the ones above it.
        row("merged: second row", 2, 6, QStringLiteral("R1"));
        row("merged: third row", 3, 6, QStringLiteral("R1"));
        row("date", 1, 5, QStringLiteral("2024-03-01"));
        if (xlsx) {
            // Number formats only XLSX carries here (odfpy writes no number styles).
            row("leading zeros 00", 1, 4, QStringLiteral("01"));
            row("leading zeros 000", 2, 4, QStringLiteral("007"));
            row("date and time as formatted", 2, 5, QStringLiteral("02.03.2024 14:30"));
            row("percent", 1, 7, QStringLiteral("12.5%"));
            row("grouped decimals", 2, 7, QStringLiteral("1,234.50"));
        } else {
            // The same cell shows 007 in the XLSX files, where a number format adds the zeros;
            // without a style the bare value remains.
            row("integer", 2, 4, QStringLiteral("7"));
            row("general", 2, 7, QStringLiteral("1234.5"));
        }
    }
}

void TestScheduleRead::spreadsheetCells()
{
    QFETCH(QString, file);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, shown);
    QString error;
    const auto schedule = readScheduleFile(at(file), {}, &error);
    QVERIFY2(schedule, qPrintable(error));
    const ScheduleSheet* cables = schedule->sheet(QStringLiteral("Cables"));
    // An unknown sheet name gives a null pointer, so this has to pass before the cell is read.
    QVERIFY(cables);
    QCOMPARE(cables->cell(row, column), shown);
}

void TestScheduleRead::spreadsheetSheets_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("xlsx") << QStringLiteral("cables.xlsx");
    QTest::newRow("ods") << QStringLiteral("cables.ods");
}

// Every sheet is listed in order, the hidden one marked; an empty name picks the first visible.
void TestScheduleRead::spreadsheetSheets()
{
    QFETCH(QString, file);
    QString error;
    const auto schedule = readScheduleFile(at(file), {}, &error);
    QVERIFY2(schedule, qPrintable(error));
    QStringList names;
    QList<bool> hidden;
    for (const ScheduleSheet& s : schedule->sheets) {
        names << s.name;
        hidden << s.hidden;
    }
    QCOMPARE(names, QStringList({"Cables", "Spare", "Ports"}));
    QCOMPARE(hidden, QList<bool>({false, true, false}));
    // Called without a name, this gives the first sheet that is not hidden.
    QCOMPARE(schedule->sheet()->name, QStringLiteral("Cables"));
    const ScheduleSheet* ports = schedule->sheet(QStringLiteral("Ports"));
    QCOMPARE(ports->cell(1, 0), QStringLiteral("P1"));
    // Empty rows and columns after the last cell (ODS repeats them to the sheet's end) are none.
    QCOMPARE(ports->rowCount(), 2);
    QCOMPARE(ports->columnCount(), 2);
    // A hidden sheet is passed over as the default but can still be had by its name.
    QCOMPARE(schedule->sheet(QStringLiteral("Spare"))->cell(0, 1), QStringLiteral("Data"));
    QVERIFY(!schedule->sheet(QStringLiteral("Nope")));
    // Fails for the same unknown name as sheet() does, but also fills in a sentence listing the
    // visible sheets first and the hidden ones after them.
    QVERIFY(!schedule->chooseSheet(QStringLiteral("Nope"), &error));
    QCOMPARE(error, QStringLiteral("There is no sheet \"Nope\"; the sheets are \"Cables\", \"Ports\" (hidden: \"Spare\")."));
    QCOMPARE(schedule->chooseSheet(QStringLiteral("Spare"), &error)->name, QStringLiteral("Spare"));
}

void TestScheduleRead::odsNumberStyles_data()
{
    QTest::addColumn<QString>("label");   // the case, as column A of the sheet names it
    QTest::addColumn<QString>("shown");
    const std::pair<const char*, const char*> cases[] = {
        {"two decimals", "12.50"},
        {"two decimals rounded", "2.68"},
        {"leading zeros", "007"},
        {"percent", "12.5%"},
        {"grouped", "1,234.50"},
        {"general with literal", "12.5 mm"},
        {"prefix", "P03"},
        {"positive section", "3.3"},
        {"negative section", "(3.3)"},
        {"optional decimals", "4.5"},
        {"optional decimals kept", "4.0"},
        {"iso date", "2024-03-01"},
        {"date and time", "2.03.2024 14:30"},
        {"day and month names", "Friday, 1 March 2024"},
        {"time", "14:30"},
        {"currency", "9.50 EUR"},
        {"inherited common style", "1.500"},
        {"no style", "12.5"},
        {"column's default style", "007"},
    };
    for (const auto& [label, shown] : cases)
        QTest::newRow(label) << QString::fromLatin1(label) << QString::fromUtf8(shown);
}

// Cells that keep only their value show it as their number style (in content.xml or
// styles.xml) writes it. Each row is a case: its name, then its cell.
void TestScheduleRead::odsNumberStyles()
{
    QFETCH(QString, label);
    QFETCH(QString, shown);
    QString error;
    const auto schedule = readScheduleFile(at(QStringLiteral("styles.ods")), {}, &error);
    QVERIFY2(schedule, qPrintable(error));
    // A reference into the schedule, which must stay alive for as long as the sheet is used.
    const ScheduleSheet& sheet = *schedule->sheet();
    // Finds the case by its label in column A, so the order of the rows in the file does not
    // matter.
    for (int r = 0; r < sheet.rowCount(); ++r)
        if (sheet.cell(r, 0) == label) {
            QStringList cells = sheet.row(r);
            // A row can carry blanks out to the width of the sheet; they are dropped so that the
            // last cell is the value under test. The label itself is kept even if nothing follows
            // it.
            while (cells.size() > 1 && cells.last().isEmpty())
                cells.removeLast();
            // The case for the column's default style has its value in the third cell, since the
            // style belongs to that column; the others have it in the second.
            QCOMPARE(cells.size(), label == u"column's default style" ? 3 : 2);
            QCOMPARE(cells.last(), shown);
            return;
        }
    // Reached only when no row carries the label, so a case missing from the file fails instead of
    // passing unnoticed.
    QFAIL(qPrintable(QStringLiteral("No row \"%1\" in styles.ods").arg(label)));
}

void TestScheduleRead::numberFormats_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("shown");
    // At 15 significant digits this rounds to 12.5000000000000, shown as 12.5. The next case has
    // only 11 digits and must keep them all.
    QTest::newRow("general noise") << 12.499999999999998 << "General" << "12.5";
    QTest::newRow("general true digits") << 12.499999999 << "General" << "12.499999999";
    QTest::newRow("general integer") << 100000.0 << "General" << "100000";
    QTest::newRow("general negative") << -0.75 << "General" << "-0.75";
    // The nearest double to 2.675 lies slightly below it, so rounding the exact binary value would
    // give 2.67. The expected 2.68 needs rounding on the decimal digits.
    QTest::newRow("fixed rounds half up") << 2.675 << "0.00" << "2.68";
    QTest::newRow("fixed carries") << 9.999 << "0.00" << "10.00";
    QTest::newRow("optional decimals") << 4.5 << "0.##" << "4.5";
    QTest::newRow("optional decimals none") << 4.0 << "0.##" << "4";
    QTest::newRow("leading zeros") << 7.0 << "000" << "007";
    QTest::newRow("literal suffix") << 12.5 << "0.0\" mm\"" << "12.5 mm";
    QTest::newRow("literal prefix") << 3.0 << "\"P\"00" << "P03";
    // The e inside the quotes is literal text and must not be taken for an exponent.
    QTest::newRow("literal with an e") << 12.0 << "0\" pieces\"" << "12 pieces";
    QTest::newRow("escaped slash") << 12.0 << "0\\/\\1" << "12/1";
    // An escaped percent sign is only printed, so 12 stays 12; the unescaped one in a later case
    // multiplies by 100 and turns 0.5 into 50%.
    QTest::newRow("escaped percent sign") << 12.0 << "0\\%" << "12%";
    QTest::newRow("negative section ignored") << 5.0 << "0;(0)" << "5";
    // The minus sign goes when the rounded digits are all zero.
    QTest::newRow("negative rounds to zero") << -0.001 << "0.00" << "0.00";
    QTest::newRow("percent") << 0.5 << "0%" << "50%";
    QTest::newRow("grouping") << 1234567.0 << "#,##0" << "1,234,567";
    // Dates are day counts: 45292 is 1 January 2024, and 31 days of January plus 29 of February
    // lead to 45352, 1 March.
    QTest::newRow("iso date") << 45352.0 << "yyyy-mm-dd" << "2024-03-01";
    QTest::newRow("builtin short date") << 45352.0 << "mm-dd-yy" << "03-01-24";
    QTest::newRow("month name") << 45352.0 << "d mmmm yyyy" << "1 March 2024";
    // The fraction .75 of a day is 18 hours. Beside hours, mm means minutes, while in the date
    // codes above it means the month.
    QTest::newRow("minutes beside hours") << 45352.75 << "hh:mm" << "18:00";
    QTest::newRow("twelve hours") << 45352.75 << "h:mm AM/PM" << "6:00 PM";
    // 59.6 seconds round up to 60, which must carry into the minutes and not show as 00:00:60.
    QTest::newRow("seconds rounded") << 45352.0 + 1.0 / 86400 * 59.6 << "hh:mm:ss" << "00:01:00";
    QTest::newRow("colour and locale left out") << 45352.0 << "[$-409][Red]dd/mm/yyyy" << "01/03/2024";
}

void TestScheduleRead::numberFormats()
{
    QFETCH(double, value);
    QFETCH(QString, code);
    QFETCH(QString, shown);
    QCOMPARE(shownNumber(value, code), shown);
}

// The sentences are compared word for word, so a change to a message in the readers has to be made
// here too. Rows and columns in them count from 1.
void TestScheduleRead::refused_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("sentence");
    QTest::newRow("not UTF-8") << "latin1.csv" << "Row 3 is not UTF-8 text.";
    QTest::newRow("not UTF-16") << "utf16-broken.csv" << "Row 3 is not UTF-16 text.";
    QTest::newRow("unclosed quote") << "unclosed.csv" << "Row 4 has a quote that is never closed.";
    QTest::newRow("100 001 CSV rows") << "rows-100001.csv" << "The schedule has more than 100 000 rows.";
    QTest::newRow("CSV cell of 4 097") << "cell-4097.csv" << "Row 3, column 2 holds more than 4 096 characters.";
    QTest::newRow("1 001 columns") << "columns-1001.csv" << "Row 2 has more than 1 000 columns.";
    // This file comes from initTestCase, not from the Python script.
    QTest::newRow("64 MB + 1") << "big.csv" << "The file \"big.csv\" is larger than 64 MB.";
    // The three zip bomb cases each meet a different bound: the unpacked size, the ratio of
    // unpacked to packed size, and the size the archive itself declares.
    QTest::newRow("zip bomb by size") << "bomb-size.xlsx"
                                      << "The file is a zip bomb: its part \"xl/worksheets/sheet1.xml\" inflates past 256 MB.";
    QTest::newRow("zip bomb by ratio") << "bomb-ratio.xlsx"
                                       << "The file is a zip bomb: its part \"xl/sharedStrings.xml\" inflates to more than 100 times its packed size.";
    QTest::newRow("sizes that lie") << "lying-size.xlsx"
                                    << "The file is a zip bomb: its part \"xl/worksheets/sheet1.xml\" inflates past the size it declares.";
    QTest::newRow("text longer than any token") << "long-text.xlsx"
        << "The file's part \"xl/worksheets/sheet1.xml\" holds a text or tag of more than 8 MB, which no spreadsheet writes.";
    QTest::newRow("billion laughs") << "laughs.xlsx"
                                    << "The file's part \"xl/worksheets/sheet1.xml\" declares XML entities, which a spreadsheet never does.";
    QTest::newRow("truncated zip") << "truncated.xlsx" << "The file is not a complete zip archive: it is cut short or damaged.";
    QTest::newRow("100 001 XLSX rows") << "rows-100001.xlsx" << "The sheet \"Many\" has more than 100 000 rows.";
    // A workbook cell is named by column letter and sheet, where the CSV sentence gives a column
    // number.
    QTest::newRow("XLSX cell of 4 097") << "cell-4097.xlsx" << "Row 2, column B of the sheet \"Sheet\" holds more than 4 096 characters.";
    QTest::newRow("ODS rows repeated") << "repeated.ods" << "The file repeats its cells more often than a schedule of its size can hold.";
}

// Each hostile file: one sentence, and the memory it took stays far below what it asks for.
void TestScheduleRead::refused()
{
    QFETCH(QString, file);
    QFETCH(QString, sentence);
    QString error;
    QVERIFY(!readScheduleFile(at(file), {}, &error));
    QCOMPARE(error, sentence);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux reports ru_maxrss in kilobytes, so the limit is 600 MB. It is the peak since the
    // process started, not the use of this one file, so memory taken by earlier tests counts as
    // well; running the dense sheet of boundsAreInclusive before this test would add to it.
    QVERIFY2(usage.ru_maxrss < 600 * 1024, qPrintable(QString::number(usage.ru_maxrss)));
}

void TestScheduleRead::boundsAreInclusive()
{
    QString error;
    const auto rows = readScheduleFile(at(QStringLiteral("rows-100000.csv")), {}, &error);
    QVERIFY2(rows, qPrintable(error));
    QCOMPARE(rows->sheets.front().rowCount(), kMaxRows);
    // Row 0 is the header, so the last allowed row, at index kMaxRows - 1, holds cable 99 999.
    QCOMPARE(rows->sheets.front().cell(kMaxRows - 1, 0), QStringLiteral("W099999"));
    // A cell of exactly 4 096 characters is read (the refusal above is the row after it).
    const QByteArray bytes = readFile(at(QStringLiteral("cell-4097.csv")));
    // Cuts the bytes just before the third row, whose second cell is the one too long, and leaves
    // the header and the row with the longest cell allowed. The null QChar names no delimiter, so
    // the reader has to find it.
    const auto sheet = readCsv(bytes.left(bytes.indexOf("W002")), QChar(), &error);
    QVERIFY2(sheet, qPrintable(error));
    QCOMPARE(sheet->cell(1, 1).size(), kMaxCellChars);
    // Five million cells from a small file: the bound on their memory counts what the sheet
    // keeps, so dense sheets within the bounds are read.
    const auto dense = readScheduleFile(at(QStringLiteral("dense.ods")), {}, &error);
    QVERIFY2(dense, qPrintable(error));
    QCOMPARE(dense->sheets.front().rowCount(), 50000);
    QCOMPARE(dense->sheets.front().columnCount(), 100);
    QCOMPARE(dense->sheets.front().cell(49999, 99), QStringLiteral("x"));
}

void TestScheduleRead::mappedAndChecked_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("warning");
    // W002 has no End B, so the " - " before it is left out as well.
    const QStringList sheetTexts = {"W001: R1-01 - R2-01", "W002: R1-02", "W001-X: R1-03 - R2-03"};
    QTest::newRow("xlsx") << "cables.xlsx" << sheetTexts << "Row 3: the cable has end A \"R1-02\" but no end B.";
    QTest::newRow("ods") << "cables.ods" << sheetTexts << "Row 3: the cable has end A \"R1-02\" but no end B.";
    // With End A blank in W004, the ": " before it goes and the " - " before End B stays, which
    // gives "W004 - R2-04".
    QTest::newRow("csv") << "quote-minimal-semicolon.csv"
        << QStringList{"W001: R1-01 - R2-01", "W002: R1,02 - R2;02", "W003: R1\t03 - R2|03", "W004 - R2-04", "W005: Straße - Škoda 東京"}
        << "Row 5: the cable has end B \"R2-04\" but no end A.";
}

// A real file's rows through a proposed mapping, a joined field and the checks, as a label
// type will use them: a blank end leaves out its join.
void TestScheduleRead::mappedAndChecked()
{
    QFETCH(QString, file);
    QFETCH(QStringList, texts);
    QFETCH(QString, warning);
    QString error;
    const auto schedule = readScheduleFile(at(file), {}, &error);
    QVERIFY2(schedule, qPrintable(error));
    const ScheduleSheet& sheet = *schedule->sheet();
    // With true the first row serves as headings, and firstDataRow then points past it.
    const Columns columns = columnsOf(sheet, true);
    const auto proposed = proposeMapping({{QStringLiteral("cable")}, {QStringLiteral("a"), QStringLiteral("End A")},
                                          {QStringLiteral("b"), QStringLiteral("End B")}},
                                         columns);
    // The proposals come back in the order of the fields asked for; the loop below relies on index
    // 1 being end A and index 2 being end B.
    QCOMPARE(proposed.size(), std::size_t(3));
    // A heading with a space stands in single quotes and joining text in double quotes; a single
    // word such as Cable needs none.
    const auto text = parseFieldSource(QStringLiteral("Cable+\": \"+'End A'+\" - \"+'End B'"), columns, &error);
    QVERIFY2(text, qPrintable(error));
    std::vector<CableEnds> ends;
    QStringList made;
    for (int r = columns.firstDataRow(); r < sheet.rowCount(); ++r) {
        const QStringList row = sheet.row(r);
        // The row index passed on counts from 0 and the warning from 1, so index 2 is reported as
        // row 3.
        ends.push_back({r, proposed[1].source.valueIn(row), proposed[2].source.valueIn(row)});
        made << text->valueIn(row);
    }
    QCOMPARE(made, texts);
    QCOMPARE(strings(checkCableEnds(ends)), QStringList{warning});
}

void TestScheduleRead::specialFiles()
{
    QString error;
    // Reading this device never reaches an end, so it has to be refused for what it is and not
    // after reading up to the size bound.
    QVERIFY(!readScheduleFile(QStringLiteral("/dev/zero"), {}, &error));
    QCOMPARE(error, QStringLiteral("\"zero\" is not a file."));
    QVERIFY(!readScheduleFile(FDir.path(), {}, &error));
    // The directory has a random name, so only the end of the sentence can be compared.
    QVERIFY(error.endsWith(u" is not a file."));
    QVERIFY(!readScheduleFile(at(QStringLiteral("missing.csv")), {}, &error));
    QCOMPARE(error, QStringLiteral("There is no file \"missing.csv\"."));
    // A pipe with no writer would block a reader for ever.
    const QString fifo = at(QStringLiteral("pipe.csv"));
    // The result must be 0; without the pipe, the next call would be refused for a missing file
    // instead.
    QCOMPARE(::mkfifo(qPrintable(fifo), 0600), 0);
    QVERIFY(!readScheduleFile(fifo, {}, &error));
    QCOMPARE(error, QStringLiteral("\"pipe.csv\" is not a file."));
}

// Starts the tests with a QCoreApplication, so they run without a display.
QTEST_GUILESS_MAIN(TestScheduleRead)
#include "test_schedule_read.moc"
