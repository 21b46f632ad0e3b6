// The patch tails dialog driven as a user drives it: checks, the pages of every group,
// the traffic lines, the record round trip and Cancel.
#include "DialogDriver.h"
#include "MessageRecorder.h"
#include "PreviewRecorder.h"
#include "TestFiles.h"
#include "uFiber_Tails.h"
#include "uReport.h"

#include "LabelLayout.h"
#include "LongestText.h"
#include "PreparedFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

using Block = QPair<QString, QString>;   // right block: upper over lower

using Ctl = DialogControls<TFiber_Tails>;
using Shown = ShownDialog<TFiber_Tails>;   // shown when made

// The traffic name is filled in because it is required whichever groups are ticked; the texts of
// the groups are left at their defaults for the test to enter.
TRec_Tails onlyGroups(bool sys, bool m3, bool drawer)
{
    TRec_Tails r;
    r.Traffic = "SKN-SKN OEG 0001";
    r.SystemTails = sys;
    r.Labels3M = m3;
    r.DrawerLabels = drawer;
    return r;
}

QList<Block> rightBlocks(const PreviewRecorder& preview, int first, int count)
{
    QList<Block> out;
    for (int i = first; i < first + count; ++i) {
        const QStringList t = preview.pageTexts(i);
        out << Block(t.value(3), t.value(4));
    }
    return out;
}

} // namespace

class TestFiberTails : public QObject {
    Q_OBJECT
private slots:
    void validation_data();
    void validation();
    void textsPastLabelLimits_data();
    void textsPastLabelLimits();
    void systemTails_data();
    void systemTails();
    void tails3M_data();
    void tails3M();
    void trafficLines_data();
    void trafficLines();
    void fullRunInOrder();
    void drawerLabels();
    void noGroupsGiveAnEmptyRun();
    void toSystemTellsTheUser();
    void groupsFollowTheirCheckBoxes();
    void executeRoundTrip();
    void executeCancel();
    void screenshot();

private:
    // Shared by all the tests of this class, so a run has to clear what an earlier one left in it;
    // noGroupsGiveAnEmptyRun checks just that.
    TReport FHost;
};

void TestFiberTails::validation_data()
{
    QTest::addColumn<QStringList>("texts");   // traffic, sys, rem, 3M, 3M rem, equip
    QTest::addColumn<QString>("groups");      // which of system, 3M, drawer are ticked
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // Each letter stands for a ticked group: S for system, 3 for 3M, D for drawer.
    const QString all = "S3D";
    QTest::newRow("traffic") << QStringList{"", "", "", "", "", ""} << all
                             << "Traffic name needs a value" << "edt_Traffic";
    // From row to row one more text is filled in, so the next empty one is the first to be refused
    // and the rows together fix the order of the checks.
    QTest::newRow("system side") << QStringList{"T", "", "", "", "", ""} << all
                                 << "System side needs a value" << "edt_SysSys";
    QTest::newRow("system remote") << QStringList{"T", "S", "", "", "", ""} << all
                                   << "Remote side needs a value" << "edt_SysRem";
    QTest::newRow("3M side") << QStringList{"T", "S", "R", "", "", ""} << all
                             << "3M side needs a value" << "edt_3MSys";
    QTest::newRow("3M remote") << QStringList{"T", "S", "R", "M", "", ""} << all
                               << "Remote side needs a value" << "edt_3MRem";
    QTest::newRow("equip type") << QStringList{"T", "S", "R", "M", "N", ""} << all
                                << "Equip type needs a value" << "edt_EquipType";
    // An unticked group's texts are not required: with system off, the check goes from the traffic
    // name straight to the 3M side.
    QTest::newRow("system unticked") << QStringList{"T", "", "", "", "", ""} << "3D"
                                     << "3M side needs a value" << "edt_3MSys";
    QTest::newRow("3M unticked") << QStringList{"T", "", "", "", "", ""} << "D"
                                 << "Equip type needs a value" << "edt_EquipType";
    // Blanks are trimmed from the traffic name before the labels are laid out: none is left,
    // and a run without one would be refused when its job is opened again.
    QTest::newRow("traffic of blanks") << QStringList{"   ", "S", "R", "M", "N", "E"} << all
                                       << "Traffic name needs a value" << "edt_Traffic";
    // With no group ticked there is nothing to label, yet the traffic name is still asked for.
    QTest::newRow("traffic still checked") << QStringList{"", "", "", "", "", ""} << ""
                                           << "Traffic name needs a value" << "edt_Traffic";
}

