// What pages each label family makes from its record, without any dialog or widget.
#include "BlockFill.h"
#include "BlockLimits.h"
#include "BlockPages.h"
#include "CableFlagPages.h"
#include "FiberDrawerPages.h"
#include "FiberIfcPages.h"
#include "FiberTailsPages.h"
#include "LabelLimits.h"
#include "PreparedFile.h"
#include "ShelfPages.h"

#include <QtTest>

namespace {

using Pages = QList<QStringList>;   // the texts of each page's boxes, in order of creation
using Block = QPair<QString, QString>;   // right block of a tail: upper over lower

// Flattens a report to plain strings so a whole run can be compared in one step. A page with no
// boxes still adds an empty list, so the number of pages is compared along with the texts.
Pages pageTexts(const report::Report& report)
{
    Pages out;
    for (const auto& page : report.pages()) {
        QStringList texts;
        for (const auto& memo : page->memos())
            texts << memo->Text;
        out << texts;
    }
    return out;
}

// The first box of every page: the text of one-line tape labels.
QStringList firstTexts(const report::Report& report)
{
    QStringList out;
    // QStringList::value gives an empty string when a page has no boxes, so such a page shows up
    // as a mismatch in the comparison instead of an out-of-range access.
    for (const QStringList& texts : pageTexts(report))
        out << texts.value(0);
    return out;
}

// Reads boxes 3 and 4 of a tail label. Boxes 0 to 2 are the two lines of the left block and the
// bar, as systemTails checks, so these indexes depend on the order in which the page builder
// creates its boxes.
QList<Block> rightBlocks(const report::Report& report)
{
    QList<Block> out;
    for (const QStringList& texts : pageTexts(report))
        out << Block(texts.value(3), texts.value(4));
    return out;
}

// Gives a tails record with just the wanted label groups switched on. The traffic text has two
// spaces on purpose: labels split it at the first one, into "SKN-SKN" and "OEG 0001".
TRec_Tails tailsOnly(bool sys, bool m3, bool drawer)
{
    TRec_Tails r;
    r.Traffic = QStringLiteral("SKN-SKN OEG 0001");
    r.SystemTails = sys;
    r.Labels3M = m3;
    r.DrawerLabels = drawer;
    return r;
}

} // namespace

// Qt Test pairs a slot with the slot of the same name plus "_data": the data slot runs first to
// fill the table, then the test slot runs once per row. A new test has to be declared here as a
// private slot or it won't run.
class TestLayoutRecords : public QObject {
    Q_OBJECT
private slots:
    void shelfPages_data();
    void shelfPages();
    void drawerPages_data();
    void drawerPages();
    void drawerCheck_data();
    void drawerCheck();
    void ifcPages_data();
    void ifcPages();
    void systemTails_data();
    void systemTails();
    void tails3M_data();
    void tails3M();
    void tailsToSystemMakesNoSystemTails();
    void cableLabelPages_data();
    void cableLabelPages();
    void pagesOverLabelLimits_data();
    void pagesOverLabelLimits();
    void textsOverLabelLimits_data();
    void textsOverLabelLimits();
    void blockRunsTooLargeToSave_data();
    void blockRunsTooLargeToSave();
    void blockRunEstimateMatchesTheSavedFile_data();
    void blockRunEstimateMatchesTheSavedFile();
    void blockChecks_data();
    void blockChecks();
};

void TestLayoutRecords::shelfPages_data()
{
    // The column names and types must match the QFETCH lines of the test slot, which look them up
    // at run time. The same holds for the other data slots.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("shelf");
    QTest::addColumn<QStringList>("texts");   // node ID, IP, and the kind's own fields
    QTest::addColumn<QStringList>("pages");
    // An ID of one space still gets its own label, printed as it stands, so blank is not treated
    // as empty here.
    QTest::newRow("ATN shelf 0, blank ID") << "ATN" << 0 << QStringList{" ", "X"}
                                           << QStringList{"SHELF 0", " ", "IP X"};
    // The builder prints the shelf number with its sign and leaves the record as given; it does
    // not refuse a negative shelf.
    QTest::newRow("ATN negative shelf") << "ATN" << -3 << QStringList{"A", "B"}
                                        << QStringList{"SHELF -3", "A", "IP B"};
    QTest::newRow("NG") << "NG" << 1 << QStringList{"SKN+001", "192.168.1.91", "10.1.15.1", "255.255.255.248"}
                        << QStringList{"SHELF 1", "NODE ID SKN+001", "NODE IP 192.168.1.91", "MAN IP 10.1.15.1",
                                       "MASK 255.255.255.248"};
    // SAS-D: VLAN, circuit, serial, faults; an empty one of the last three makes no label.
    QTest::newRow("SAS-D defaults") << "SAS-D" << 1 << QStringList{"SKN+001", "192.168.1.91", "1", "", "", "10214"}
                                    << QStringList{"SHELF 1", "SKN+001", "IP 192.168.1.91", "VLAN 1", "FAULTS TEL 10214"};
    // With circuit, serial and faults all empty, the run shrinks to the four labels for shelf,
    // node ID, IP and VLAN.
    QTest::newRow("SAS-D faults cleared") << "SAS-D" << 1 << QStringList{"N", "I", "1", "", "", ""}
                                          << QStringList{"SHELF 1", "N", "IP I", "VLAN 1"};
    // The texts are positional: the empty string at index 3 is the circuit and "S1" at index 4 is
    // the serial, so a label skipped in the middle does not shift the others.
    QTest::newRow("SAS-D serial only") << "SAS-D" << 1 << QStringList{"N", "I", "1", "", "S1", ""}
                                       << QStringList{"SHELF 1", "N", "IP I", "VLAN 1", "SERIAL S1"};
}

