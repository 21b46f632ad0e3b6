// The E1 T&P dialog, driven as a user drives it.
#include "BlockDialogTest.h"
#include "BlockLimits.h"
#include "uE1s_General.h"

namespace {

// Builds the expected text of consecutive strips, one for each row of cells. A strip covers ten
// positions, so `first` moves on by ten after it: 21 gives a strip ending in 21-30, and the next
// ends in 31-40. The rows share their kind and third title.
QStringList strips(const QString& kind, const QString& title3, const QList<QStringList>& cells, int first)
{
    QStringList out;
    for (const QStringList& c : cells) {
        // The three texts go in with one call, which fills %1 to %3 in a single pass; the two
        // numbers then take the places left over, %4 and %5.
        out << QString("%1|HZL+001|2A4S6|%2 ; %3 ; %4-%5").arg(kind, title3, c.join(' ')).arg(first).arg(first + 9);
        first += 10;
    }
    return out;
}

// The strips for 32 ports, 16 a card, with cards and ports counted from 1. Card 1 runs out at the
// sixth cell of the second strip, where 2/1 follows 1/16. Ports 31 and 32 open the fourth strip,
// and its other eight cells are blanks, written "_".
const QList<QStringList> kDefaultCells{
    {"1/1", "1/2", "1/3", "1/4", "1/5", "1/6", "1/7", "1/8", "1/9", "1/10"},
    {"1/11", "1/12", "1/13", "1/14", "1/15", "1/16", "2/1", "2/2", "2/3", "2/4"},
    {"2/5", "2/6", "2/7", "2/8", "2/9", "2/10", "2/11", "2/12", "2/13", "2/14"},
    {"2/15", "2/16", "_", "_", "_", "_", "_", "_", "_", "_"},
};

} // namespace

// The refusal, sheet and number tests are table driven: a _data slot adds the rows, and the slot
// of the same name runs once per row on a dialog, host and recorders of its own, made by
// OkPressed. FHost serves the tests that build the dialog directly or go through Execute.
class TestE1sGeneral : public QObject {
    Q_OBJECT
private slots:
    void form();
    void checks_data();
    void checks();
    void sheets_data();
    void sheets();
    void numbersUpToTheTop_data();
    void numbersUpToTheTop();
    void executeKeepsAcceptedValues();
    void cancelKeepsRecord();
    void screenshots();

private:
    TReport FHost;
};

// Looks at the captions, hints and lists of a freshly built dialog first, then calls LoadControls
// and looks at the values a default record puts into the controls.
void TestE1sGeneral::form()
{
    TE1s_General d(FHost);
    QCOMPARE(d.windowTitle(), QString("E1's General"));
    checkAccessibleNames(d);
    QCOMPARE(control<QLineEdit>(&d, "edt_SysName")->placeholderText(), QString("HZL+001 (HIT 7025)"));
    QCOMPARE(control<QLineEdit>(&d, "edt_SysPos")->placeholderText(), QString("2A4S6"));
    QCOMPARE(control<QWidget>(&d, "edt_SysName")->toolTip(),
             QString("System Name e.g. HZL+0001 (HIT 7025)\nAdding the system type is very helpful."));
    QCOMPARE(control<QWidget>(&d, "cb_BlockType")->toolTip(),
             QString("The type of block.\n(NC) Norther Cape wire RXI and TXO on the same block."));
    QVERIFY(control<QWidget>(&d, "spin_FirstTxoPos")->toolTip().contains("(NC)"));
    auto* types = control<QComboBox>(&d, "cb_BlockType");
    QStringList items;
    for (int i = 0; i < types->count(); ++i)
        items << types->itemText(i);
    // The order counts as well as the names: the record stores the block type as a number, and
    // executeKeepsAcceptedValues expects 3 to show "Quante (NC)", the fourth item.
    QCOMPARE(items, (QStringList{"Krone", "Krone (NC)", "Quante", "Quante (NC)"}));
    QVERIFY(!types->isEditable());
    auto* spin = control<QSpinBox>(&d, "spin_TotalPorts");
    // The spin edit takes the whole int range, so a number that is too large or negative stays as
    // typed and reaches the dialog's own checks. With a narrower range the box would not hold such
    // a number, and the message rows below could not be driven.
    QCOMPARE(spin->minimum(), std::numeric_limits<int>::min());
    QCOMPARE(spin->maximum(), std::numeric_limits<int>::max());

    d.LoadControls();
    QCOMPARE(control<QSpinBox>(&d, "spin_PortsPerCard")->value(), 16);
    QCOMPARE(control<QComboBox>(&d, "cb_PortsCountFrom")->currentText(), QString("1"));
    QCOMPARE(types->currentText(), QString("Krone"));
    // Letters typed into the edits come out in upper case.
    QVERIFY(showActive(d));
    typeInto(&d, "edt_SysName", "hzl+001 (hit 7025)");
    QCOMPARE(control<QLineEdit>(&d, "edt_SysName")->text(), QString("HZL+001 (HIT 7025)"));
}

