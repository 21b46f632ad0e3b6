// The Martis subscriber ties dialog, driven as a user drives it.
#include "BlockDialogTest.h"
#include "BlockLimits.h"
#include "uBlocks_MartisSubs.h"

namespace {

// The expected text of one strip: its cells as given, then the ten positions it covers, so a
// `first` of 21 ends in 21-30. Node and MDF position are fixed, in the upper case the dialog makes
// of the typed text.
QString strip(const QString& cells, int first)
{
    return QString("TIE|HZL+001|2A4S6|TIE ; %1 ; %2-%3").arg(cells).arg(first).arg(first + 9);
}

} // namespace

// Rows from the _data slots are run through the shared helpers, which build a new dialog and host
// for each; FHost is for form() and for the two Execute runs of executeRoundTrip().
class TestMartisSubs : public QObject {
    Q_OBJECT
private slots:
    void form();
    void checks_data();
    void checks();
    void sheets_data();
    void sheets();
    void numbersUpToTheTop_data();
    void numbersUpToTheTop();
    void executeRoundTrip();
    void screenshots();

private:
    TReport FHost;
};

void TestMartisSubs::form()
{
    TBlocks_MartisSubs d(FHost);
    QCOMPARE(d.windowTitle(), QString("Martis Subs Ties Labels"));
    checkAccessibleNames(d);
    // In a label a single "&" marks the shortcut letter, so a visible one is written twice. Screen
    // readers get the plain text, with one "&", which the next check covers.
    QCOMPARE(control<QLabel>(&d, "lbl_TpPos")->text(), QString("T&&P Position"));
    QCOMPARE(control<QWidget>(&d, "spin_TpPos")->accessibleName(), QString("T&P Position"));
    QCOMPARE(control<QLineEdit>(&d, "edt_Node")->placeholderText(), QString("HZL+001 (HIT 7025)"));
    QCOMPARE(control<QLineEdit>(&d, "edt_MdfPos")->placeholderText(), QString("2A4S6"));
    // The wording of these hints is left open; they just have to be there. The control's name is
    // the failure message, so a missing hint can be found.
    for (const char* name : {"edt_Node", "edt_MdfPos", "spin_TpPos", "spin_StartTie", "spin_NumTies", "cb_BlockType"})
        QVERIFY2(!control<QWidget>(&d, name)->toolTip().isEmpty(), name);
    d.LoadControls();
    QCOMPARE(control<QSpinBox>(&d, "spin_NumTies")->value(), 50);
}

// Input the dialog must refuse, with the message shown and the control that gets the cursor. In
// the two rows with an empty text everything else is valid, so one check is at work.
void TestMartisSubs::checks_data()
{
    QTest::addColumn<QString>("node");
    QTest::addColumn<QString>("mdf");
    QTest::addColumn<QString>("ties");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("no node") << "" << "2A4S6" << "50" << "Node needs a value" << "edt_Node";
    QTest::newRow("no MDF position") << "HZL+001" << "" << "50" << "MDF position needs a value" << "edt_MdfPos";
    QTest::newRow("too many ties") << "HZL+001" << "2A4S6" << "2147483647"
                                   << "Number of ties cannot be more than 100000" << "spin_NumTies";
    // The MDF position repeats in every strip's title: sheets of gigabytes.
    TRec_MartisSubs rec;
    // A valid node and the largest count allowed, so that the long MDF position is the one thing
    // left to refuse.
    rec.Node = QStringLiteral("HZL+001");
    rec.MdfPos = QString(32767, u'W');
    rec.NumTies = 100000;
    // The size in the message is computed, so the text comes from the check. Should the check
    // pass, the default object's text fails the test on the next line, and no empty optional is
    // read.
    const QString message = CheckMartisSubsLimits(rec).value_or(LabelLimits::TTextOverLimits<TRec_MartisSubs>{}).message;
    QVERIFY2(message.startsWith("MDF position would make sheets of about "), qPrintable(message));
    QTest::newRow("a full MDF position, too large to save") << rec.Node << rec.MdfPos << "100000" << message
                                                            << "edt_MdfPos";
}

void TestMartisSubs::checks()
{
    checkRefusedRow<TBlocks_MartisSubs>(
        {{"edt_Node", column("node")}, {"edt_MdfPos", column("mdf")}, {"spin_NumTies", column("ties")}});
}

// T&P position and tie number are counted separately: the first gives the range at the end of a
// strip, the second the numbers in its cells.
void TestMartisSubs::sheets_data()
{
    QTest::addColumn<QString>("blockType");
    QTest::addColumn<QString>("tpPos");
    QTest::addColumn<QString>("startTie");
    QTest::addColumn<QString>("ties");
    QTest::addColumn<QStringList>("sheets");
    // 50 ties make five full strips. Both counts start at 1, so the numbers in the cells match the
    // positions.
    const QStringList defaults{"== page 1", "# T&P Subs Ties",
        strip("1 2 3 4 5 6 7 8 9 10", 1), strip("11 12 13 14 15 16 17 18 19 20", 11),
        strip("21 22 23 24 25 26 27 28 29 30", 21), strip("31 32 33 34 35 36 37 38 39 40", 31),
        strip("41 42 43 44 45 46 47 48 49 50", 41)};
    QTest::newRow("defaults, Krone") << "Krone" << "1" << "1" << "50" << defaults;
    QTest::newRow("defaults, Quante") << "Quante" << "1" << "1" << "50" << defaults;
    // Twelve ties from 101 fill one strip at positions 21-30 and two cells of the next at 31-40;
    // its other eight cells are blank.
    QTest::newRow("21, tie 101, 12 ties") << "Krone" << "21" << "101" << "12" << QStringList{"== page 1",
        "# T&P Subs Ties", strip("101 102 103 104 105 106 107 108 109 110", 21), strip("111 112 _ _ _ _ _ _ _ _", 31)};
    QTest::newRow("no ties") << "Krone" << "1" << "1" << "0"
        << QStringList{"== page 1", "# T&P Subs Ties", strip("_ _ _ _ _ _ _ _ _ _", 1)};
    // A count far below zero acts like no ties: one blank strip, whose positions still start where
    // the row says, 7-16.
    QTest::newRow("negative ties") << "Krone" << "7" << "1" << "-2000000000"
        << QStringList{"== page 1", "# T&P Subs Ties", strip("_ _ _ _ _ _ _ _ _ _", 7)};
}