void TestFiberTails::validation()
{
    QFETCH(QStringList, texts);
    QFETCH(QString, groups);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    MessageRecorder messages;
    PreviewRecorder preview(FHost);
    TRec_Tails start;
    // A name that no row types, so the starting record can be told from both an empty one and one
    // overwritten by the controls.
    start.Traffic = "KEPT";
    Shown s(FHost, start);
    // In the same order as the columns of the texts list, since the two are walked by one index.
    const char* edits[] = {"edt_Traffic", "edt_SysSys", "edt_SysRem", "edt_3MSys", "edt_3MRem", "edt_EquipType"};
    for (int i = 0; i < 6; ++i)
        s.type(edits[i], texts[i]);
    // Set after the typing: unticking a box disables its group, and a disabled edit ignores key
    // presses.
    s.check("chbx_System", groups.contains('S'));
    s.check("chbx_3M", groups.contains('3'));
    s.check("chbx_Drawer", groups.contains('D'));
    s.ok();

    checkRefused(*s.dialog, messages, preview, message, focus, start);
}

void TestFiberTails::textsPastLabelLimits_data()
{
    // Every group ticked and filled; the pasted text is what is too much. An empty message
    // means the run is made.
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("message");   // a pattern
    // 4000 letters stay well below the limit of 10000 characters, so what is refused is the length
    // of the label. W is a wide letter, which makes the label long with few of them.
    const QString tooLong = QString(4000, u'W');
    // The measured length is matched as any number with two decimals, because it depends on the
    // font the test runs with.
    const QString length = QStringLiteral(" would make a label \\d+\\.\\d\\d m long, longer than the 10 m a label can be");
    const QString chars = QStringLiteral(" would make a label of more than 10000 characters, more than a label can carry");
    QTest::newRow("system side") << "edt_SysSys" << tooLong << "System side" + length;
    // The added 1 gives the remote side a number at its end for the second pair of labels to count
    // up from, as P15 becomes P16.
    QTest::newRow("3M remote side") << "edt_3MRem" << tooLong + "1" << "Remote side" + length;
    QTest::newRow("circuit name") << "edt_Circuit" << tooLong << "Circuit name" + length;
    // The drawer label is 40 mm whatever it holds; its texts can still be too many.
    QTest::newRow("equip type, characters") << "edt_EquipType" << QString(10000, u'I') << "Equip type" + chars;
    // One letter more than above, because the traffic name has to pass the limit without help from
    // another text.
    QTest::newRow("traffic name, characters") << "edt_Traffic" << QString(10001, u'I') << "Traffic name" + chars;
    // The widest right block is "TXO " and the system side: its longest that fits is made.
    const int fits = longestFitting([](int n) {
        // A new report for each length tried, so pages of earlier tries do not pile up in it.
        report::Report scratch;
        return LabelLayout::AddTailPage(scratch, QString(), QStringLiteral("T"), "TXO " + QString(n, u'W'),
                                        QStringLiteral("R1"));
    });
    QTest::newRow("system side just fits") << "edt_SysSys" << QString(fits, u'W') << "";
    // One letter adds only a little, so the length is over 10 m but still rounds to 10.00 in the
    // message.
    QTest::newRow("system side one letter over") << "edt_SysSys" << QString(fits + 1, u'W')
                                                 << "System side would make a label 10\\.00 m long, longer than the 10 m a label can be";
}