// Builds the record that the kind calls for and lets overload resolution pick the matching
// AddShelfPages. The texts list is as long as that kind's fields, so a row with too few texts
// would index past its end.
void TestLayoutRecords::shelfPages()
{
    QFETCH(QString, kind);
    QFETCH(int, shelf);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, pages);
    report::Report report;
    if (kind == QLatin1String("ATN")) {
        AddShelfPages(report, TRec_ATN{shelf, texts[0], texts[1]});
    } else if (kind == QLatin1String("NG")) {
        AddShelfPages(report, TRec_NG{shelf, texts[0], texts[1], texts[2], texts[3]});
    } else {
        // The braces fill the record in member order, so reordering the members of TRec_SASD would
        // quietly move texts to other labels. The VLAN is the one field held as a number, hence
        // toInt on index 2.
        AddShelfPages(report, TRec_SASD{shelf, texts[0], texts[1], texts[2].toInt(), texts[3], texts[4], texts[5]});
    }
    // This comes before the loop for a reason: no expected text is empty, so a page without boxes
    // fails here and ends the test before memos().front() is reached.
    QCOMPARE(firstTexts(report), pages);
    for (const auto& page : report.pages()) {
        QCOMPARE(page->PaperHeight.value(), 9.0);
        QCOMPARE(page->memos().front()->Font.Size, 16);
    }
}

// The three flags switch label groups on independently. The cable group makes two identical
// labels, the end point and drawer groups one each, in that order.
void TestLayoutRecords::drawerPages_data()
{
    QTest::addColumn<bool>("cable");
    QTest::addColumn<bool>("endPoint");
    QTest::addColumn<bool>("drawer");
    QTest::addColumn<QStringList>("pages");
    // The station names come out sorted, the cable number is padded to four digits (1 becomes
    // 0001), and the fibre count stands in brackets.
    const QString cable = QStringLiteral("CBG-KBTX OFSO 0001 (24)");
    // The range is start plus count less one: 13 + 12 - 1 = 24. The distance 32500 is printed as
    // 3.25, so the stored value is 10000 to the kilometre.
    const QString endPoint = QStringLiteral("PTB FIB 13-24 (3.25 KM)");
    QTest::newRow("all") << true << true << true << QStringList{cable, cable, endPoint, "D2"};
    QTest::newRow("cable only") << true << false << false << QStringList{cable, cable};
    QTest::newRow("end point and drawer") << false << true << true << QStringList{endPoint, "D2"};
    // With no group chosen the builder adds no pages at all; telling the user so is the job of
    // CheckFiberDrawer.
    QTest::newRow("none") << false << false << false << QStringList{};
}

void TestLayoutRecords::drawerPages()
{
    QFETCH(bool, cable);
    QFETCH(bool, endPoint);
    QFETCH(bool, drawer);
    QFETCH(QStringList, pages);
    TRec_3MDrawer rec;
    rec.StacA = QStringLiteral("KBTX");   // printed in ascending order
    rec.StacB = QStringLiteral("CBG");
    rec.Route = QStringLiteral("OFSO");
    rec.CableID = 1;
    rec.Fibers = 24;
    rec.RemStac = QStringLiteral("PTB");
    rec.RemStartFib = 13;
    rec.RemFibers = 12;
    rec.Distance = 32500;
    rec.DrawerNo = 2;
    rec.CableInfo = cable;
    rec.EndPointInfo = endPoint;
    rec.DrawerInfo = drawer;
    // The names are sorted for printing only. The copy shows that the builder does not swap StacA
    // and StacB in the record the caller still holds.
    const TRec_3MDrawer before = rec;
    report::Report report;
    AddFiberDrawerPages(report, rec);
    QCOMPARE(firstTexts(report), pages);
    QCOMPARE(rec, before);
}

// The rows fix the order of the rules as well as their messages: a group must be chosen, then the
// cable fields, then the question about distance 0, then the drawer number. Several rows break
// more than one rule so that the order shows.
void TestLayoutRecords::drawerCheck_data()
{
    using F = TFiberDrawerField;
    QTest::addColumn<QString>("groups");   // C cable, E end point, D drawer
    QTest::addColumn<QString>("stacA");
    QTest::addColumn<QString>("fibers");   // as typed
    QTest::addColumn<qint64>("distance");
    QTest::addColumn<int>("drawerNo");
    QTest::addColumn<bool>("answer");      // to "Distance is 0"
    QTest::addColumn<bool>("asked");
    QTest::addColumn<int>("field");        // -1: no fault
    QTest::addColumn<QString>("message");
    // Distance is 0 here too, but without an end point label it does not matter, and the missing
    // choice is reported first.
    QTest::newRow("nothing checked") << "" << "A" << "24" << qint64(0) << 1 << true << false << int(F::CableInfo)
                                     << "Nothing is checked to be printed";
    // A fault before the question is told without asking it.
    QTest::newRow("empty stac before distance 0") << "CE" << "" << "24" << qint64(0) << 1 << true << false
                                                  << int(F::StacA) << "Stac A needs a value";
    // The fibre count is passed as typed text, so the message can quote what could not be read.
    // Distance 0 is not asked about, because this fault comes first.
    QTest::newRow("unreadable fibres") << "CE" << "A" << "12x" << qint64(0) << 1 << true << false << int(F::Fibers)
                                       << "\"12x\" is not a valid number of fibers";
    QTest::newRow("fibres 0") << "C" << "A" << "0" << qint64(0) << 1 << true << false << int(F::Fibers)
                              << "Fibers must be more than 0";
    // Fields of a group that is not printed are not checked: "x" passes because there is no cable
    // label to carry it.
    QTest::newRow("unreadable fibres, no cable label") << "D" << "A" << "x" << qint64(0) << 1 << true << false << -1
                                                       << "";
    // Declining gives a fault with an empty message: the field still tells where to go back to,
    // but there is nothing more to say after the question. Drawer number 0 is also wrong here and
    // is not reached.
    QTest::newRow("distance 0 declined") << "ED" << "A" << "24" << qint64(0) << 0 << false << true
                                         << int(F::Distance) << "";
    // Past the question, the rules after it still hold.
    QTest::newRow("distance 0 taken, drawer 0") << "ED" << "A" << "24" << qint64(0) << 0 << true << true
                                                << int(F::DrawerNo) << "Drawer No must be more than 0";
    QTest::newRow("distance 0 taken") << "CED" << "A" << "24" << qint64(0) << 1 << true << true << -1 << "";
    // The question belongs to the end point group, so without it distance 0 passes unasked, and an
    // answer of false has no effect.
    QTest::newRow("distance 0 without end point") << "CD" << "A" << "24" << qint64(0) << 1 << false << false << -1
                                                  << "";
    QTest::newRow("distance given") << "CED" << "A" << "24" << qint64(32500) << 1 << false << false << -1 << "";
}

