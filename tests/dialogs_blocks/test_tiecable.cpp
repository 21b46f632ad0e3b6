// The tie cable dialog, driven as a user drives it.
#include "BlockDialogTest.h"
#include "BlockLimits.h"
#include "uE1s_TieCable.h"

namespace {

// The expected text of one strip. Its title names the rack at the far end of the cable, so strips
// for side A are built with rack B and those for side B with rack A. The positions run over ten
// from `first`.
QString strip(const QString& farRack, const QString& cells, int first)
{
    return QString("TIE|TC-01|%1|TIE ; %2 ; %3-%4").arg(farRack, cells).arg(first).arg(first + 9);
}

// Entries for the three required texts and the number of ties, shared by several tests, which
// append their own fields. The texts are in lower case on purpose: the expected strips and records
// have them in upper case.
Entries filledIn(const QString& ties)
{
    return {{"edt_RackA", "2a4s6v1"}, {"edt_CableName", "tc-01"}, {"edt_RackB", "3b1s2v4"}, {"spin_NumTies", ties}};
}

} // namespace

// The table-driven tests work on a dialog and host made for each row, while FHost serves form()
// and the tests that run Execute. Both Execute tests accept a record first and then cancel a
// second run over it, so the order of the two runs matters.
class TestTieCable : public QObject {
    Q_OBJECT
private slots:
    void form();
    void checks_data();
    void checks();
    void sheets_data();
    void sheets();
    void numbersUpToTheTop_data();
    void numbersUpToTheTop();
    void firstTieBackAtOne();
    void enterAcceptsEscapeCancels();
    void screenshots();

private:
    TReport FHost;
};

// Checks the dialog as constructed, without LoadControls, so what is seen here does not come from
// loading a record.
void TestTieCable::form()
{
    TE1s_TieCable d(FHost);
    // Its own caption, not the E1 dialog's.
    QCOMPARE(d.windowTitle(), QString("Tie Cable Labels"));
    checkAccessibleNames(d);
    QCOMPARE(control<QLineEdit>(&d, "edt_RackA")->placeholderText(), QString("2A4S6V1"));
    QCOMPARE(control<QLineEdit>(&d, "edt_CableName")->placeholderText(), QString("TC-01"));
    QCOMPARE(control<QWidget>(&d, "edt_RackB")->toolTip(), QString("All but the position"));
    QCOMPARE(control<QWidget>(&d, "spin_NumTies")->toolTip(), QString("The total number of ports/ties."));
    // The two number fields are easily mixed up, so the hint for the first tie must not repeat the
    // one for the number of ties.
    QVERIFY(control<QWidget>(&d, "spin_FirstTie")->toolTip() != control<QWidget>(&d, "spin_NumTies")->toolTip());
    QCOMPARE(control<QComboBox>(&d, "cb_BlockType")->count(), 2);
    // As the default button, OK is pressed by Return from another field; enterAcceptsEscapeCancels
    // depends on this.
    QVERIFY(control<QPushButton>(&d, "btn_Ok")->isDefault());
    QCOMPARE(control<QSpinBox>(&d, "spin_FirstTie")->value(), 1);
}