void TestFiberTails::textsPastLabelLimits()
{
    QFETCH(QString, edit);
    QFETCH(QString, pasted);
    QFETCH(QString, message);
    MessageRecorder messages;
    PreviewRecorder preview(FHost);
    TRec_Tails start;
    start.Traffic = "KEPT";
    Shown s(FHost, start);
    const char* edits[] = {"edt_Traffic", "edt_SysSys", "edt_SysRem", "edt_3MSys", "edt_3MRem", "edt_EquipType"};
    // Short valid texts for all six edits, with a digit at the end of those whose port number
    // counts up. The pasted text then replaces one of them or goes into the circuit edit, so it is
    // the one thing that can be refused.
    const QStringList texts{"T", "S", "R1", "M1", "N1", "E"};
    for (int i = 0; i < 6; ++i)
        s.type(edits[i], texts[i]);
    // Thousands of characters go in at once by pasting, where typing would send a key event for
    // each.
    pasteInto(s.get(qPrintable(edit)), pasted);
    s.ok();

    // The rows whose text fits end in this branch; the checks after it are for refused runs.
    if (message.isEmpty()) {
        QCOMPARE(messages.texts(), QStringList());
        QCOMPARE(preview.shows(), 1);
        QCOMPARE(preview.pageCount(), 10);
        // The limits are tested once more on the finished report, where an empty answer means that
        // none is exceeded.
        QCOMPARE(report::preparedLimitProblem(*preview.last()), QString());
        QVERIFY(!s.dialog->isVisible());
        return;
    }
    QCOMPARE(messages.texts().size(), 1);
    const QString shown = messages.texts().front();
    // The pattern is anchored at both ends, so the whole message has to match and not just a part
    // of it.
    QVERIFY2(QRegularExpression(QLatin1Char('^') + message + QLatin1Char('$')).match(shown).hasMatch(), qPrintable(shown));
    // Without a focused widget the next line would go through a null pointer.
    QVERIFY(QApplication::focusWidget());
    QCOMPARE(QApplication::focusWidget()->objectName(), edit);
    QVERIFY(s.dialog->isVisible());
    QCOMPARE(preview.shows(), 0);
    // The other edits held new, valid texts, so an equal record means that a refusal stores none
    // of them.
    QCOMPARE(s.dialog->Rec, start);
}

void TestFiberTails::systemTails_data()
{
    QTest::addColumn<int>("firstPort");
    QTest::addColumn<QString>("sys");
    QTest::addColumn<QString>("rem");
    QTest::addColumn<QList<Block>>("blocks");
    // Each fibre gives two labels, one for each end, with upper and lower line exchanged. The
    // system side keeps P3 for both fibres and differs by TXO or RXI, while the remote side counts
    // up from P5 to P6.
    const QString s = "2A4S1C201P3";
    QTest::newRow("TXO first") << 0 << s << "2A4S6F1P5"
        << QList<Block>{{"TXO " + s, "2A4S6F1P5"}, {"2A4S6F1P5", "TXO " + s},
                        {"RXI " + s, "2A4S6F1P6"}, {"2A4S6F1P6", "RXI " + s}};
    // The choice decides which signal takes the first remote port: now RXI is on P5 and TXO on P6,
    // and the ports themselves stay in order.
    QTest::newRow("RXI first") << 1 << s << "2A4S6F1P5"
        << QList<Block>{{"RXI " + s, "2A4S6F1P5"}, {"2A4S6F1P5", "RXI " + s},
                        {"TXO " + s, "2A4S6F1P6"}, {"2A4S6F1P6", "TXO " + s}};
}

void TestFiberTails::systemTails()
{
    QFETCH(int, firstPort);
    QFETCH(QString, sys);
    QFETCH(QString, rem);
    QFETCH(QList<Block>, blocks);
    MessageRecorder messages;
    PreviewRecorder preview(FHost);
    Shown s(FHost, onlyGroups(true, false, false));
    s.type("edt_SysSys", sys.toLower());   // typed in lower case, labelled in upper
    s.type("edt_SysRem", rem);
    s.choose("cb_FirstPort", firstPort);
    s.ok();

    QCOMPARE(messages.texts(), QStringList{});
    QCOMPARE(preview.shows(), 1);
    QCOMPARE(preview.pageCount(), 4);
    QCOMPARE(rightBlocks(preview, 0, 4), blocks);
    // The record has no circuit, so the traffic name is split at its first blank and the bar
    // follows as the third text.
    for (int i = 0; i < 4; ++i)
        QCOMPARE(preview.pageTexts(i).mid(0, 3), (QStringList{"SKN-SKN", "OEG 0001", "|"}));
    QCOMPARE(s.dialog->result(), int(QDialog::Accepted));
    // The expected value is cast because QCOMPARE wants both sides to be of the same type.
    QCOMPARE(s.dialog->Rec.FirstPort, std::uint8_t(firstPort));
    QCOMPARE(s.dialog->Rec.SysSys, sys);
}