void TestLayoutRecords::drawerCheck()
{
    QFETCH(QString, groups);
    QFETCH(QString, stacA);
    QFETCH(QString, fibers);
    QFETCH(qint64, distance);
    QFETCH(int, drawerNo);
    QFETCH(bool, answer);
    QFETCH(bool, asked);
    QFETCH(int, field);
    QFETCH(QString, message);
    TRec_3MDrawer rec;
    rec.StacA = stacA;
    // These two names are filled in so that StacA is the one station name a row can leave empty.
    // Fields not set here keep the record's defaults, which have to pass the check for the rows
    // without a fault.
    rec.StacB = QStringLiteral("B");
    rec.RemStac = QStringLiteral("PTB");
    rec.Distance = distance;
    rec.DrawerNo = drawerNo;
    rec.CableInfo = groups.contains(u'C');
    rec.EndPointInfo = groups.contains(u'E');
    rec.DrawerInfo = groups.contains(u'D');
    // A count, not a flag, so that asking twice would fail as well as not asking. The check takes
    // the question as a callback, which lets the test answer it without a dialog.
    int questions = 0;
    const auto fault = CheckFiberDrawer(rec, fibers, [&] {
        ++questions;
        return answer;
    });
    QCOMPARE(questions, asked ? 1 : 0);
    QCOMPARE(fault ? int(fault->field) : -1, field);
    QCOMPARE(fault ? fault->message : QString(), message);
}

// TF numbers are padded to at least four digits, with the sign outside the padding: 7 gives 0007,
// -5 gives -0005, and 12345 is kept whole. Face plate 0 means no F part in the position, while 3
// adds F3 between shelf and port.
void TestLayoutRecords::ifcPages_data()
{
    QTest::addColumn<int>("faceA");
    QTest::addColumn<int>("tf");
    QTest::addColumn<QString>("tfText");
    QTest::addColumn<QString>("sideA");
    QTest::newRow("five digits") << 0 << 12345 << "TF 12345" << "2A4S3P1-48";
    QTest::newRow("zero") << 0 << 0 << "TF 0000" << "2A4S3P1-48";
    QTest::newRow("negative") << 0 << -5 << "TF -0005" << "2A4S3P1-48";
    QTest::newRow("face plate 3") << 3 << 7 << "TF 0007" << "2A4S3F3P1-48";
}

// One record makes six pages: a shelf label for each side, the route label twice, then two cable
// labels that mirror each other.
void TestLayoutRecords::ifcPages()
{
    QFETCH(int, faceA);
    QFETCH(int, tf);
    QFETCH(QString, tfText);
    QFETCH(QString, sideA);
    TRec_IFC rec;
    rec.RackA = QStringLiteral("2A4");
    rec.ShelfA = 3;
    rec.FaceA = faceA;
    rec.TFNo = tf;
    rec.Route = rB;
    rec.Fibers = 48;
    // Side B stays at face plate 0 in all rows, so its position has no F part and only side A
    // varies.
    rec.FaceB = 0;
    rec.ShelfB = 1;
    rec.RackB = QStringLiteral("1B6");
    report::Report report;
    AddFiberIfcPages(report, rec);
    const Pages pages = pageTexts(report);
    // The size is settled before pages[4] and pages[5] are read, since QList's operator[] needs an
    // index in range.
    QCOMPARE(pages.size(), 6);
    QCOMPARE(firstTexts(report).mid(0, 4), (QStringList{"SHELF 3", "SHELF 1", "ROUTE-B", "ROUTE-B"}));
    QCOMPARE(pages[4].value(0), tfText);
    // Boxes 2 and 3 hold the two ends of the cable. Page 4 has side A first and page 5 side B
    // first, so each end can carry the label that starts with its own position.
    QCOMPARE(pages[4].value(2), sideA);
    QCOMPARE(pages[4].value(3), QStringLiteral("1B6S1P1-48"));
    QCOMPARE(pages[5].value(2), QStringLiteral("1B6S1P1-48"));
    QCOMPARE(pages[5].value(3), sideA);
}