// Input to be refused. The rows with several empty fields fix the order of the checks: rack A,
// rack B, then the cable name.
void TestTieCable::checks_data()
{
    QTest::addColumn<QString>("rackA");
    QTest::addColumn<QString>("rackB");
    QTest::addColumn<QString>("cable");
    QTest::addColumn<QString>("ties");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("no rack A") << "" << "B" << "C" << "1" << "Rack A needs a value" << "edt_RackA";
    QTest::newRow("nothing") << "" << "" << "" << "0" << "Rack A needs a value" << "edt_RackA";
    QTest::newRow("no rack B") << "A" << "" << "" << "1" << "Rack B needs a value" << "edt_RackB";
    QTest::newRow("no cable") << "A" << "B" << "" << "1" << "Cable name needs a value" << "edt_CableName";
    // Zero is refused, but a negative count is not: the "negative ties" row of sheets_data gets
    // blank strips for -3.
    QTest::newRow("no ties") << "A" << "B" << "C" << "0" << "Number of ties cannot be 0" << "spin_NumTies";
    // The first count above the bound; 100000 itself is used below as a count that passes.
    QTest::newRow("too many ties") << "A" << "B" << "C" << "100001" << "Number of ties cannot be more than 100000"
                                   << "spin_NumTies";
    // Rack A stands in the title of every strip of side B: sheets of gigabytes.
    TRec_TieCable rec;
    // Everything but rack A is short and valid, and the count is the largest allowed, so the
    // refusal can come only from the size of the sheets.
    rec.RackA = QString(32767, u'W');
    rec.RackB = QStringLiteral("B");
    rec.CableName = QStringLiteral("C");
    rec.NumTies = 100000;
    // The computed size makes the message impractical to write out, so it is taken from the check.
    // If that returns nothing, the default object's text fails the following test in place of a
    // read from an empty optional.
    const QString message = CheckTieCableLimits(rec, 1).value_or(LabelLimits::TTextOverLimits<TRec_TieCable>{}).message;
    QVERIFY2(message.startsWith("Rack A would make sheets of about "), qPrintable(message));
    QTest::newRow("a full rack A, too large to save") << rec.RackA << "B" << "C" << "100000" << message << "edt_RackA";
}

void TestTieCable::checks()
{
    checkRefusedRow<TE1s_TieCable>({{"edt_RackA", column("rackA")}, {"edt_RackB", column("rackB")},
                                    {"edt_CableName", column("cable")}, {"spin_NumTies", column("ties")}});
}

// Rows of accepted input with the sheets for both ends of the cable, side A before side B.
void TestTieCable::sheets_data()
{
    QTest::addColumn<QString>("blockType");
    QTest::addColumn<QString>("ties");
    QTest::addColumn<QString>("firstTie");
    QTest::addColumn<QStringList>("sheets");
    // Each side has the same tie numbers but the other side's rack in the title. The positions
    // start at 1 for side A and 101 for side B, as sheets() enters them. 25 ties take three
    // strips, the last with five blanks.
    const QStringList full{"== page 1", "# Side A Labels",
        strip("3B1S2V4", "1 2 3 4 5 6 7 8 9 10", 1), strip("3B1S2V4", "11 12 13 14 15 16 17 18 19 20", 11),
        strip("3B1S2V4", "21 22 23 24 25 _ _ _ _ _", 21), "# Side B Labels",
        strip("2A4S6V1", "1 2 3 4 5 6 7 8 9 10", 101), strip("2A4S6V1", "11 12 13 14 15 16 17 18 19 20", 111),
        strip("2A4S6V1", "21 22 23 24 25 _ _ _ _ _", 121)};
    QTest::newRow("25 ties, Krone") << "Krone" << "25" << "1" << full;
    QTest::newRow("25 ties, Quante") << "Quante" << "25" << "1" << full;
    // The first tie moves the numbers in the cells and not the positions: three ties from 5 print
    // 5, 6 and 7 at 1-10 and again at 101-110.
    QTest::newRow("first tie 5, 3 ties") << "Krone" << "3" << "5" << QStringList{"== page 1", "# Side A Labels",
        strip("3B1S2V4", "5 6 7 _ _ _ _ _ _ _", 1), "# Side B Labels", strip("2A4S6V1", "5 6 7 _ _ _ _ _ _ _", 101)};
    // A count below zero still gives one strip a side, with blank cells and numbered positions.
    QTest::newRow("negative ties") << "Krone" << "-3" << "1" << QStringList{"== page 1", "# Side A Labels",
        strip("3B1S2V4", "_ _ _ _ _ _ _ _ _ _", 1), "# Side B Labels", strip("2A4S6V1", "_ _ _ _ _ _ _ _ _ _", 101)};
}