// Rows of input the dialog must refuse. "message" and "focus" are read by checkRefusedRow, so
// these two column names have to stay as they are; the other three are read in checks().
void TestE1sGeneral::checks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("pos");
    QTest::addColumn<QString>("ports");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("no name") << "" << "2A4S6" << "32" << "System Name needs a value" << "edt_SysName";
    // With both texts empty the user hears about the name, not the position: one message is shown,
    // for the first field that fails.
    QTest::newRow("nothing") << "" << "" << "32" << "System Name needs a value" << "edt_SysName";
    QTest::newRow("no position") << "HZL+001" << "" << "32" << "System Position needs a value" << "edt_SysPos";
    // 100001 is the smallest count above the bound. The bound itself, 100000, passes this check,
    // which the two rows with full texts rely on.
    QTest::newRow("ports above the bound") << "HZL+001" << "2A4S6" << "100001"
        << "Number of Ports cannot be more than 100000" << "spin_TotalPorts";
    QTest::newRow("two thousand million ports") << "HZL+001" << "2A4S6" << "2000000000"
        << "Number of Ports cannot be more than 100000" << "spin_TotalPorts";
    // Texts as long as an edit takes repeat in every strip's title: sheets of gigabytes.
    const QString full(32767, u'W');
    // One row has a full name beside a short position, the other the reverse, so that the message
    // has to pick out the field that is too long.
    for (const bool name : {true, false}) {
        TRec_E1sGeneral rec;
        rec.SysName = name ? full : QStringLiteral("HZL+001");
        rec.SysPos = name ? QStringLiteral("2A4S6") : full;
        // The largest count that is still allowed, so the refusal comes from the size of the texts
        // and not from the number of ports.
        rec.TotalPorts = 100000;
        // The message holds a computed size, so it is taken from the check itself instead of being
        // written out here. If the check finds nothing wrong, value_or supplies a default object,
        // and the test below fails with a readable text instead of reading an empty optional.
        const QString message = CheckE1Limits(rec).value_or(LabelLimits::TTextOverLimits<TRec_E1sGeneral>{}).message;
        // Makes sure the message blames the field that was filled before the row uses it as the
        // expected text; otherwise the dialog would be compared with whatever the check returned.
        QVERIFY2(message.startsWith(name ? "System Name would make sheets of about " : "System Position would make "),
                 qPrintable(message));
        QTest::newRow(name ? "a full name, too large to save" : "a full position, too large to save")
            << rec.SysName << rec.SysPos << "100000" << message << (name ? "edt_SysName" : "edt_SysPos");
    }
}

// The fields not entered here keep the values of the default record, so a refusal can be traced to
// the three that are.
void TestE1sGeneral::checks()
{
    checkRefusedRow<TE1s_General>(
        {{"edt_SysName", column("name")}, {"edt_SysPos", column("pos")}, {"spin_TotalPorts", column("ports")}});
}

