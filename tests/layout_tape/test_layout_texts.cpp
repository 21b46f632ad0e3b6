// The widget-free text helpers of the tape dialogs: fixed-point distances, pasted lines and the
// 3M drawer's label texts.
#include "DrawerTexts.h"
#include "FixedPoint4.h"
#include "PastedLines.h"

#include <QtTest>

using FixedPoint4::kScale;

// Pins down, row by row, the exact strings and numbers the text helpers return, so that a change
// in rounding, grouping or line splitting fails under a named row. Qt Test runs a slot once for
// each row its _data slot adds; columns are fetched by name, so name and type must agree between
// the two. Distances are qint64 counts of ten-thousandths, kScale of them to one whole. Locales
// are passed in explicitly, which keeps the results independent of the machine's settings. The
// slots share no state.
class TestLayoutTexts : public QObject {
    Q_OBJECT
private slots:
    void plainForm_data();
    void plainForm();
    void displayForm_data();
    void displayForm();
    void parse_data();
    void parse();
    void localeSeparators();
    void pastedLines_data();
    void pastedLines();
    void drawerTexts_data();
    void drawerTexts();
    void fiberCountChars();
};

void TestLayoutTexts::plainForm_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("plain");
    QTest::newRow("zero") << qint64(0) << "0";
    QTest::newRow("12.5") << qint64(125000) << "12.5";
    QTest::newRow("3.25") << qint64(32500) << "3.25";
    QTest::newRow("7") << qint64(70000) << "7";
    QTest::newRow("0.125") << qint64(1250) << "0.125";
    QTest::newRow("four decimals") << qint64(1) << "0.0001";
    // 10050 is 1 whole and 0050 ten-thousandths: trailing zeros go, but the leading ones hold the
    // place, or it would read 1.5.
    QTest::newRow("inner zeros kept") << qint64(10050) << "1.005";
    QTest::newRow("no grouping") << qint64(12345678) * kScale << "12345678";
    QTest::newRow("negative") << qint64(-25000) << "-2.5";
    // The whole part of -1 is 0, which carries no sign, so the minus has to be taken from the
    // value itself.
    QTest::newRow("negative fraction") << qint64(-1) << "-0.0001";
    QTest::newRow("int64 max") << std::numeric_limits<qint64>::max() << "922337203685477.5807";
    // This value has no positive counterpart in 64 bits, so the digits cannot be had by simply
    // negating it.
    QTest::newRow("int64 min") << std::numeric_limits<qint64>::min() << "-922337203685477.5808";
}

void TestLayoutTexts::plainForm()
{
    QFETCH(qint64, value);
    QFETCH(QString, plain);
    QCOMPARE(FixedPoint4::toPlain(value, QLocale::c()), plain);
}

void TestLayoutTexts::displayForm_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("display");
    QTest::newRow("zero") << qint64(0) << "0.000";
    QTest::newRow("12.5") << qint64(125000) << "12.500";
    QTest::newRow("grouped") << qint64(12345678) * kScale + 5000 << "12,345,678.500";
    QTest::newRow("thousand") << qint64(1000) * kScale << "1,000.000";
    QTest::newRow("hundreds") << qint64(999) * kScale << "999.000";
    // A half in the fourth decimal rounds away from zero: 0.1235 gives 0.124 here, and -1.2345
    // gives -1.235 below.
    QTest::newRow("fourth rounds up") << qint64(1235) << "0.124";
    QTest::newRow("fourth rounds down") << qint64(1234) << "0.123";
    // 9.9995 rounds to 1000 thousandths, which must carry into the whole part.
    QTest::newRow("carry into whole") << qint64(99995) << "10.000";
    QTest::newRow("negative") << qint64(-12345) << "-1.235";
    // -0.0004 rounds to zero, so the sign is settled after rounding; otherwise this would read
    // -0.000.
    QTest::newRow("tiny negative") << qint64(-4) << "0.000";
}

void TestLayoutTexts::displayForm()
{
    QFETCH(qint64, value);
    QFETCH(QString, display);
    QCOMPARE(FixedPoint4::toDisplay(value, QLocale::c()), display);
}