void TestFiberTails::tails3M_data()
{
    QTest::addColumn<bool>("swapped");
    QTest::addColumn<QString>("sys");
    QTest::addColumn<QString>("rem");
    QTest::addColumn<QList<Block>>("blocks");
    // Here both sides count up, P7 to P8 and P15 to P16, unlike the system tails, where one side
    // keeps its port.
    QTest::newRow("straight") << false << "1B5S12D4P7" << "1B6S21P15"
        << QList<Block>{{"1B5S12D4P7", "1B6S21P15"}, {"1B6S21P15", "1B5S12D4P7"},
                        {"1B5S12D4P8", "1B6S21P16"}, {"1B6S21P16", "1B5S12D4P8"}};
    // Swapped crosses the remote ports: P7 goes with P16 and P8 with P15. The order of the 3M side
    // stays as it was.
    QTest::newRow("swapped") << true << "1B5S12D4P7" << "1B6S21P15"
        << QList<Block>{{"1B5S12D4P7", "1B6S21P16"}, {"1B6S21P16", "1B5S12D4P7"},
                        {"1B5S12D4P8", "1B6S21P15"}, {"1B6S21P15", "1B5S12D4P8"}};
}

void TestFiberTails::tails3M()
{
    QFETCH(bool, swapped);
    QFETCH(QString, sys);
    QFETCH(QString, rem);
    QFETCH(QList<Block>, blocks);
    MessageRecorder messages;
    PreviewRecorder preview(FHost);
    Shown s(FHost, onlyGroups(false, true, false));
    s.type("edt_3MSys", sys);
    s.type("edt_3MRem", rem.toLower());
    s.choose("cb_Swapped", swapped ? 1 : 0);
    s.ok();

    QCOMPARE(messages.texts(), QStringList{});
    QCOMPARE(preview.pageCount(), 4);
    QCOMPARE(rightBlocks(preview, 0, 4), blocks);
    QCOMPARE(s.dialog->Rec.Swapped, swapped);
    // Typed in lower case above, so the record must hold the upper-case text.
    QCOMPARE(s.dialog->Rec.Rem3M, rem);
}

void TestFiberTails::trafficLines_data()
{
    QTest::addColumn<QString>("traffic");
    QTest::addColumn<QString>("circuit");
    QTest::addColumn<QString>("line1");
    QTest::addColumn<QString>("line2");
    // The split is at the first blank, so OEG 0001 stays together on the second line.
    QTest::newRow("split") << "SKN-SKN OEG 0001" << "" << "SKN-SKN" << "OEG 0001";
    QTest::newRow("circuit") << "SKN-SKN OEG 0001" << "SKN-VOF FG-0001"
                             << "SKN-SKN OEG 0001" << "SKN-VOF FG-0001";
    QTest::newRow("no blank") << "SKNSKN" << "" << "" << "SKNSKN";
    QTest::newRow("trimmed first") << "  SKN-SKN OEG 0001 " << "" << "SKN-SKN" << "OEG 0001";
    // Blanks alone count as no circuit, so the traffic name is split as in the first row.
    QTest::newRow("circuit of blanks") << "SKN-SKN OEG" << "   " << "SKN-SKN" << "OEG";
}

void TestFiberTails::trafficLines()
{
    QFETCH(QString, traffic);
    QFETCH(QString, circuit);
    QFETCH(QString, line1);
    QFETCH(QString, line2);
    MessageRecorder messages;
    PreviewRecorder preview(FHost);
    // The 3M and drawer groups give 4 + 2 = 6 pages, which puts the traffic lines on both kinds of
    // label that carry them.
    TRec_Tails rec = onlyGroups(false, true, true);
    rec.Sys3M = "1P1";
    rec.Rem3M = "2P1";
    rec.EquipType = "E";
    Shown s(FHost, rec);
    s.type("edt_Traffic", traffic);
    s.type("edt_Circuit", circuit);
    s.ok();

    QCOMPARE(messages.texts(), QStringList{});
    QCOMPARE(preview.pageCount(), 6);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(preview.pageTexts(i).mid(0, 2), (QStringList{line1, line2}));
    // The first drawer label holds these two lines and nothing more, so its whole list is
    // compared.
    QCOMPARE(preview.pageTexts(4), (QStringList{line1, line2}));
    QCOMPARE(s.dialog->Rec.Traffic, traffic.trimmed());
    QCOMPARE(s.dialog->Rec.Circuit, circuit.trimmed());
}

