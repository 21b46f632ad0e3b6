// The Patch Panel and Cable Wrap dialogs as a user works them: what they refuse and where
// the cursor goes, the strip and wraps they make, and their records kept by the main window.
#include "DialogDriver.h"
#include "uCable_Wrap.h"
#include "uMain.h"
#include "uPatch_Panel.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QPlainTextEdit>
#include <QTextBlock>

#include <cmath>
#include <numbers>

namespace {

// Replaces a list's text by pasting, as a user brings in ports from a planning sheet.
void pasteIntoList(QWidget* dialog, const char* name, const QString& text)
{
    auto* list = control<QPlainTextEdit>(dialog, name);
    list->setFocus();
    // Selecting everything first makes the paste replace the old text instead of adding to it. It
    // also gives the Delete key below the whole text to remove.
    QTest::keySequence(list, QKeySequence::SelectAll);
    // An entry with nothing after its "=", such as "edt_Ports=", empties the list with the Delete
    // key and leaves the clipboard alone.
    if (text.isEmpty()) {
        QTest::keyClick(list, Qt::Key_Delete);
        return;
    }
    // The text goes in whole, so a tab between the lines of one port and a line break between two
    // ports reach the list as the characters they are. The application's clipboard is overwritten
    // on the way.
    QApplication::clipboard()->setText(text);
    QTest::keySequence(list, QKeySequence::Paste);
}

// "control=text" entries entered in order: lists pasted, drop-downs picked, the rest typed.
void enterEntries(QWidget* dialog, const QStringList& entries)
{
    // The order of the entries counts. "cb_Ports=Typed" stands before "edt_Ports=..." in the rows
    // that use both, and one control may come twice, as "spin_Lead=9" and then "spin_Lead=0" do in
    // escapeAsksOverChanges_data.
    for (const QString& e : entries) {
        // The name is what stands before the first "="; the text is all that follows it, further
        // "=" signs included. The byte array has to live through the calls below, which are given
        // a pointer into it.
        const QByteArray name = e.section(u'=', 0, 0).toLatin1();
        const QString text = e.section(u'=', 1);
        // The dialog itself decides how an entry is made: a name that belongs to a QPlainTextEdit
        // is pasted, and any other name, even one the dialog does not have, goes to enterInto.
        if (dialog->findChild<QPlainTextEdit*>(QString::fromLatin1(name)))
            pasteIntoList(dialog, name.constData(), text);
        else
            enterInto(dialog, name.constData(), text);
    }
}

// Gives the line of the list's text cursor counted from 0, while the messages count from 1: a
// cursor on "Port 3" gives 2. Text blocks are counted, so a long line wrapped on the screen is
// still one line.
int cursorLine(QWidget* dialog, const char* list)
{
    return control<QPlainTextEdit>(dialog, list)->textCursor().blockNumber();
}

} // namespace

// Each slot ending in _data fills the table for the slot of the same name, which Qt Test then runs
// once for each row. The slots make their own RunSeams and dialogs, so no row sees the messages,
// previews or records of another.
class TestDialogsRack : public QObject {
    Q_OBJECT
private slots:
    void panelRefusals_data();
    void panelRefusals();
    void panelStrip();
    void wrapRefusals_data();
    void wrapRefusals();
    void wrapPages();
    void mediaOffered();
    void mediumChosen_data();
    void mediumChosen();
    void recordsThroughMainWindow_data();
    void recordsThroughMainWindow();
    void escapeAsksOverChanges_data();
    void escapeAsksOverChanges();
};