void TestLayoutTexts::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("value");
    // Empty text and a lone minus are accepted as 0, so a caller cannot tell them from a typed 0
    // by the result.
    QTest::newRow("empty is zero") << "" << true << qint64(0);
    QTest::newRow("lone minus") << "-" << true << qint64(0);
    QTest::newRow("whole") << "7" << true << qint64(70000);
    QTest::newRow("fraction") << "12.5" << true << qint64(125000);
    QTest::newRow("separator last") << "12." << true << qint64(120000);
    QTest::newRow("separator first") << ".5" << true << qint64(5000);
    QTest::newRow("four decimals") << "0.0001" << true << qint64(1);
    // Finer than one ten-thousandth is refused, not rounded. The 0 in refused rows is a filler
    // that parse() does not compare.
    QTest::newRow("five decimals") << "0.00001" << false << qint64(0);
    QTest::newRow("display form") << "12,345.500" << true << qint64(123455000);
    QTest::newRow("negative") << "-3.25" << true << qint64(-32500);
    QTest::newRow("letters") << "12a" << false << qint64(0);
    QTest::newRow("two separators") << "1.2.3" << false << qint64(0);
    QTest::newRow("group in fraction") << "1.2,3" << false << qint64(0);
    QTest::newRow("blank") << "1 2" << false << qint64(0);
    QTest::newRow("minus inside") << "1-2" << false << qint64(0);
    // The limit is 14 whole digits, tighter than the type: 100000000000000 times kScale is 10^18
    // and would still fit a qint64, yet the next row refuses it.
    QTest::newRow("largest whole") << "99999999999999" << true << qint64(99999999999999) * kScale;
    QTest::newRow("beyond") << "100000000000000" << false << qint64(0);
    QTest::newRow("far beyond") << QString(40, u'9') << false << qint64(0);
}

void TestLayoutTexts::parse()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(qint64, value);
    const auto parsed = FixedPoint4::parse(text, QLocale::c());
    QCOMPARE(parsed.has_value(), ok);
    // A refused text leaves the optional empty, and dereferencing that would be undefined.
    if (ok)
        QCOMPARE(*parsed, value);
}

void TestLayoutTexts::localeSeparators()
{
    // The system's separators: a German desktop reads and prints a comma.
    const QLocale de(QLocale::German, QLocale::Germany);
    QCOMPARE(FixedPoint4::toPlain(125000, de), QStringLiteral("12,5"));
    QCOMPARE(FixedPoint4::toDisplay(12345 * kScale, de), QStringLiteral("12.345,000"));
    QCOMPARE(FixedPoint4::parse(QStringLiteral("12,5"), de), std::optional<qint64>(125000));
    QCOMPARE(FixedPoint4::parse(QStringLiteral("12.345,5"), de), std::optional<qint64>(123455000));
    // The plain form keeps all four decimals, so it must read back unchanged; the display form
    // could not promise that, since 1 shows as 0.000.
    for (qint64 v : {qint64(0), qint64(1), qint64(125000), qint64(-32500), qint64(12345678901)}) {
        QCOMPARE(FixedPoint4::parse(FixedPoint4::toPlain(v, de), de), std::optional<qint64>(v));
        QCOMPARE(FixedPoint4::parse(FixedPoint4::toPlain(v, QLocale::c()), QLocale::c()), std::optional<qint64>(v));
    }
}

void TestLayoutTexts::pastedLines_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QStringList>("lines");
    // A trailing break ends the last line and does not open an empty fourth one.
    QTest::newRow("LF, trailing break") << "A\nB\nC\n" << QStringList{"A", "B", "C"};
    QTest::newRow("CR LF from a spreadsheet") << "A\r\nB\r\nC\r\n" << QStringList{"A", "B", "C"};
    QTest::newRow("CR only") << "A\rB" << QStringList{"A", "B"};
    QTest::newRow("no trailing break") << "A\nB" << QStringList{"A", "B"};
    QTest::newRow("empty line kept") << "A\n\nC\n" << QStringList{"A", "", "C"};
    QTest::newRow("empty cell kept") << "A\r\n\r\nC\r\n" << QStringList{"A", "", "C"};
    QTest::newRow("LF CR is two breaks") << "A\n\rB" << QStringList{"A", "", "B"};
    QTest::newRow("blanks kept") << "  A \n" << QStringList{"  A "};
    QTest::newRow("empty clipboard") << "" << QStringList{};
    // One break is one empty line, whereas the empty clipboard above gives no line at all.
    QTest::newRow("only a break") << "\r\n" << QStringList{""};
    QTest::newRow("one line") << "SHELF 1" << QStringList{"SHELF 1"};
    QTest::newRow("two columns") << "CBG\tKBTX\r\nPTB\tSKN\r\n" << QStringList{"CBG KBTX", "PTB SKN"};
    // Tabs part a row into cells; empty cells are skipped and the rest joined with one blank, so
    // A, empty, B, empty becomes "A B".
    QTest::newRow("empty cells dropped") << "A\t\tB\t\r\n\tC\r\n" << QStringList{"A B", "C"};
    // A row with nothing but empty cells still yields an empty line, so the lines after it keep
    // their positions.
    QTest::newRow("row of empty cells") << "A\r\n\t\r\nB" << QStringList{"A", "", "B"};
    // The cells " A " and " B" keep their own blanks and gain the joining one, hence three between
    // the letters.
    QTest::newRow("blanks inside cells kept") << " A \t B" << QStringList{" A   B"};
}