// A system tail run makes four pages: two for the first port, with the blocks swapped between
// them, and two for the next port. The remote port is counted up in the text itself, while the
// system side stays the same.
void TestLayoutRecords::systemTails_data()
{
    QTest::addColumn<int>("firstPort");
    QTest::addColumn<QString>("rem");
    QTest::addColumn<QList<Block>>("blocks");
    const QString s = "2A4S1C201P3";
    // FirstPort 0 puts TXO on the typed port and RXI on the next. Going from P9 to P10 lets the
    // number grow by a digit.
    QTest::newRow("P9") << 0 << "2A4S6F1P9"
        << QList<Block>{{"TXO " + s, "2A4S6F1P9"}, {"2A4S6F1P9", "TXO " + s},
                        {"RXI " + s, "2A4S6F1P10"}, {"2A4S6F1P10", "RXI " + s}};
    // FirstPort 1 turns the order round, with RXI first. The leading zero keeps the width, so P09
    // is followed by P10 and not P010.
    QTest::newRow("P09") << 1 << "2A4S6F1P09"
        << QList<Block>{{"RXI " + s, "2A4S6F1P09"}, {"2A4S6F1P09", "RXI " + s},
                        {"TXO " + s, "2A4S6F1P10"}, {"2A4S6F1P10", "TXO " + s}};
    QTest::newRow("P99") << 0 << "2A4S6F1P99"
        << QList<Block>{{"TXO " + s, "2A4S6F1P99"}, {"2A4S6F1P99", "TXO " + s},
                        {"RXI " + s, "2A4S6F1P100"}, {"2A4S6F1P100", "RXI " + s}};
    // With no number at the end there is nothing to count up, so the second port reads "Error".
    // The pages are still made and the outcome is still Complete, so a caller can't tell this case
    // from the return value.
    QTest::newRow("no trailing digit") << 0 << "2A4S6F"
        << QList<Block>{{"TXO " + s, "2A4S6F"}, {"2A4S6F", "TXO " + s},
                        {"RXI " + s, "Error"}, {"Error", "RXI " + s}};
}

void TestLayoutRecords::systemTails()
{
    QFETCH(int, firstPort);
    QFETCH(QString, rem);
    QFETCH(QList<Block>, blocks);
    TRec_Tails rec = tailsOnly(true, false, false);
    rec.SysSys = QStringLiteral("2A4S1C201P3");
    rec.SysRem = rem;
    rec.FirstPort = std::uint8_t(firstPort);
    report::Report report;
    QCOMPARE(AddFiberTailsPages(report, rec), TTailsOutcome::Complete);
    QCOMPARE(rightBlocks(report), blocks);
    // The left block and the bar are the same on all pages of the run; just the right block
    // depends on the port.
    for (const QStringList& texts : pageTexts(report))
        QCOMPARE(texts.mid(0, 3), (QStringList{"SKN-SKN", "OEG 0001", "|"}));
}

// Here both sides end in a port, and both are counted up for the second pair of labels.
void TestLayoutRecords::tails3M_data()
{
    QTest::addColumn<bool>("swapped");
    QTest::addColumn<QString>("sys");
    QTest::addColumn<QString>("rem");
    QTest::addColumn<QList<Block>>("blocks");
    QTest::newRow("straight P9 P99") << false << "1B5P9" << "1B6P99"
        << QList<Block>{{"1B5P9", "1B6P99"}, {"1B6P99", "1B5P9"},
                        {"1B5P10", "1B6P100"}, {"1B6P100", "1B5P10"}};
    // Swapped crosses the remote ports: the first system port meets the second remote port and the
    // other way round, so 1B5P09 goes with 1B6P10 and 1B5P10 with 1B6P9.
    QTest::newRow("swapped P09") << true << "1B5P09" << "1B6P9"
        << QList<Block>{{"1B5P09", "1B6P10"}, {"1B6P10", "1B5P09"},
                        {"1B5P10", "1B6P9"}, {"1B6P9", "1B5P10"}};
    // Digits inside the text don't count: "1B6S21P" ends in a letter and so has no next port. With
    // the crossing, "Error" lands on the remote side of the first pair and on the system side of
    // the second.
    QTest::newRow("swapped errors") << true << "1B5S" << "1B6S21P"
        << QList<Block>{{"1B5S", "Error"}, {"Error", "1B5S"}, {"Error", "1B6S21P"}, {"1B6S21P", "Error"}};
}

void TestLayoutRecords::tails3M()
{
    QFETCH(bool, swapped);
    QFETCH(QString, sys);
    QFETCH(QString, rem);
    QFETCH(QList<Block>, blocks);
    TRec_Tails rec = tailsOnly(false, true, false);
    rec.Sys3M = sys;
    rec.Rem3M = rem;
    rec.Swapped = swapped;
    report::Report report;
    QCOMPARE(AddFiberTailsPages(report, rec), TTailsOutcome::Complete);
    QCOMPARE(rightBlocks(report), blocks);
}

// With FirstPort at 2 the system tails are asked for but not made, and the outcome says so. The
// other groups of the same run must not be lost over it.
void TestLayoutRecords::tailsToSystemMakesNoSystemTails()
{
    TRec_Tails rec = tailsOnly(true, false, true);
    rec.SysSys = QStringLiteral("2A4S1C201P3");
    rec.SysRem = QStringLiteral("2A4S6F1P5");
    rec.FirstPort = 2;
    rec.EquipType = QStringLiteral("Alcatel 1531");
    report::Report report;
    QCOMPARE(AddFiberTailsPages(report, rec), TTailsOutcome::NoSystemTails);
    // The drawer labels are still made.
    QCOMPARE(pageTexts(report), (Pages{{"SKN-SKN", "OEG 0001"}, {"Alcatel 1531", "2A4S1C201P3"}}));
}