// Each row changes only what it needs, so the other fields keep their opening values and the
// expected message can come from one cause. Most limits are tried just outside: 97 for 96 ports,
// 4.9 for 5 mm, 49 for 48. The opening pitch shows in the message for the typed port that is too
// wide: 16 mm.
void TestDialogsRack::panelRefusals_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("line");   // where the cursor stands in the port list; -1 not there
    QTest::newRow("count 0") << QStringList{"spin_Count=0"} << "Count must be from 1 to 96" << "spin_Count" << -1;
    // The pitch of 5 mm keeps 97 ports at 485 mm. At the opening 16 mm they would take 1552 mm,
    // and the strip would break the 1 m limit as well as the count.
    QTest::newRow("count 97") << QStringList{"spin_Count=97", "spin_Pitch=5"} << "Count must be from 1 to 96" << "spin_Count" << -1;
    QTest::newRow("no number") << QStringList{"edt_First=port"} << "First Text must end in a number" << "edt_First" << -1;
    QTest::newRow("step 0") << QStringList{"spin_Step=0"} << "Step must not be 0" << "spin_Step" << -1;
    QTest::newRow("pitch 4.9") << QStringList{"spin_Pitch=4.9"} << "Pitch must be from 5 to 50 mm" << "spin_Pitch" << -1;
    QTest::newRow("group 49") << QStringList{"spin_Group=49"} << "Group must be from 0 (none) to 48 ports" << "spin_Group" << -1;
    QTest::newRow("gap 51") << QStringList{"spin_GroupGap=51"} << "Group gap must be from 0 to 50 mm" << "spin_GroupGap" << -1;
    QTest::newRow("lead 50.5") << QStringList{"spin_Lead=50.5"} << "Lead must be from 0 to 50 mm" << "spin_Lead" << -1;
    QTest::newRow("tail -1") << QStringList{"spin_Tail=-1"} << "Tail must be from 0 to 50 mm" << "spin_Tail" << -1;
    // The length is 48 x 21 = 1008 mm of ports and 5 mm of lead, so 1013 mm. Count and pitch are
    // both within their own limits; only their product is too much, and the focus goes to the
    // count.
    QTest::newRow("over 1 m") << QStringList{"spin_Count=48", "spin_Pitch=21", "spin_Lead=5"}
                              << "The strip would be 1013 mm long, longer than the 1 m the tape printers take"
                              << "spin_Count" << -1;
    // The text is entered in small letters and the message names it in capitals, so the port is
    // judged and reported as it would be printed.
    QTest::newRow("numbered too wide") << QStringList{"edt_First=rack-a-port-1", "spin_Pitch=8"}
                                       << "Port 1 (RACK-A-PORT-1) is too wide for its 8 mm block even at 6 points"
                                       << "edt_First" << -1;
    QTest::newRow("typed, none") << QStringList{"cb_Ports=Typed", "edt_Ports="} << "Port Texts needs at least one port"
                                 << "edt_Ports" << -1;
    QTest::newRow("typed too wide") << QStringList{"cb_Ports=Typed", "edt_Ports=A1\nA2\nA VERY LONG PORT NAME\nA4"}
                                    << "Port 3 (A VERY LONG PORT NAME) is too wide for its 16 mm block even at 6 points"
                                    << "edt_Ports" << 2;
    // The tab splits a port into two lines, and the message shows it as a space. The row picks no
    // tape, because 9 mm is the one the dialog opens with, as mediaOffered checks.
    QTest::newRow("typed two lines on 9 mm") << QStringList{"cb_Ports=Typed", "edt_Ports=A1\nSW1\tGE2"}
                                             << "Port 2 (SW1 GE2) has two lines, which 9 mm tape does not take"
                                             << "edt_Ports" << 1;
}

void TestDialogsRack::panelRefusals()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    QFETCH(int, line);
    // The seams come before the dialog because the dialog is built on seams.host. Locals are
    // destroyed in reverse order, so the dialog is gone before the host is.
    RunSeams seams;
    ShownDialog<TPatch_Panel> d(seams.host);
    // A copy taken before anything is entered. It still holds the opening record when checkRefused
    // gets it after OK.
    const TRec_PatchPanel start = d.dialog->Rec;
    enterEntries(d.dialog, entries);
    d.ok();
    checkRefused(*d.dialog, seams.messages, seams.preview, message, focus, start);
    // Rows with -1 skip this check. For the others the cursor has to stand on the very line the
    // message names, counted from 0.
    if (line >= 0)
        QCOMPARE(cursorLine(d.dialog, "edt_Ports"), line);
}