void TestLayoutTexts::pastedLines()
{
    QFETCH(QString, clipboard);
    QFETCH(QStringList, lines);
    QCOMPARE(PastedLines(clipboard), lines);
}

void TestLayoutTexts::drawerTexts_data()
{
    QTest::addColumn<QString>("stacA");
    QTest::addColumn<QString>("route");
    QTest::addColumn<int>("cableId");
    QTest::addColumn<int>("fibers");
    QTest::addColumn<QString>("cable");
    QTest::newRow("defaults") << "CBG" << "OFSO" << 1 << 24 << "CBG-KBTX OFSO 0001 (24)";
    QTest::newRow("OFSU 12 144") << "CBG" << "OFSU" << 12 << 144 << "CBG-KBTX OFSU 0012 (144)";
    QTest::newRow("five digits") << "CBG" << "OFSO" << 12345 << 24 << "CBG-KBTX OFSO 12345 (24)";
    QTest::newRow("zero id") << "CBG" << "OFSO" << 0 << 24 << "CBG-KBTX OFSO 0000 (24)";
    // The padding to four counts digits only; the minus comes on top of them.
    QTest::newRow("negative id") << "CBG" << "OFSO" << -5 << 24 << "CBG-KBTX OFSO -0005 (24)";
    // A place marker inside the record's text must come through as typed, which chained
    // QString::arg calls would not ensure.
    QTest::newRow("percent in text") << "%1" << "OFSO" << 1 << 24 << "%1-KBTX OFSO 0001 (24)";
}

void TestLayoutTexts::drawerTexts()
{
    QFETCH(QString, stacA);
    QFETCH(QString, route);
    QFETCH(int, cableId);
    QFETCH(int, fibers);
    QFETCH(QString, cable);
    TRec_3MDrawer rec;
    rec.StacA = stacA;
    rec.StacB = QStringLiteral("KBTX");
    rec.Route = route;
    rec.CableID = cableId;
    rec.Fibers = fibers;
    QCOMPARE(DrawerTexts::cableLabel(rec), cable);

    rec.RemStac = QStringLiteral("PTB");
    // The first and last fibre come from the record's defaults, whatever Fibers the row has set.
    // The last is start + count - 1, so a start of 13 below gives 13 + 12 - 1 = 24.
    QCOMPARE(DrawerTexts::endPointLabel(rec), QStringLiteral("PTB FIB 1-12 (0 KM)"));
    rec.RemStartFib = 13;
    rec.Distance = 32500;
    QCOMPARE(DrawerTexts::endPointLabel(rec), QStringLiteral("PTB FIB 13-24 (3.25 KM)"));
    // The last fibre is summed in 64 bits.
    rec.RemStartFib = std::numeric_limits<std::int32_t>::max();
    // 2147483647 + 2 - 1 is one past the largest 32-bit integer.
    rec.RemFibers = 2;
    QCOMPARE(DrawerTexts::endPointLabel(rec), QStringLiteral("PTB FIB 2147483647-2147483648 (3.25 KM)"));
    QCOMPARE(DrawerTexts::drawerLabel(rec), QStringLiteral("D2"));
}

void TestLayoutTexts::fiberCountChars()
{
    for (char c = '0'; c <= '9'; ++c)
        QVERIFY(DrawerTexts::isFiberCountChar(QLatin1Char(c)));
    // Backspace and tab pass as control characters, while carriage return and escape below do not.
    QVERIFY(DrawerTexts::isFiberCountChar(QChar(8)));
    QVERIFY(DrawerTexts::isFiberCountChar(QChar(9)));
    for (QChar c : QStringLiteral("aZ -+.,\r\x1b"))
        QVERIFY(!DrawerTexts::isFiberCountChar(c));
    // An Arabic-Indic three: QChar::isDigit would accept it, so the check has to be for ASCII
    // digits.
    QVERIFY(!DrawerTexts::isFiberCountChar(QChar(0x0663)));
}

QTEST_GUILESS_MAIN(TestLayoutTexts)
#include "test_layout_texts.moc"