// The Ends text itself selects the labels, so these strings must match what AddCableLabelPages
// compares with. Each label names its own end first, and "Both" gives the point A label before the
// point B one.
void TestLayoutRecords::cableLabelPages_data()
{
    QTest::addColumn<QString>("ends");
    QTest::addColumn<Pages>("pages");
    // The fourth and fifth boxes are created even when there is nothing to put in them, so the
    // page still has five texts.
    const QStringList a{"MDF 1", "ODF 1", "|", "", ""};
    const QStringList b{"ODF 1", "MDF 1", "|", "", ""};
    QTest::newRow("both") << "Both" << Pages{a, b};
    QTest::newRow("point A") << "Point A" << Pages{a};
    QTest::newRow("point B") << "Point B" << Pages{b};
}

void TestLayoutRecords::cableLabelPages()
{
    QFETCH(QString, ends);
    QFETCH(Pages, pages);
    TCableLabel entry;
    entry.PointA = QStringLiteral("MDF 1");
    entry.PointB = QStringLiteral("ODF 1");
    entry.Ends = ends;
    report::Report report;
    AddCableLabelPages(report, entry);
    QCOMPARE(pageTexts(report), pages);
}

// Makes a main function with a QCoreApplication, so the tests run without a display. The moc file
// has to be included because the Q_OBJECT class is declared in a .cpp file; the slots defined
// further down are still found, since moc works from the declaration.
QTEST_GUILESS_MAIN(TestLayoutRecords)
#include "test_layout_records.moc"

void TestLayoutRecords::pagesOverLabelLimits_data()
{
    // Pages of the given lengths (mm) and text lengths; the first over the limits, or -1.
    QTest::addColumn<QList<double>>("lengths");
    QTest::addColumn<QList<int>>("characters");
    QTest::addColumn<int>("over");
    QTest::addColumn<bool>("tooManyCharacters");
    // Both limits are inclusive: exactly 10000 mm and exactly 10000 characters pass.
    QTest::newRow("all fit, at the limits") << QList<double>{40, 10000} << QList<int>{10000, 3} << -1 << false;
    QTest::newRow("a hair past 10 m") << QList<double>{40, 10000.001} << QList<int>{3, 3} << 1 << false;
    QTest::newRow("one character too many") << QList<double>{40, 40} << QList<int>{3, 10001} << 1 << true;
    // The first page over a limit is reported whichever limit it is, so the long page 0 comes
    // before the wordy page 1.
    QTest::newRow("the first of two") << QList<double>{12000, 40} << QList<int>{3, 10001} << 0 << false;
    // When one page breaks both limits, the character count is the one reported.
    QTest::newRow("characters before length") << QList<double>{12000} << QList<int>{10001} << 0 << true;
}

void TestLayoutRecords::pagesOverLabelLimits()
{
    QFETCH(QList<double>, lengths);
    QFETCH(QList<int>, characters);
    QFETCH(int, over);
    QFETCH(bool, tooManyCharacters);
    report::Report r;
    for (qsizetype i = 0; i < lengths.size(); ++i) {
        report::ReportPage* page = r.AddPage();
        page->PaperWidth = report::Mm(9);
        page->PaperHeight = report::Mm(lengths[i]);
        // The characters of a label are those of all its boxes.
        page->AddMemo()->Text = QString(characters[i] / 2, u'x');
        // Taking the rest by subtraction keeps odd totals exact: 10001 splits into 5000 and 5001.
        // Neither box passes the limit alone, so the row fails unless the boxes are added up.
        page->AddMemo()->Text = QString(characters[i] - characters[i] / 2, u'x');
    }
    const std::optional<LabelLimits::TPageOverLimits> found = LabelLimits::firstPageOverLimits(r);
    QCOMPARE(found.has_value(), over >= 0);
    // The rows with -1 end here, since there is no page to read from the empty optional.
    if (!found)
        return;
    QCOMPARE(found->page, qsizetype(over));
    QCOMPARE(found->tooManyCharacters, tooManyCharacters);
    // The length is filled in even when the fault is the number of characters.
    QCOMPARE(found->lengthMm, lengths[over]);
}

namespace {

// A check's message, or empty; and the length of the run's first label past 10 m (or of its
// longest when all fit).
template <class Rec, class Check, class Build>
QPair<QString, double> limitOutcome(const Rec& rec, Check check, Build build)
{
    report::Report r;
    build(r, rec);
    double longest = 0;
    // Once the running value is past 10000 it is no longer replaced, so widths of 40, 12000 and
    // 15000 give 12000 and not the largest. That is the length the check's message should quote.
    for (const auto& page : r.pages())
        if (longest <= 10000)
            longest = qMax(longest, page->PaperWidth.value());
    // The check sees just the record, not the pages built above, so message and page length are
    // reached separately and can be held against each other.
    const auto over = check(rec);
    return {over ? over->message : QString(), longest};
}

// Turns millimetres into metres with two decimals, so 12340 reads 12.34. It has to match the
// wording and rounding of the checks' own message.
QString tooLongMessage(const QString& what, double lengthMm)
{
    return QStringLiteral("%1 would make a label %2 m long, longer than the 10 m a label can be")
        .arg(what)
        .arg(lengthMm / 1000, 0, 'f', 2);
}

} // namespace