// Node and MDF position are typed in lower case while strip() expects upper case, so these rows
// also cover the conversion.
void TestMartisSubs::sheets()
{
    checkSheetsRow<TBlocks_MartisSubs>({{"edt_Node", "hzl+001"}, {"edt_MdfPos", "2a4s6"},
        {"spin_TpPos", column("tpPos")}, {"spin_StartTie", column("startTie")}, {"spin_NumTies", column("ties")},
        {"cb_BlockType", column("blockType")}});
}

// Starting numbers close to 2147483647. An empty message marks input that must be taken.
void TestMartisSubs::numbersUpToTheTop_data()
{
    QTest::addColumn<QString>("ties");
    QTest::addColumn<QString>("tpPos");
    QTest::addColumn<QString>("startTie");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    const QString past = QStringLiteral(", so that no number passes 2147483647");
    // 50 ties: five strips, fifty positions.
    QTest::newRow("both end on the top") << "50" << "2147483598" << "2147483598" << "" << "";
    // Five strips cover 50 positions: 2147483598 + 49 is exactly 2147483647, so a start of
    // 2147483599 ends one past it.
    QTest::newRow("positions past the top") << "50" << "2147483599" << "1"
                                            << "T&P Position can be at most 2147483598" + past << "spin_TpPos";
    // The tie numbers have the same limit here because 50 ties fill their strips completely; the
    // cursor goes to the start tie instead.
    QTest::newRow("ties past the top") << "50" << "1" << "2147483647"
                                       << "Start Tie No can be at most 2147483598" + past << "spin_StartTie";
    // One tie still takes a whole strip, so the position may be at most 2147483638, which ends on
    // the top with its nine further positions. The tie number can be the top itself, as the blank
    // cells after it are not numbered.
    QTest::newRow("one tie at the top") << "1" << "2147483638" << "2147483647" << "" << "";
}

void TestMartisSubs::numbersUpToTheTop()
{
    checkRefusedOrTakenRow<TBlocks_MartisSubs>({{"edt_Node", "hzl+001"}, {"edt_MdfPos", "2a4s6"},
        {"spin_TpPos", column("tpPos")}, {"spin_StartTie", column("startTie")}, {"spin_NumTies", column("ties")}});
}

// Accepts a changed record, then opens the dialog on it again and cancels. The second run shows
// that what was stored is also what gets loaded.
void TestMartisSubs::executeRoundTrip()
{
    MessageRecorder messages;
    PreviewRecorder preview(FHost);
    TRec_MartisSubs rec;
    int result = -1;
    whileModal([&] { result = TBlocks_MartisSubs::Execute(FHost, rec); }, [&](QDialog* d) {
        typeInto(d, "edt_Node", "skn+002");
        typeInto(d, "edt_MdfPos", "4c1s2");
        typeInto(d, "spin_TpPos", "31");
        typeInto(d, "spin_StartTie", "201");
        typeInto(d, "spin_NumTies", "15");
        chooseItem(d, "cb_BlockType", "Quante");
        click(d, "btn_Ok");
    });
    QCOMPARE(result, int(QDialog::Accepted));
    // The values typed above, with both texts in upper case; the final 1 is Quante, the second
    // block type.
    const TRec_MartisSubs want{"SKN+002", "4C1S2", 31, 201, 15, 1};
    QCOMPARE(rec, want);
    QCOMPARE(preview.pageCount(), 1);

    whileModal([&] { result = TBlocks_MartisSubs::Execute(FHost, rec); }, [&](QDialog* d) {
        QCOMPARE(control<QLineEdit>(d, "edt_Node")->text(), QString("SKN+002"));
        QCOMPARE(control<QLineEdit>(d, "edt_MdfPos")->text(), QString("4C1S2"));
        QCOMPARE(control<QSpinBox>(d, "spin_TpPos")->value(), 31);
        QCOMPARE(control<QSpinBox>(d, "spin_StartTie")->value(), 201);
        QCOMPARE(control<QSpinBox>(d, "spin_NumTies")->value(), 15);
        QCOMPARE(control<QComboBox>(d, "cb_BlockType")->currentText(), QString("Quante"));
        // Empties a field that OK would refuse. Cancel has to close the dialog all the same and
        // keep the stored node.
        typeInto(d, "edt_Node", "");
        click(d, "btn_Cancel");
    });
    QCOMPARE(result, int(QDialog::Rejected));
    QCOMPARE(rec, want);
    // The one preview is from the accepted run; the cancelled one adds none.
    QCOMPARE(preview.shows(), 1);
}

void TestMartisSubs::screenshots()
{
    TRec_MartisSubs rec;
    rec.Node = "HZL+001 (HIT 7025)";
    // The node is filled in, and the other fields show the default record.
    checkScreenshot<TBlocks_MartisSubs>(rec, "Blocks_MartisSubs");
}

QTEST_MAIN(TestMartisSubs)
#include "test_martissubs.moc"