void TestDialogsRack::panelStrip()
{
    RunSeams seams;
    ShownDialog<TPatch_Panel> d(seams.host);
    // Twelve ports in groups of 6 make two groups, so the gap of 4.5 mm comes once, between ports
    // 6 and 7, and not after the last port.
    enterEntries(d.dialog, {"edt_First=sw1-01", "spin_Count=12", "spin_Pitch=13.5", "spin_Group=6",
                            "spin_GroupGap=4.5", "spin_Lead=2.25", "spin_Tail=3", "cb_Tape=12mm"});
    // The length as the strip will be, before OK.
    const double length = 2.25 + 12 * 13.5 + 4.5 + 3;
    // And what it takes of the tape: the least margin at each end, the leader named.
    QCOMPARE(control<QLabel>(d.dialog, "lbl_Length")->text(),
             QStringLiteral("Strip length 171.75 mm\nOn the tape printer 175.75 mm with its least margin (2 mm) at each end, "
                            "and 24.5 mm of leader before a run's first label"));
    screenshot(*d.dialog, QStringLiteral("dialogs_rack"), QStringLiteral("patch_panel"));
    d.ok();
    QVERIFY(seams.messages.entries().isEmpty());
    QCOMPARE(seams.preview.shows(), 1);
    const auto shown = seams.preview.last();
    // The whole strip is one page, as long as the strip and as high as the tape, with the ports as
    // blocks on it. The wraps differ: there each text has its own page.
    QCOMPARE(shown->pages.size(), std::size_t(1));
    QVERIFY(std::abs(shown->pages[0].paperWidth.value() - length) < 1e-9);
    QCOMPARE(shown->pages[0].paperHeight.value(), 12.0);
    const QStringList texts = seams.preview.pageTexts(0);
    // The first text was entered as "sw1-01". The ports come out in capitals, and counting keeps
    // the two digits, so the ninth step up from 01 would still be padded and the twelfth text is
    // SW1-12.
    QCOMPARE(texts.mid(0, 3), (QStringList{"SW1-01", "SW1-02", "SW1-03"}));
    QCOMPARE(texts[11], QStringLiteral("SW1-12"));
    QCOMPARE(texts.size(), 12 + 11);   // the blocks, then a mark between each two
    QCOMPARE(d.dialog->result(), int(QDialog::Accepted));
    QCOMPARE(d.dialog->Rec.Pitch, 13.5);
    // The record's number for a tape is not its place in the drop-down: 12mm is stored as 1, yet
    // it stands fourth in the list that mediaOffered checks. Code that sets Tape from a list index
    // would store another medium.
    QCOMPARE(d.dialog->Rec.Tape, std::uint8_t(1));
    QVERIFY(!savePagePng(shown->pages[0], 300, QStringLiteral("dialogs_rack"), QStringLiteral("strip")).isEmpty());
}

// The rows work as those of the panel do, with edt_Texts as the list. The first has no entries at
// all: the dialog opens without a text, so OK alone is refused.
void TestDialogsRack::wrapRefusals_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("line");
    QTest::newRow("no text") << QStringList{} << "Texts needs a value" << "edt_Texts" << -1;
    QTest::newRow("diameter 1.5") << QStringList{"edt_Texts=A1", "spin_Diameter=1.5"}
                                  << "Cable diameter must be from 2 to 40 mm" << "spin_Diameter" << -1;
    QTest::newRow("overlap 21") << QStringList{"edt_Texts=A1", "spin_Overlap=21"} << "Overlap must be from 0 to 20 mm"
                                << "spin_Overlap" << -1;
    QTest::newRow("empty line") << QStringList{"edt_Texts=A1\n\nA3"} << "Line 2 is empty; a wrap needs a text"
                                << "edt_Texts" << 1;
    QTest::newRow("too long across") << QStringList{"edt_Texts=A1\nA2\nLONGNAME"}
                                     << "Line 3 (LONGNAME) is too long to go across 9 mm tape even at 6 points"
                                     << "edt_Texts" << 2;
    // Here the focus goes to the diameter while the line is still checked, which works because
    // cursorLine reads the list's own cursor whether or not the list has the focus. A 2 mm cable
    // is only about 6.28 mm round.
    QTest::newRow("not twice round") << QStringList{"edt_Texts=AB\tCD", "cb_Tape=12mm", "spin_Diameter=2"}
                                     << "Line 1 (AB CD) does not fit twice round a 2 mm cable even at 6 points"
                                     << "spin_Diameter" << 0;
    // The 6 mm cable lies in the range 3.6 to 7.0 mm and above the 3.2 mm that the 5.8 mm tube can
    // serve. The same diameter is accepted with the 11.7 mm tube in mediumChosen_data.
    QTest::newRow("a tube too thin for the cable")
        << QStringList{"edt_Texts=C01", "spin_Diameter=6", "cb_Tape=5.8mm heat-shrink 2:1 tube"}
        << "A 6 mm cable needs a tube for 3.6 to 7.0 mm; the loaded 5.8 mm tube shrinks onto 1.7 to 3.2 mm"
        << "cb_Tape" << -1;
}