void TestLayoutRecords::textsOverLabelLimits_data()
{
    // The message names the text to mend and the length of the page the run would make.
    QTest::addColumn<QString>("family");
    QTest::addColumn<QStringList>("texts");   // the record's texts in the order of its checks
    QTest::addColumn<QString>("blamed");      // empty: every label fits
    // Long enough to pass 10 m in print, yet far below the 10000 characters a label can hold, so
    // the rows meet the length limit and not the other one.
    const QString w = QString(2500, u'W');
    QTest::newRow("SAS-D fits") << "SAS-D" << QStringList{"N", "I", "", "", "10214"} << "";
    QTest::newRow("SAS-D node ID") << "SAS-D" << QStringList{w, "I", "", "", "10214"} << "Node ID";
    QTest::newRow("SAS-D serial, no circuit") << "SAS-D" << QStringList{"N", "I", "", w, ""} << "Serial No";
    QTest::newRow("SAS-D two, the first wins") << "SAS-D" << QStringList{"N", w, "", w, ""} << "Node IP";
    QTest::newRow("drawer fits") << "3M" << QStringList{"CBG", "KBTX", "PTB"} << "";
    // On the label the long name is printed after "CBG", but the message must name the field it
    // was typed in, not its place in print.
    QTest::newRow("drawer stac A sorts last") << "3M" << QStringList{w, "CBG", "PTB"} << "Stac A";
    QTest::newRow("drawer remote stac") << "3M" << QStringList{"CBG", "KBTX", w} << "Remote STAC";
    QTest::newRow("tails fit") << "tails" << QStringList{"T", "", "S", "R1", "M1", "N1", "E"} << "";
    // Half the tail label's length on each side of its bar.
    QTest::newRow("tails remote side") << "tails" << QStringList{"T", "", "S", w + "1", "M1", "N1", "E"}
                                       << "Remote side";
    QTest::newRow("tails circuit") << "tails" << QStringList{"T", w, "S", "R1", "M1", "N1", "E"} << "Circuit name";
}

// Runs the check and the page builder on the same record. A refusal must name the right field and
// quote the length of the page that would really be made, and an accepted record must have no page
// past 10 m.
void TestLayoutRecords::textsOverLabelLimits()
{
    QFETCH(QString, family);
    QFETCH(QStringList, texts);
    QFETCH(QString, blamed);
    QPair<QString, double> outcome;
    if (family == "SAS-D") {
        TRec_SASD rec;
        rec.NodeID = texts[0];
        rec.NodeIP = texts[1];
        rec.Circuit = texts[2];
        rec.Serial = texts[3];
        rec.Faults = texts[4];
        // The lambdas are needed because AddShelfPages is overloaded by record type, so its bare
        // name can't be deduced as a template argument.
        outcome = limitOutcome(rec, [](const TRec_SASD& x) { return CheckShelfLimits(x); },
                               [](report::Report& r, const TRec_SASD& x) { AddShelfPages(r, x); });
    } else if (family == "3M") {
        TRec_3MDrawer rec;
        rec.StacA = texts[0];
        rec.StacB = texts[1];
        rec.RemStac = texts[2];
        outcome = limitOutcome(rec, CheckFiberDrawerLimits, AddFiberDrawerPages);
    } else {
        TRec_Tails rec;
        rec.Traffic = texts[0];
        rec.Circuit = texts[1];
        rec.SysSys = texts[2];
        rec.SysRem = texts[3];
        rec.Sys3M = texts[4];
        rec.Rem3M = texts[5];
        rec.EquipType = texts[6];
        outcome = limitOutcome(rec, CheckFiberTailsLimits,
                               [](report::Report& r, const TRec_Tails& x) { AddFiberTailsPages(r, x); });
    }
    if (blamed.isEmpty()) {
        QCOMPARE(outcome.first, QString());
        QVERIFY(outcome.second <= 10000);
        return;
    }
    // Makes sure the row really produces a label past the limit, so the message is compared with a
    // measured length and not with one that fits.
    QVERIFY(outcome.second > 10000);
    QCOMPARE(outcome.first, tooLongMessage(blamed, outcome.second));
}

namespace {

// A block dialog's record with its texts in the order of its checks, and the strips it makes.
struct BlockRun {
    // One of "E1", "E1 (NC)" or "tie"; other values are taken as Martis. The tests fill the struct
    // by position, so the order of these three fields matters.
    QString family;
    QStringList texts;
    int count = 0;

    // Returns the size check's message, or nothing when the run may be made. It lays out no
    // sheets, which is what lets the tests ask about runs far too large to build.
    std::optional<QString> refusal() const
    {
        std::optional<QString> out;
        // A generic lambda, because the three checks return optionals of their own types that have
        // a message in common.
        const auto take = [&out](const auto& over) {
            if (over)
                out = over->message;
        };
        if (family.startsWith("E1"))
            take(CheckE1Limits(e1()));
        else if (family == "tie")
            take(CheckTieCableLimits(tie(), 1));
        else
            take(CheckMartisSubsLimits(martis()));
        return out;
    }
    // Fills the strips from the same records that refusal() checks. For ties the first number is 1
    // in both, so the two describe the same run.
    TBlockList blocks() const
    {
        TBlockList b;
        if (family.startsWith("E1"))
            FillE1Blocks(b, e1());
        else if (family == "tie")
            FillTieCableBlocks(b, tie(), 1);
        else
            FillMartisSubsBlocks(b, martis());
        return b;
    }
    // Missing texts become empty strings through value(). Fields not set keep the record's
    // defaults, and the block type is what tells the two E1 families apart.
    TRec_E1sGeneral e1() const
    {
        TRec_E1sGeneral r;
        r.SysName = texts.value(0);
        r.SysPos = texts.value(1);
        r.TotalPorts = count;
        r.BlockType = family == "E1 (NC)" ? 1 : 0;
        return r;
    }
    TRec_TieCable tie() const
    {
        TRec_TieCable r;
        r.RackA = texts.value(0);
        r.RackB = texts.value(1);
        r.CableName = texts.value(2);
        r.NumTies = count;
        return r;
    }
    TRec_MartisSubs martis() const
    {
        TRec_MartisSubs r;
        r.Node = texts.value(0);
        r.MdfPos = texts.value(1);
        r.NumTies = count;
        return r;
    }
};

} // namespace