void TestTieCable::sheets()
{
    // Read once, as it is both entered in the dialog and compared with the stored record in the
    // function below.
    const QString blockType = column("blockType");
    checkSheetsRow<TE1s_TieCable>(filledIn(column("ties")) + Entries{{"spin_FirstTie", column("firstTie")},
                                      {"spin_PosA", "1"}, {"spin_PosB", "101"}, {"cb_BlockType", blockType}},
                                  [&](const TE1s_TieCable& d) {
                                      QCOMPARE(d.Rec.CableName, QString("TC-01"));
                                      // The record keeps the place in the list: 0 for Krone, 1 for
                                      // Quante.
                                      QCOMPARE(d.Rec.BlockType, blockType == "Krone" ? 0 : 1);
                                  });
}

// Three starting numbers can run past 2147483647 here: the position on either side and the first
// tie. Each has a row that names it and puts the cursor there.
void TestTieCable::numbersUpToTheTop_data()
{
    QTest::addColumn<QString>("ties");
    QTest::addColumn<QString>("posA");
    QTest::addColumn<QString>("posB");
    QTest::addColumn<QString>("firstTie");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    const QString past = QStringLiteral(", so that no number passes 2147483647");
    // 25 ties take three strips: thirty positions.
    QTest::newRow("positions end on the top") << "25" << "2147483618" << "2147483618" << "2147483623" << "" << "";
    // Three strips cover 30 positions, so 2147483618 + 29 ends on the top and 2147483619 ends one
    // past it. Blank cells count, as their positions are printed too.
    QTest::newRow("side A past the top") << "25" << "2147483619" << "1" << "1"
                                         << "Position Side A can be at most 2147483618" + past << "spin_PosA";
    QTest::newRow("side B past the top") << "25" << "1" << "2147483647" << "1"
                                         << "Position Side B can be at most 2147483618" + past << "spin_PosB";
    // Tie numbers are limited by the ties and not by the cells: the last of 25 is the first plus
    // 24, which allows 2147483623, five more than the positions do.
    QTest::newRow("ties past the top") << "25" << "1" << "1" << "2147483624"
                                       << "First Tie can be at most 2147483623" + past << "spin_FirstTie";
    // The widest run the dialog takes: 100000 ties end 99999 after the first, and 2147383648 +
    // 99999 is 2147483647.
    QTest::newRow("largest counts") << "100000" << "1" << "1" << "2147483647"
                                    << "First Tie can be at most 2147383648" + past << "spin_FirstTie";
    // Without ties no tie number is printed, so a first tie on the top is taken. The one blank
    // strip still needs ten positions, and 2147483638 + 9 just fits.
    QTest::newRow("no ties, no count") << "-3" << "2147483638" << "1" << "2147483647" << "" << "";
}

// Numbers that would run past 2147483647 on the strips are refused at the field they start
// from; up to it they print.
void TestTieCable::numbersUpToTheTop()
{
    checkRefusedOrTakenRow<TE1s_TieCable>(filledIn(column("ties")) + Entries{{"spin_PosA", column("posA")},
                                          {"spin_PosB", column("posB")}, {"spin_FirstTie", column("firstTie")}});
}