void TestDialogsRack::wrapRefusals()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    QFETCH(int, line);
    RunSeams seams;
    ShownDialog<TCable_Wrap> d(seams.host);
    const TRec_CableWrap start = d.dialog->Rec;
    enterEntries(d.dialog, entries);
    d.ok();
    checkRefused(*d.dialog, seams.messages, seams.preview, message, focus, start);
    if (line >= 0)
        QCOMPARE(cursorLine(d.dialog, "edt_Texts"), line);
}

void TestDialogsRack::wrapPages()
{
    RunSeams seams;
    ShownDialog<TCable_Wrap> d(seams.host);
    enterEntries(d.dialog, {"edt_Texts=F1\nF2\tB7\nF3\n", "spin_Diameter=7.5", "spin_Overlap=8", "cb_Tape=12mm"});
    // Once round the cable and the overlap: 3.1416 x 7.5 = 23.56 mm, and 8 mm more gives 31.56.
    // With 2 mm at each end the label's second number is 35.56.
    const double length = std::numbers::pi * 7.5 + 8;
    QCOMPARE(control<QLabel>(d.dialog, "lbl_Length")->text(),
             QStringLiteral("Wrap length 31.56 mm\nOn the tape printer 35.56 mm with its least margin (2 mm) at each end, "
                            "and 24.5 mm of leader before a run's first label"));
    screenshot(*d.dialog, QStringLiteral("dialogs_rack"), QStringLiteral("cable_wrap"));
    d.ok();
    QVERIFY(seams.messages.entries().isEmpty());
    const auto shown = seams.preview.last();
    // The preview has to exist before its pages are read; the checks below go through this
    // pointer.
    QVERIFY(shown);
    QCOMPARE(shown->pages.size(), std::size_t(3));   // a break at the end adds no wrap
    for (const report::PreparedPage page : shown->pages) {
        QVERIFY(std::abs(page.paperWidth.value() - length) < 1e-9);
        // Even F1, a text of a single line, has to give two boxes or more on its page. Each box is
        // turned by 90 degrees, so the text runs across the tape and not along it.
        QVERIFY(page.boxes.size() >= 2);
        for (const report::PreparedBox b : page.boxes)
            QCOMPARE(b.box.Rotation, 90);
    }
    // Page 1 is the second wrap. The tab typed between F2 and B7 has become a line break within
    // one text.
    QCOMPARE(seams.preview.pageTexts(1).front(), QStringLiteral("F2\nB7"));
    QVERIFY(!savePagePng(shown->pages[1], 600, QStringLiteral("dialogs_rack"), QStringLiteral("wrap")).isEmpty());
}