void TestLayoutRecords::blockRunsTooLargeToSave_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("blamed");   // empty: the run may be made; a sentence: what is said
    // As long as a line edit takes.
    const QString w = QString(32767, u'W');
    // 48 characters four times over, 192 in all: a long name, but one that must not stop even the
    // largest run.
    const QString named = QStringLiteral("HZL+001 (HIT 7025) TRIBUTARY SHELF 1 TO SKN+002 ").repeated(4);
    QTest::newRow("E1, the most ports with a long name") << "E1" << QStringList{named, "2A4S6 ROW 12 SUITE 3"}
                                                         << kMaxBlockPositions << "";
    // The same name is refused two rows' worth of ports later: neither its length nor the port
    // count decides, but the size of the file they make together.
    QTest::newRow("E1, a full name on a few sheets") << "E1" << QStringList{w, "2A4S6"} << 2000 << "";
    QTest::newRow("E1, full name") << "E1" << QStringList{w, "2A4S6"} << kMaxBlockPositions << "System Name";
    QTest::newRow("E1, full position") << "E1" << QStringList{"HZL+001", w} << kMaxBlockPositions
                                       << "System Position";
    QTest::newRow("E1 (NC) strips, full name") << "E1 (NC)" << QStringList{w, "2A4S6"} << kMaxBlockPositions
                                               << "System Name";
    // Rack A stands only on the strips of side B.
    QTest::newRow("tie, full rack A") << "tie" << QStringList{w, "3B1S2V4", "TC-01"} << kMaxBlockPositions
                                      << "Rack A";
    QTest::newRow("tie, full cable name") << "tie" << QStringList{"2A4", "3B1", w} << kMaxBlockPositions
                                          << "Cable name";
    QTest::newRow("tie, the most ties") << "tie" << QStringList{named, named, named} << kMaxBlockPositions << "";
    QTest::newRow("Martis, full MDF position") << "Martis" << QStringList{"HZL+001", w} << kMaxBlockPositions
                                               << "MDF position";
    QTest::newRow("Martis, the most ties") << "Martis" << QStringList{named, named} << kMaxBlockPositions << "";
    // Five ties make a small file, so this row is about the text: half a surrogate pair has no
    // valid encoding. The expected value ends in a full stop, which makes the test compare it as a
    // whole sentence.
    QTest::newRow("a lone surrogate") << "Martis" << QStringList{"HZL+001", QString(QChar(0xD800))} << 5
        << "A sheet holds a text that is not valid Unicode, so the labels cannot be saved.";
}

void TestLayoutRecords::blockRunsTooLargeToSave()
{
    QFETCH(QString, family);
    QFETCH(QStringList, texts);
    QFETCH(int, count);
    QFETCH(QString, blamed);
    const std::optional<QString> refusal = BlockRun{family, texts, count}.refusal();
    // Field names in the table have no full stop at the end, so one marks a complete message. An
    // empty value goes the same way and matches a run that was not refused.
    if (blamed.isEmpty() || blamed.endsWith('.')) {
        QCOMPARE(refusal.value_or(QString()), blamed);
        return;
    }
    QVERIFY(refusal);
    qInfo("%s", qPrintable(*refusal));
    // Static, so the pattern is compiled once for all rows. The captures are the field named, the
    // number and its unit.
    static const QRegularExpression sentence(
        QStringLiteral("^(.+) would make sheets of about ([0-9.]+) (GiB|MiB), more than the 512 MiB a file can hold$"));
    const QRegularExpressionMatch m = sentence.match(*refusal);
    QVERIFY2(m.hasMatch(), qPrintable(*refusal));
    QCOMPARE(m.captured(1), blamed);
    // Brings both units to MiB, so 1.5 GiB counts as 1536. The figure in the message is rounded,
    // and even so it must read as more than 512, or the sentence would contradict itself.
    const double mib = m.captured(2).toDouble() * (m.captured(3) == "GiB" ? 1024 : 1);
    QVERIFY2(mib > 512, qPrintable(*refusal));
}

void TestLayoutRecords::blockRunEstimateMatchesTheSavedFile_data()
{
    // Runs small enough to lay out whole, with names that wrap over many lines.
    QTest::addColumn<QString>("family");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("count");
    const QString named = QStringLiteral("HZL+001 (HIT 7025) TRIBUTARY SHELF 1 TO SKN+002 ").repeated(4);
    QTest::newRow("E1, 20 000 ports") << "E1" << QStringList{named, "2A4S6"} << 20000;
    QTest::newRow("E1, one strip") << "E1" << QStringList{named, "2A4S6"} << 1;
    // The rack names differ greatly in length and, as rack A stands only on side B's strips, the
    // two sides weigh very differently. An estimate that took one strip as typical of all would
    // miss here.
    QTest::newRow("tie, racks unlike") << "tie" << QStringList{QString(3000, u'A'), "B", "TC-01"} << 3000;
    QTest::newRow("Martis, 2000 ties") << "Martis" << QStringList{QString(2000, u'N'), "2A4S6"} << 2000;
}