// Rows of accepted input with the sheets they must give. The numbers are text columns because they
// are typed into the controls; "sheets" is the column checkSheetsRow compares with the preview.
void TestE1sGeneral::sheets_data()
{
    QTest::addColumn<QString>("blockType");
    QTest::addColumn<QString>("ports");
    QTest::addColumn<QString>("perCard");
    QTest::addColumn<QString>("countFrom");
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("rxi");
    QTest::addColumn<QStringList>("sheets");

    // On the plain block types RXI and TXO get strips of their own under separate headings, with
    // the same cells. Both sets start at position 1: RXI from the row, TXO from the default
    // record, as sheets() does not enter it.
    const QStringList defaults = QStringList{"== page 1", "# RXI T&P Labels"} + strips("RXI", "", kDefaultCells, 1)
                                 + QStringList{"# TXO T&P Labels"} + strips("TXO", "", kDefaultCells, 1);
    QTest::newRow("Krone defaults") << "Krone" << "32" << "16" << "1" << "1" << "1" << defaults;
    QTest::newRow("Quante defaults") << "Quante" << "32" << "16" << "1" << "1" << "1" << defaults;
    // On the (NC) types one strip carries four ports twice, RXI in the first four cells and TXO in
    // the last four, with two "x" cells between. Eight ports at 4 a card, counted from 0 and
    // starting at card 3, fill two strips: card 3 at 21-30 and card 4 at 31-40.
    const QStringList nc = QStringList{"== page 1", "# RXI/TXO T&P Labels"}
        + strips("RXI", "TXO", {{"3/0", "3/1", "3/2", "3/3", "x", "x", "3/0", "3/1", "3/2", "3/3"},
                                {"4/0", "4/1", "4/2", "4/3", "x", "x", "4/0", "4/1", "4/2", "4/3"}}, 21);
    QTest::newRow("Krone (NC)") << "Krone (NC)" << "8" << "4" << "0" << "3" << "21" << nc;
    QTest::newRow("Quante (NC)") << "Quante (NC)" << "8" << "4" << "0" << "3" << "21" << nc;
    // Ten ports fill one strip exactly, and no blank strip may follow it.
    const QList<QStringList> ten{{"1/1", "1/2", "1/3", "1/4", "1/5", "1/6", "1/7", "1/8", "1/9", "1/10"}};
    QTest::newRow("exactly ten ports") << "Krone" << "10" << "16" << "1" << "1" << "1"
        << QStringList{"== page 1", "# RXI T&P Labels"} + strips("RXI", "", ten, 1) + QStringList{"# TXO T&P Labels"}
               + strips("TXO", "", ten, 1);
    // With no ports there is still one strip for RXI and one for TXO, with blank cells and
    // numbered positions.
    const QList<QStringList> none{{"_", "_", "_", "_", "_", "_", "_", "_", "_", "_"}};
    QTest::newRow("no ports") << "Krone" << "0" << "16" << "1" << "1" << "1"
        << QStringList{"== page 1", "# RXI T&P Labels"} + strips("RXI", "", none, 1) + QStringList{"# TXO T&P Labels"}
               + strips("TXO", "", none, 1);
    // A negative count gives the same result as none: one shared strip of blanks, with the two "x"
    // cells still in the middle.
    QTest::newRow("negative ports (NC)") << "Krone (NC)" << "-40" << "16" << "1" << "1" << "1"
        << QStringList{"== page 1", "# RXI/TXO T&P Labels"}
               + strips("RXI", "TXO", {{"_", "_", "_", "_", "x", "x", "_", "_", "_", "_"}}, 1);
    // Four ports at 2 a card from card -1 use cards -1 and 0. A card below 0 prints the port
    // alone, "1" and "2", while card 0 is still written out, as "0/1" and "0/2".
    QTest::newRow("card below 0") << "Krone (NC)" << "4" << "2" << "1" << "-1" << "1"
        << QStringList{"== page 1", "# RXI/TXO T&P Labels"}
               + strips("RXI", "TXO", {{"1", "2", "0/1", "0/2", "x", "x", "1", "2", "0/1", "0/2"}}, 1);
}