// The first tie counts for the accepted run but is not carried over to the next, while the other
// fields are. The printed strip shows that 40 was used, the second run that the field is back at
// 1.
void TestTieCable::firstTieBackAtOne()
{
    MessageRecorder messages;
    PreviewRecorder preview(FHost);
    TRec_TieCable rec;
    int result = -1;
    whileModal([&] { result = TE1s_TieCable::Execute(FHost, rec); }, [&](QDialog* d) {
        enterAll(d, filledIn("12"));
        typeInto(d, "spin_FirstTie", "40");
        typeInto(d, "spin_PosA", "21");
        // Positions may be negative: the first strip of side B then covers -9 to 0.
        typeInto(d, "spin_PosB", "-9");
        chooseItem(d, "cb_BlockType", "Quante");
        click(d, "btn_Ok");
    });
    QCOMPARE(result, int(QDialog::Accepted));
    // The accepted values as the record keeps them: position 21, 12 ties, block type 1 for Quante
    // and position -9. The 40 typed as first tie is not among them.
    const TRec_TieCable want{"2A4S6V1", 21, "TC-01", 12, 1, -9, "3B1S2V4"};
    QCOMPARE(rec, want);
    // Looks for the side B strip, which has rack A in its title. Twelve ties from 40 need a second
    // strip, and this is the first, with 40 to 49.
    QVERIFY(shownSheets(preview).contains(strip("2A4S6V1", "40 41 42 43 44 45 46 47 48 49", -9)));

    // Opened again: everything as accepted, except the first tie.
    whileModal([&] { result = TE1s_TieCable::Execute(FHost, rec); }, [&](QDialog* d) {
        QCOMPARE(control<QSpinBox>(d, "spin_FirstTie")->value(), 1);
        QCOMPARE(control<QLineEdit>(d, "edt_RackA")->text(), QString("2A4S6V1"));
        QCOMPARE(control<QLineEdit>(d, "edt_RackB")->text(), QString("3B1S2V4"));
        QCOMPARE(control<QLineEdit>(d, "edt_CableName")->text(), QString("TC-01"));
        QCOMPARE(control<QSpinBox>(d, "spin_NumTies")->value(), 12);
        QCOMPARE(control<QSpinBox>(d, "spin_PosA")->value(), 21);
        QCOMPARE(control<QSpinBox>(d, "spin_PosB")->value(), -9);
        QCOMPARE(control<QComboBox>(d, "cb_BlockType")->currentText(), QString("Quante"));
        // A change that must be dropped: after Cancel the record is compared with the same `want`
        // as before.
        typeInto(d, "edt_CableName", "TC-99");
        click(d, "btn_Cancel");
    });
    QCOMPARE(result, int(QDialog::Rejected));
    QCOMPARE(rec, want);
    // Counts the accepted run alone, as cancelling shows no preview.
    QCOMPARE(preview.shows(), 1);
}

// Works the dialog by keyboard alone, with the keys sent to a field and not to the dialog, as when
// the user is still typing there.
void TestTieCable::enterAcceptsEscapeCancels()
{
    MessageRecorder messages;
    PreviewRecorder preview(FHost);
    TRec_TieCable rec;
    int result = -1;
    whileModal([&] { result = TE1s_TieCable::Execute(FHost, rec); }, [&](QDialog* d) {
        enterAll(d, filledIn("2"));
        // Return in a spin edit has to get through to OK. The count of 2 and the filled texts pass
        // the checks, so the dialog closes and shows its preview.
        QTest::keyClick(control<QWidget>(d, "spin_NumTies"), Qt::Key_Return);
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(preview.shows(), 1);
    whileModal([&] { result = TE1s_TieCable::Execute(FHost, rec); }, [&](QDialog* d) {
        typeInto(d, "edt_RackA", "X");
        QTest::keyClick(control<QWidget>(d, "edt_RackA"), Qt::Key_Escape);
    });
    QCOMPARE(result, int(QDialog::Rejected));
    // Still the rack of the first run, in upper case; the "X" typed before Escape is gone.
    QCOMPARE(rec.RackA, QString("2A4S6V1"));
}

void TestTieCable::screenshots()
{
    TRec_TieCable rec;
    rec.RackA = "2A4S6V1";
    rec.CableName = "TC-01";
    // Rack A and the cable name are filled in, and the remaining fields come from the default
    // record.
    checkScreenshot<TE1s_TieCable>(rec, "E1s_TieCable");
}

// Provides main(), which runs the slots in the order they are declared, with each _data slot
// called ahead of its test.
QTEST_MAIN(TestTieCable)
#include "test_tiecable.moc"