void TestFiberTails::fullRunInOrder()
{
    MessageRecorder messages;
    PreviewRecorder preview(FHost);
    // A default record: all three groups ticked, TXO on the first port and the 3M ports straight,
    // as the expected blocks show.
    Shown s(FHost);
    s.type("edt_Traffic", "skn-skn oeg 0001");
    s.type("edt_Circuit", "skn-vof fg-0001");
    s.type("edt_SysSys", "2a4s1c201p3");
    s.type("edt_SysRem", "2a4s6f1p5");
    s.type("edt_3MSys", "1b5s12d4p7");
    s.type("edt_3MRem", "1b6s21p15");
    // Unlike the other texts, the equipment type is not turned into upper case, which the last
    // page confirms.
    s.type("edt_EquipType", "Alcatel 1531");
    s.ok();

    QCOMPARE(messages.texts(), QStringList{});
    QCOMPARE(preview.pageCount(), 10);
    const QList<Block> expected{
        {"TXO 2A4S1C201P3", "2A4S6F1P5"}, {"2A4S6F1P5", "TXO 2A4S1C201P3"},
        {"RXI 2A4S1C201P3", "2A4S6F1P6"}, {"2A4S6F1P6", "RXI 2A4S1C201P3"},
        {"1B5S12D4P7", "1B6S21P15"}, {"1B6S21P15", "1B5S12D4P7"},
        {"1B5S12D4P8", "1B6S21P16"}, {"1B6S21P16", "1B5S12D4P8"}};
    // Pages 0 to 3 are the system tails and 4 to 7 the 3M tails; the two drawer labels follow and
    // have no right block.
    QCOMPARE(rightBlocks(preview, 0, 8), expected);
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(preview.pageTexts(i).mid(0, 3), (QStringList{"SKN-SKN OEG 0001", "SKN-VOF FG-0001", "|"}));
        QCOMPARE(preview.last()->pages[std::size_t(i)].paperHeight.value(), 9.0);
    }
    QCOMPARE(preview.pageTexts(8), (QStringList{"SKN-SKN OEG 0001", "SKN-VOF FG-0001"}));
    // The second drawer label pairs the equipment type with the system side, taken from the edit
    // of the system group.
    QCOMPARE(preview.pageTexts(9), (QStringList{"Alcatel 1531", "2A4S1C201P3"}));
    QCOMPARE(preview.last()->pages[8].paperWidth.value(), 40.0);
    QCOMPARE(preview.last()->pages[9].paperWidth.value(), 40.0);
    QCOMPARE(s.dialog->result(), int(QDialog::Accepted));
}

void TestFiberTails::drawerLabels()
{
    MessageRecorder messages;
    PreviewRecorder preview(FHost);
    TRec_Tails rec = onlyGroups(false, false, true);
    // Allowed to be empty because the system group is off, although the second drawer label prints
    // it; the label then keeps an empty second text.
    rec.SysSys = "";
    Shown s(FHost, rec);
    s.type("edt_EquipType", "Alcatel 1531");
    s.ok();
    QCOMPARE(messages.texts(), QStringList{});
    QCOMPARE(preview.pageCount(), 2);
    QCOMPARE(preview.pageTexts(0), (QStringList{"SKN-SKN", "OEG 0001"}));
    QCOMPARE(preview.pageTexts(1), (QStringList{"Alcatel 1531", ""}));
    QCOMPARE(s.dialog->Rec.EquipType, QString("Alcatel 1531"));
}

void TestFiberTails::noGroupsGiveAnEmptyRun()
{
    MessageRecorder messages;
    PreviewRecorder preview(FHost);
    // Puts a page into the shared report beforehand. If the run did not clear the report first,
    // this page would appear in a run that should have none.
    LabelLayout::AddDrawerPage(FHost.frxReport, "LEFT", "OVER");
    Shown s(FHost, onlyGroups(false, false, false));
    s.ok();
    QCOMPARE(messages.texts(), QStringList{});
    // The preview is still shown, with no pages, and the dialog is accepted.
    QCOMPARE(preview.shows(), 1);
    QCOMPARE(preview.pageCount(), 0);
    QVERIFY(FHost.frxReport.pages().empty());
    QCOMPARE(s.dialog->result(), int(QDialog::Accepted));
}