void TestE1sGeneral::sheets()
{
    checkSheetsRow<TE1s_General>({{"edt_SysName", "HZL+001"}, {"edt_SysPos", "2A4S6"},
        {"spin_TotalPorts", column("ports")}, {"spin_PortsPerCard", column("perCard")},
        {"cb_PortsCountFrom", column("countFrom")}, {"spin_Card", column("card")},
        {"cb_BlockType", column("blockType")}, {"spin_FirstRxiPos", column("rxi")}});
}

// Rows around 2147483647, the largest int. A row with an empty message must be taken, the others
// refused with that text. Most come in pairs: the highest start that fits, and one beyond it. In
// the last row 32 ports need 32 cards, so 2147483617 is one too high.
void TestE1sGeneral::numbersUpToTheTop_data()
{
    QTest::addColumn<QString>("blockType");
    QTest::addColumn<QString>("ports");
    QTest::addColumn<QString>("perCard");
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("rxi");
    QTest::addColumn<QString>("txo");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    const QString past = QStringLiteral(", so that no number passes 2147483647");
    // 32 ports of 16 a card: cards 1 and 2, four strips of ten positions (RXI and TXO each).
    QTest::newRow("all end on the top") << "Krone" << "32" << "16" << "2147483646" << "2147483608" << "2147483608"
                                        << "" << "";
    // The 32 ports need two cards, and the second would be 2147483648. The highest first card is
    // therefore 2147483646, the one the row above uses.
    QTest::newRow("cards past the top") << "Krone" << "32" << "16" << "2147483647" << "1" << "1"
                                        << "First Card No can be at most 2147483646" + past << "spin_Card";
    // Four strips cover 40 positions, so the last is the first plus 39: 2147483608 ends exactly on
    // the top, and 2147483609 ends one past it.
    QTest::newRow("RXI past the top") << "Krone" << "32" << "16" << "1" << "2147483609" << "1"
                                      << "First RXI Position can be at most 2147483608" + past << "spin_FirstRxiPos";
    QTest::newRow("TXO past the top") << "Quante" << "32" << "16" << "1" << "1" << "2147483647"
                                      << "First TXO Position can be at most 2147483608" + past << "spin_FirstTxoPos";
    // RXI and TXO share strips of four: 32 ports take eight strips; the TXO position is not used.
    QTest::newRow("shared strips past the top") << "Krone (NC)" << "32" << "16" << "1" << "2147483569" << "2147483647"
                                                << "First RXI Position can be at most 2147483568" + past
                                                << "spin_FirstRxiPos";
    // Eight shared strips cover 80 positions, and 2147483568 + 79 is 2147483647. The TXO position
    // stands at the top and would be refused if it were counted.
    QTest::newRow("shared strips on the top") << "Krone (NC)" << "32" << "16" << "1" << "2147483568" << "2147483647"
                                              << "" << "";
    // No ports on a card: each port has a card of its own.
    QTest::newRow("a card per port") << "Krone" << "32" << "0" << "2147483617" << "1" << "1"
                                     << "First Card No can be at most 2147483616" + past << "spin_Card";
}

void TestE1sGeneral::numbersUpToTheTop()
{
    checkRefusedOrTakenRow<TE1s_General>({{"edt_SysName", "HZL+001"}, {"edt_SysPos", "2A4S6"},
        {"spin_TotalPorts", column("ports")}, {"spin_PortsPerCard", column("perCard")}, {"spin_Card", column("card")},
        {"cb_BlockType", column("blockType")}, {"spin_FirstRxiPos", column("rxi")},
        {"spin_FirstTxoPos", column("txo")}});
}