namespace {

// Gives the entries in the order they are listed, so comparing the result with a list checks the
// order as well as the names.
QStringList comboItems(QWidget* dialog, const char* name)
{
    QStringList items;
    auto* combo = control<QComboBox>(dialog, name);
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

} // namespace

// Label Size lists the media in width order, the wraps also the tubes; 9 mm tape first chosen.
void TestDialogsRack::mediaOffered()
{
    RunSeams seams;
    const QStringList tapes{"3.5mm", "6mm", "9mm", "12mm", "18mm", "24mm", "36mm"};
    ShownDialog<TPatch_Panel> panel(seams.host);
    QCOMPARE(comboItems(panel.dialog, "cb_Tape"), tapes);
    QCOMPARE(control<QComboBox>(panel.dialog, "cb_Tape")->currentText(), QStringLiteral("9mm"));
    ShownDialog<TCable_Wrap> wrap(seams.host);
    const QStringList items = comboItems(wrap.dialog, "cb_Tape");
    QCOMPARE(items.mid(0, tapes.size()), tapes);
    // Taking all that follows the tapes means that an extra medium fails the check just as a
    // lacking one does. The widths rise within the 2:1 tubes and start again with the 3:1 tubes.
    QCOMPARE(items.mid(tapes.size()),
             (QStringList{"5.8mm heat-shrink 2:1 tube", "8.8mm heat-shrink 2:1 tube", "11.7mm heat-shrink 2:1 tube",
                          "17.7mm heat-shrink 2:1 tube", "23.6mm heat-shrink 2:1 tube", "5.2mm heat-shrink 3:1 tube",
                          "9mm heat-shrink 3:1 tube", "11.2mm heat-shrink 3:1 tube", "21mm heat-shrink 3:1 tube"}));
    QCOMPARE(control<QComboBox>(wrap.dialog, "cb_Tape")->currentText(), QStringLiteral("9mm"));
}

// A medium chosen in the dialog: the pages as high as it, the texts as typed, and the choice
// kept in the record and shown again when the dialog opens with it.
void TestDialogsRack::mediumChosen_data()
{
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("medium");
    QTest::addColumn<double>("heightMm");
    QTest::addColumn<QStringList>("firstTexts");   // the first page's texts, in order
    QTest::newRow("wrap on 24 mm") << true << QStringList{"edt_Texts=SRV-RACK12\tPORT-48\nC01", "spin_Diameter=10"} << "24mm"
                                   << 24.0 << QStringList{"SRV-RACK12\nPORT-48"};
    QTest::newRow("wrap on a tube") << true << QStringList{"edt_Texts=SRV1\tGE2\nC01", "spin_Diameter=6"}
                                    << "11.7mm heat-shrink 2:1 tube" << 11.7 << QStringList{"SRV1\nGE2"};
    // One port has three lines here, which 18 mm tape takes, while panelRefusals_data has two
    // lines refused on 9 mm. The strip is one page, so both ports are among the texts of the first
    // page.
    QTest::newRow("strip on 18 mm") << false
                                    << QStringList{"cb_Ports=Typed", "edt_Ports=SW1\tGE1\tVLAN20\nUPLINK", "spin_Pitch=20"}
                                    << "18mm" << 18.0 << QStringList{"SW1\nGE1\nVLAN20", "UPLINK"};
    QTest::newRow("strip on 3.5 mm") << false << QStringList{"edt_First=P1", "spin_Count=2", "spin_Pitch=10"} << "3.5mm"
                                     << 3.5 << QStringList{"P1", "P2"};
}

void TestDialogsRack::mediumChosen()
{
    QFETCH(bool, wrap);
    QFETCH(QStringList, entries);
    QFETCH(QString, medium);
    QFETCH(double, heightMm);
    QFETCH(QStringList, firstTexts);
    RunSeams seams;
    // One set of steps serves both dialogs, since the controls are found by name and the code
    // compiles for either type. A check that fails returns from the lambda only, so nothing that
    // relies on its success should follow the call to drive.
    const auto drive = [&](auto& d) {
        enterEntries(d.dialog, entries + QStringList{QStringLiteral("cb_Tape=") + medium});
        if (wrap) {
            // With a tube the overlap has to be disabled, and the length label gives a rule
            // instead of a number, because each sleeve takes its length from its own text. With a
            // tape the overlap stays enabled.
            const bool tube = medium.contains(u"tube");
            QCOMPARE(control<QDoubleSpinBox>(d.dialog, "spin_Overlap")->isEnabled(), !tube);
            if (tube) {
                QCOMPARE(control<QLabel>(d.dialog, "lbl_Length")->text(), QStringLiteral("Each sleeve as long as its text, at least 4.4 mm"));
                screenshot(*d.dialog, QStringLiteral("dialogs_rack"), QStringLiteral("cable_wrap_tube"));
            }
        }
        d.ok();
        QVERIFY2(seams.messages.entries().isEmpty(), qPrintable(seams.messages.texts().join(u'\n')));
        const auto shown = seams.preview.last();
        QVERIFY(shown);
        for (const report::PreparedPage page : shown->pages)
            QVERIFY2(std::abs(page.paperHeight.value() - heightMm) < 1e-9, qPrintable(QString::number(page.paperHeight.value())));
        // Only as many texts as the row names are compared. What follows them on the page, such as
        // the marks between ports, is left out.
        QCOMPARE(seams.preview.pageTexts(0).mid(0, firstTexts.size()), firstTexts);
        // Opened again with the record, the dialog shows the medium chosen.
        using D = std::remove_pointer_t<decltype(d.dialog)>;
        // The second dialog is of the same type as the first and is built from the record that the
        // accepted OK left there, so the medium has to survive the way into the record and back to
        // the drop-down.
        ShownDialog<D> again(seams.host, d.dialog->Rec);
        QCOMPARE(control<QComboBox>(again.dialog, "cb_Tape")->currentText(), medium);
    };
    if (wrap) {
        ShownDialog<TCable_Wrap> d(seams.host);
        drive(d);
    } else {
        ShownDialog<TPatch_Panel> d(seams.host);
        drive(d);
    }
}

// The refused entries are just past or well past a limit, 60 for a pitch of at most 50 mm and 41
// for a diameter of at most 40 mm, and they are entered over a record that was accepted before.
void TestDialogsRack::recordsThroughMainWindow_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("refused");   // entries a later opening is refused for
    QTest::newRow("patch panel") << "act_PatchPanel"
                                 << QStringList{"edt_First=p1", "spin_Count=8", "spin_Pitch=19.5", "spin_Group=4"}
                                 << QStringList{"spin_Pitch=60"};
    QTest::newRow("cable wrap") << "act_CableWrap"
                                << QStringList{"edt_Texts=W1\nW2", "spin_Diameter=9", "spin_Overlap=4"}
                                << QStringList{"spin_Diameter=41"};
}