// The limit check relies on the estimate, so this lays out and prepares the same strips in full
// and compares the real file size with it.
void TestLayoutRecords::blockRunEstimateMatchesTheSavedFile()
{
    QFETCH(QString, family);
    QFETCH(QStringList, texts);
    QFETCH(int, count);
    const TBlockList blocks = BlockRun{family, texts, count}.blocks();
    const LabelLimits::TBlockRunEstimate estimate = LabelLimits::estimateBlockRun(blocks);
    // The problem text is what reports strips that can't be saved, so the byte count means
    // something only when it is empty.
    QCOMPARE(estimate.problem, QString());
    report::Report r;
    LayoutBlockSheets(r, blocks);
    const double saved = double(report::preparedFileSize(*r.Prepare()));
    qInfo("estimated %.0f bytes, saved %.0f", estimate.bytes, saved);
    // The estimate may be off by 3 percent either way: for a saved size of 1 000 000 bytes,
    // anything from 970 000 to 1 030 000 passes.
    QVERIFY2(qAbs(estimate.bytes - saved) <= saved * 0.03,
             qPrintable(QStringLiteral("estimated %1, saved %2").arg(estimate.bytes).arg(saved)));
}

void TestLayoutRecords::blockChecks_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("first");     // First Tie, or the first RXI position or T&P position
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("field");     // -1: no fault
    QTest::newRow("E1") << "E1" << 70 << 1 << "" << -1;
    // One past the limit of 100000, so the limit itself is still allowed.
    QTest::newRow("E1, too many ports") << "E1" << kMaxBlockPositions + 1 << 1
                                        << "Number of Ports cannot be more than 100000" << int(TE1Field::TotalPorts);
    // The last of ten positions is the first plus nine: 2147483638 + 9 = 2147483647, the top of a
    // 32-bit int. Starting at 2147483640 would pass it by two.
    QTest::newRow("E1, last position past the top") << "E1" << 10 << 2147483640
                                                    << "First RXI Position can be at most 2147483638, so that no "
                                                       "number passes 2147483647"
                                                    << int(TE1Field::FirstRxiPos);
    QTest::newRow("tie, from tie 1000") << "tie" << 45 << 1000 << "" << -1;
    QTest::newRow("tie, 0 ties") << "tie" << 0 << 1 << "Number of ties cannot be 0" << int(TTieCableField::NumTies);
    // Fifty ties end at the first plus 49, so 2147483598 is the highest start that still reaches
    // 2147483647 and no further.
    QTest::newRow("tie, first tie past the top") << "tie" << 50 << 2147483600
                                                 << "First Tie can be at most 2147483598, so that no number passes "
                                                    "2147483647"
                                                 << int(TTieCableField::FirstTie);
    QTest::newRow("subs") << "subs" << 130 << 1 << "" << -1;
    QTest::newRow("subs, too many ties") << "subs" << kMaxBlockPositions + 1 << 1
                                         << "Number of ties cannot be more than 100000"
                                         << int(TMartisSubsField::NumTies);
}

// What each block run's check refuses, and that the run adds the sheets its strips make (none
// for a count the check refuses).
void TestLayoutRecords::blockChecks()
{
    QFETCH(QString, family);
    QFETCH(int, count);
    QFETCH(int, first);
    QFETCH(QString, message);
    QFETCH(int, field);
    report::Report pages;
    TBlockList strips;
    std::optional<QString> said;
    int blamed = -1;
    // Each check returns its own fault type with its own field enum, so the field is kept as an
    // int to compare it with the table. Without a fault, the empty message and -1 stand.
    const auto take = [&](const auto& fault) {
        if (fault) {
            said = fault->message;
            blamed = int(fault->field);
        }
    };
    if (family == "E1") {
        TRec_E1sGeneral rec;
        rec.SysName = QStringLiteral("HZL+001");
        rec.SysPos = QStringLiteral("2A4S6");
        rec.TotalPorts = count;
        rec.FirstRxiPos = first;
        take(CheckE1(rec));
        // The pages are added whatever the check said, so the refused rows also show what the
        // builder does with such a record.
        AddE1Pages(pages, rec);
        FillE1Blocks(strips, rec);
    } else if (family == "tie") {
        TRec_TieCable rec;
        rec.RackA = QStringLiteral("RA");
        rec.RackB = QStringLiteral("RB");
        rec.CableName = QStringLiteral("C1");
        rec.NumTies = count;
        take(CheckTieCable(rec, first));
        AddTieCablePages(pages, rec, first);
        FillTieCableBlocks(strips, rec, first);
    } else {
        TRec_MartisSubs rec;
        rec.Node = QStringLiteral("NODE");
        rec.MdfPos = QStringLiteral("MDF 1");
        rec.NumTies = count;
        rec.TpPos = first;
        take(CheckMartisSubs(rec));
        AddMartisSubsPages(pages, rec);
        FillMartisSubsBlocks(strips, rec);
    }
    QCOMPARE(said.value_or(QString()), message);
    QCOMPARE(blamed, field);
    report::Report laidOut;
    // Without strips nothing is laid out and laidOut stays empty, so the comparison then demands
    // that the run added no pages either.
    if (!strips.empty())
        LayoutBlockSheets(laidOut, strips);
    QCOMPARE(pageTexts(pages), pageTexts(laidOut));
    // The first tie is no part of the record, yet numbers the ties.
    if (family == "tie" && message.isEmpty()) {
        QStringList texts;
        for (const QStringList& page : pageTexts(pages))
            texts << page;
        // Looks for the number anywhere in the joined texts. This tells something because the row
        // starts at tie 1000, which 45 ties counted from 1 would not reach.
        QVERIFY(texts.join(u' ').contains(QString::number(first)));
    }
}