// Runs Execute twice with one record and one report. Both times the dialog must open on the
// record's values, and after OK the record must hold the new name beside the untouched fields.
void TestE1sGeneral::executeKeepsAcceptedValues()
{
    MessageRecorder messages;
    PreviewRecorder preview(FHost);
    TRec_E1sGeneral rec;
    // The values set here differ from what a default record shows, so a control that was not
    // loaded from the record is noticed.
    rec.SysName = "OLD";
    rec.SysPos = "1A1S1";
    rec.Card = 4;
    rec.BlockType = 3;
    rec.PortsCountFrom = 0;
    rec.FirstTxoPos = 77;
    // A second run over the same report shows only its own sheets.
    for (const QString& name : {QString("hzl+001"), QString("skn+002")}) {
        // -1 is neither Accepted (1) nor Rejected (0), so a result that was never assigned cannot
        // pass for one of them.
        int result = -1;
        // Execute does not return until the dialog closes, so the controls are checked and driven
        // by the second function, from inside the modal loop. The checks come before the typing,
        // while the controls still show what was loaded.
        whileModal([&] { result = TE1s_General::Execute(FHost, rec); }, [&](QDialog* d) {
            QCOMPARE(control<QLineEdit>(d, "edt_SysPos")->text(), QString("1A1S1"));
            QCOMPARE(control<QSpinBox>(d, "spin_Card")->value(), 4);
            QCOMPARE(control<QComboBox>(d, "cb_BlockType")->currentText(), QString("Quante (NC)"));
            QCOMPARE(control<QComboBox>(d, "cb_PortsCountFrom")->currentText(), QString("0"));
            QCOMPARE(control<QSpinBox>(d, "spin_FirstTxoPos")->value(), 77);
            typeInto(d, "edt_SysName", name);
            click(d, "btn_Ok");
        });
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(rec.SysName, name.toUpper());
        QCOMPARE(rec.BlockType, std::uint8_t(3));
        QCOMPARE(FHost.frxReport.pages().size(), std::size_t(1));
        // The name comes out in upper case, and card 4 counts its ports from 0. The strip stands
        // at 1-10, the RXI position; the TXO position 77 plays no part on a shared strip.
        QVERIFY(shownSheets(preview).contains("RXI|" + name.toUpper() + "|1A1S1|TXO ; 4/0 4/1 4/2 4/3 x x 4/0 4/1 4/2 4/3 ; 1-10"));
    }
    QCOMPARE(preview.shows(), 2);
    QVERIFY(messages.texts().isEmpty());
}

// Leaves the dialog by the Cancel button and then by Escape, each time after typing. The record
// must equal the copy taken beforehand, and no preview may appear.
void TestE1sGeneral::cancelKeepsRecord()
{
    PreviewRecorder preview(FHost);
    TRec_E1sGeneral rec;
    rec.SysName = "KEEP";
    const TRec_E1sGeneral before = rec;
    int result = -1;
    whileModal([&] { result = TE1s_General::Execute(FHost, rec); }, [&](QDialog* d) {
        typeInto(d, "edt_SysName", "CHANGED");
        typeInto(d, "spin_TotalPorts", "5");
        click(d, "btn_Cancel");
    });
    QCOMPARE(result, int(QDialog::Rejected));
    QCOMPARE(rec, before);
    // Escape cancels too.
    whileModal([&] { result = TE1s_General::Execute(FHost, rec); }, [&](QDialog* d) {
        typeInto(d, "edt_SysName", "CHANGED");
        QTest::keyClick(d, Qt::Key_Escape);
        // Checked inside the modal loop: the key press itself has to hide the dialog, before
        // Execute returns.
        QVERIFY(!d->isVisible());
    });
    QCOMPARE(result, int(QDialog::Rejected));
    QCOMPARE(rec, before);
    QCOMPARE(preview.shows(), 0);
}

void TestE1sGeneral::screenshots()
{
    TRec_E1sGeneral rec;
    rec.SysName = "HZL+001 (HIT 7025)";
    rec.SysPos = "2A4S6";
    // Fills in the two texts and leaves the rest to the default record. The helper makes its own
    // host and dialog, so nothing from FHost shows in the picture.
    checkScreenshot<TE1s_General>(rec, "E1s_General");
}

// Supplies main() with an application object and runs the slots. The moc file is included below
// because the Q_OBJECT class is declared in this .cpp and not in a header.
QTEST_MAIN(TestE1sGeneral)
#include "test_e1s_general.moc"