// Opens the same dialog three times through the main window's action: cancelled, accepted, then
// refused and cancelled. The order matters, because the third opening has to show what the second
// stored, and the counts of messages and previews carry on from one to the next.
void TestDialogsRack::recordsThroughMainWindow()
{
    QFETCH(QString, action);
    QFETCH(QStringList, entries);
    QFETCH(QStringList, refused);
    RunSeams seams;
    TMain w;
    PreviewRecorder preview(w.Report);
    w.show();
    QAction* act = w.action(qPrintable(action));
    QVERIFY2(act, qPrintable("Action doesn't exist: " + action));
    // The action's trigger() returns nothing, so the lambda gives a 0 for it. The same lambda is
    // used for all three openings.
    auto run = [act] { act->trigger(); return 0; };
    const bool panel = action == QStringLiteral("act_PatchPanel");
    QVERIFY(w.Rec_PatchPanel == TRec_PatchPanel{} && w.Rec_CableWrap == TRec_CableWrap{});

    // Cancel keeps the record as it was.
    executeWhile(run, [&](QDialog* d) {
        enterEntries(d, entries);
        click(d, "btn_Cancel");
    });
    QVERIFY(w.Rec_PatchPanel == TRec_PatchPanel{} && w.Rec_CableWrap == TRec_CableWrap{});
    QCOMPARE(seams.messages.entries().size(), 1);   // dropping the changes was asked
    QVERIFY(seams.messages.entries()[0].question);
    // Without this the question from the cancelled opening would still be in the list, and the
    // count of one message after the refused OK would be wrong.
    seams.messages.clear();

    executeWhile(run, [&](QDialog* d) {
        enterEntries(d, entries);
        click(d, "btn_Ok");
    });
    QCOMPARE(preview.shows(), 1);
    // Copies of both records as accepted, for the comparison at the end. Both are kept in each
    // row, so a dialog that wrote into the other one's record would be noticed.
    const TRec_PatchPanel panelRec = w.Rec_PatchPanel;
    const TRec_CableWrap wrapRec = w.Rec_CableWrap;
    if (panel) {
        QCOMPARE(panelRec.First, QStringLiteral("P1"));
        QCOMPARE(panelRec.Count, 8);
        QCOMPARE(panelRec.Pitch, 19.5);
        QCOMPARE(panelRec.Group, 4);
    } else {
        QCOMPARE(wrapRec.Texts, QStringLiteral("W1\nW2"));
        QCOMPARE(wrapRec.Diameter, 9.0);
        QCOMPARE(wrapRec.Overlap, 4.0);
    }

    // The next opening shows what was accepted; a refused OK stores nothing.
    executeWhile(run, [&](QDialog* d) {
        if (panel) {
            QCOMPARE(control<QLineEdit>(d, "edt_First")->text(), QStringLiteral("P1"));
            QCOMPARE(control<QDoubleSpinBox>(d, "spin_Pitch")->value(), 19.5);
        } else {
            QCOMPARE(control<QPlainTextEdit>(d, "edt_Texts")->toPlainText(), QStringLiteral("W1\nW2"));
            QCOMPARE(control<QDoubleSpinBox>(d, "spin_Diameter")->value(), 9.0);
        }
        enterEntries(d, refused);
        click(d, "btn_Ok");
        // Counted while the dialog is still open after the refusal and before Cancel, because
        // cancelling with changed fields brings a question of its own, as the first opening
        // showed.
        QCOMPARE(seams.messages.texts().size(), 1);
        click(d, "btn_Cancel");
    });
    QVERIFY(w.Rec_PatchPanel == panelRec && w.Rec_CableWrap == wrapRec);
    // Still the one preview from the accepted opening, so the refused OK showed none.
    QCOMPARE(preview.shows(), 1);
}