void TestFiberTails::toSystemTellsTheUser()
{
    MessageRecorder messages;
    PreviewRecorder preview(FHost);
    TRec_Tails rec = onlyGroups(true, true, false);
    rec.SysSys = "2A4S1C201P3";
    rec.SysRem = "2A4S6F1P5";
    rec.Sys3M = "1B5S12D4P7";
    rec.Rem3M = "1B6S21P15";
    // The third choice, To System, after TXO at 0 and RXI at 1.
    rec.FirstPort = 2;
    Shown s(FHost, rec);
    QCOMPARE(s.get<QComboBox>("cb_FirstPort")->currentText(), QString("To System"));
    s.ok();

    QCOMPARE(messages.texts(),
             QStringList{"\"To System\" makes no system tail labels, so choose TXO or RXI to first port for them."});
    // The other groups are still made; only the system tails are left out.
    QCOMPARE(preview.pageCount(), 4);
    // The first page is already a 3M label, since no system tails were put before it.
    QCOMPARE(preview.pageTexts(0).value(3), QString("1B5S12D4P7"));
    QCOMPARE(s.dialog->Rec.FirstPort, std::uint8_t(2));

    // Its system edits are required like those of the other two choices.
    messages.clear();
    Shown again(FHost, rec);
    again.type("edt_SysRem", "");
    again.ok();
    QCOMPARE(messages.texts(), QStringList{"Remote side needs a value"});
}

void TestFiberTails::groupsFollowTheirCheckBoxes()
{
    TRec_Tails rec;
    rec.SystemTails = false;
    rec.Labels3M = true;
    rec.DrawerLabels = false;
    Shown s(FHost, rec);
    QVERIFY(!s.get("grp_System")->isEnabled());
    QVERIFY(s.get("grp_3M")->isEnabled());
    QVERIFY(!s.get("grp_Drawer")->isEnabled());
    QVERIFY(s.get("grp_Traffic")->isEnabled());
    // A check box reacts to clicks on its mark and text, not on the empty space beside them, and
    // the default click point is the centre. A point near the top left corner hits the mark
    // whatever the width.
    QTest::mouseClick(s.get<QCheckBox>("chbx_System"), Qt::LeftButton, {}, QPoint(6, 6));
    QTest::mouseClick(s.get<QCheckBox>("chbx_3M"), Qt::LeftButton, {}, QPoint(6, 6));
    QVERIFY(s.get("grp_System")->isEnabled());
    QVERIFY(!s.get("grp_3M")->isEnabled());
    // The check boxes stay usable while their groups are off.
    QVERIFY(s.get("chbx_3M")->isEnabled());
}

void TestFiberTails::executeRoundTrip()
{
    MessageRecorder messages;
    PreviewRecorder preview(FHost);
    TRec_Tails rec;
    rec.Traffic = "SKN-SKN OEG 0001";
    rec.Circuit = "SKN-VOF FG-0001";
    rec.SysSys = "2A4S1C201P3";
    rec.SysRem = "2A4S6F1P5";
    rec.FirstPort = 1;
    rec.Sys3M = "1B5S12D4P7";
    rec.Rem3M = "1B6S21P15";
    rec.Swapped = true;
    rec.EquipType = "Alcatel 1531";
    rec.DrawerLabels = false;
    bool shownWhileOpen = false;
    // Runs when the preview is shown. A modal widget at that moment means the dialog is still
    // open, so the run is shown before the dialog closes.
    preview.onShow = [&](const report::PreparedReport&) {
        shownWhileOpen = QApplication::activeModalWidget() != nullptr;
    };
    whileDialogExecutes<TFiber_Tails>([&](const Ctl& s) {
        // The controls show the record.
        QCOMPARE(s.get<QLineEdit>("edt_Traffic")->text(), rec.Traffic);
        QCOMPARE(s.get<QLineEdit>("edt_Circuit")->text(), rec.Circuit);
        QCOMPARE(s.get<QLineEdit>("edt_SysRem")->text(), rec.SysRem);
        QCOMPARE(s.get<QComboBox>("cb_FirstPort")->currentIndex(), 1);
        QCOMPARE(s.get<QComboBox>("cb_Swapped")->currentIndex(), 1);
        QCOMPARE(s.get<QLineEdit>("edt_EquipType")->text(), rec.EquipType);
        QVERIFY(!s.get<QCheckBox>("chbx_Drawer")->isChecked());
        // The blanks at both ends and the lower case are there to be changed: the record should
        // receive X-Y Z, with the inner blank kept.
        s.type("edt_Traffic", " x-y z ");
        s.type("edt_Circuit", " c ");
        s.choose("cb_FirstPort", 0);
        s.choose("cb_Swapped", 0);
        s.check("chbx_Drawer", true);
        s.ok();
    });
    // What was typed and chosen; everything else as it came in.
    TRec_Tails expected = rec;
    // The expected record is copied and altered before Execute, because that call writes the
    // accepted values into rec.
    expected.Traffic = "X-Y Z";
    expected.Circuit = "C";
    expected.FirstPort = 0;
    expected.Swapped = false;
    expected.DrawerLabels = true;
    const int result = TFiber_Tails::Execute(FHost, rec);
    QCOMPARE(result, int(QDialog::Accepted));
    QVERIFY(shownWhileOpen);
    // The drawer group came in unticked and was ticked in the dialog; without that the run would
    // have 8 pages.
    QCOMPARE(preview.pageCount(), 10);
    QCOMPARE(rec, expected);
}