// The answer true drops the changes and closes the dialog; false keeps it open. Where nothing is
// asked, the dialog closes although the answer in the row is false.
void TestDialogsRack::escapeAsksOverChanges_data()
{
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("closed");
    QTest::newRow("panel unchanged") << false << QStringList{} << false << false << true;
    QTest::newRow("panel changed, kept") << false << QStringList{"spin_Pitch=17.5"} << true << false << false;
    QTest::newRow("panel changed, dropped") << false << QStringList{"edt_First=A01"} << true << true << true;
    // The lead is changed to 9 and then back to 0, its opening value. No question is expected, so
    // what counts is whether the fields differ from the start and not whether they were touched.
    QTest::newRow("panel changed back") << false << QStringList{"spin_Lead=9", "spin_Lead=0"} << false << false << true;
    QTest::newRow("wrap unchanged") << true << QStringList{} << false << false << true;
    QTest::newRow("wrap changed, kept") << true << QStringList{"edt_Texts=C1\nC2"} << true << false << false;
    QTest::newRow("wrap changed, dropped") << true << QStringList{"spin_Diameter=9"} << true << true << true;
}

void TestDialogsRack::escapeAsksOverChanges()
{
    QFETCH(bool, wrap);
    QFETCH(QStringList, entries);
    QFETCH(bool, asked);
    QFETCH(bool, answer);
    QFETCH(bool, closed);
    RunSeams seams;
    auto run = [&](auto& d) {
        enterEntries(d.dialog, entries);
        // The answer has to be waiting before the key is pressed, since the question comes up
        // while Escape is being handled.
        seams.messages.answerNext(answer);
        QTest::keyClick(d.dialog, Qt::Key_Escape);
        QCOMPARE(seams.messages.entries().size(), asked ? 1 : 0);
        if (asked)
            QVERIFY(seams.messages.entries()[0].question);
        // The dialog counts as closed when it is no longer visible; the object itself lives on
        // until the end of the slot.
        QCOMPARE(!d.dialog->isVisible(), closed);
        QCOMPARE(seams.preview.shows(), 0);
    };
    if (wrap) {
        ShownDialog<TCable_Wrap> d(seams.host);
        run(d);
    } else {
        ShownDialog<TPatch_Panel> d(seams.host);
        run(d);
    }
}

QTEST_MAIN(TestDialogsRack)
#include "test_dialogs_rack.moc"