void TestFiberTails::executeCancel()
{
    MessageRecorder messages;
    PreviewRecorder preview(FHost);
    // All groups are ticked but the system texts are empty, so OK is refused at the first of them
    // and the dialog stays open for Cancel.
    TRec_Tails rec = onlyGroups(true, true, true);
    const TRec_Tails before = rec;
    whileDialogExecutes<TFiber_Tails>([&](const Ctl& s) {
        s.type("edt_Traffic", "OTHER");
        s.check("chbx_3M", false);
        s.ok();   // refused: the system side is empty
        QCOMPARE(messages.texts(), QStringList{"System side needs a value"});
        QTest::mouseClick(s.get<QPushButton>("btn_Cancel"), Qt::LeftButton);
    });
    QCOMPARE(TFiber_Tails::Execute(FHost, rec), int(QDialog::Rejected));
    // The new traffic name and the unticked 3M box were in the controls at Cancel, and neither may
    // reach the caller's record.
    QCOMPARE(rec, before);
    QCOMPARE(preview.shows(), 0);
}

void TestFiberTails::screenshot()
{
    TRec_Tails rec;
    rec.Traffic = "SKN-SKN OEG 0001";
    rec.SysSys = "2A4S1C201P3";
    // One group is off, so the picture shows enabled and disabled groups side by side.
    rec.Labels3M = false;
    Shown s(FHost, rec);
    const qreal dpr = s.dialog->devicePixelRatioF();
    const QString path = testOutputDir("dialogs_fibre")
                         + QString("/tails-%1.png").arg(qRound(dpr * 100));
    QVERIFY(s.dialog->grab().save(path));
    QVERIFY(!s.dialog->isSizeGripEnabled());
    QCOMPARE(s.dialog->minimumSize(), s.dialog->maximumSize());   // fixed size
    QCOMPARE(s.dialog->windowTitle(), QString("Patch Tail Labels"));
    // Every control is named for the user.
    for (QWidget* w : s.dialog->findChildren<QWidget*>()) {
        const QString name = w->objectName();
        // The name prefixes pick out the edits and combo boxes, because the search for children
        // also returns labels, groups and Qt's own inner widgets.
        if (name.startsWith("edt_") || name.startsWith("cb_"))
            QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(name));
        // The cast takes in push buttons and check boxes alike; their text is what names them to
        // the user.
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            QVERIFY2(!b->text().isEmpty(), qPrintable(name));
    }
    for (QLabel* l : s.dialog->findChildren<QLabel*>()) {
        QVERIFY2(l->buddy(), qPrintable(l->objectName()));
        // The name must equal the label's text in full, where the IFC dialog's test asks only that
        // it begin with it.
        QCOMPARE(l->buddy()->accessibleName(), l->text());
    }
    // The tooltip describes the split that trafficLines checks, so the two have to change
    // together.
    QCOMPARE(s.get<QLineEdit>("edt_Circuit")->toolTip(),
             QString("If left empty,\nthe traffic will be split to 2 lines,\nto shorten the label."));
    QCOMPARE(s.get<QLineEdit>("edt_Traffic")->placeholderText(), QString("e.g. SKN-SKN OEG 0001"));
    QVERIFY(!s.get<QPushButton>("btn_Ok")->isDefault());
}

QTEST_MAIN(TestFiberTails)
#include "test_fiber_tails.moc"
