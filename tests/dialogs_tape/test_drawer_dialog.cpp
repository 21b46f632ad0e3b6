// The 3M drawer dialog driven as a user would: the checks in order, the distance question,
// the label texts, the fibre count filter and the record round trip.
#include "DialogDriver.h"
#include "DrawerTexts.h"
#include "LabelLayout.h"
#include "LongestText.h"
#include "PreparedFile.h"
#include "FixedPointEdit.h"
#include "uFiber_3MDrawer.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QSpinBox>

namespace {

// Pages come in a fixed order: two cable labels, the end point label, the drawer label. Tests read
// the end point text at index 2 for that reason. These are the texts for the default record once
// CBG, KBTX and PTB are typed: cable number 1 is padded to 0001, and distance 0 prints as 0 KM.
const QStringList kDefaultPages{"CBG-KBTX OFSO 0001 (24)", "CBG-KBTX OFSO 0001 (24)",
                                "PTB FIB 1-12 (0 KM)", "D2"};

// A dialog on screen with the record loaded, as Execute shows it.
struct Drawer {
    // Held by value and shown without Execute, so a test can still read d.Rec and the controls
    // after OK or a refused check.
    TFiber_3MDrawer d;
    explicit Drawer(TReport& host, const TRec_3MDrawer& rec = {})
        : d(host)
    {
        // The record has to be in place before LoadControls, which fills the controls and sets the
        // groups from it. Showing comes last because the focus checks need an active window.
        d.Rec = rec;
        d.LoadControls();
        showAndActivate(&d);
    }
    // The three STAC codes filled in and a distance, so that every check passes.
    void fillValid()
    {
        // Typed in lower case on purpose: labels and record are expected in capitals, so "cbg"
        // comes back as "CBG".
        typeInto(control(&d, "edt_StacA"), QStringLiteral("cbg"));
        typeInto(control(&d, "edt_StacB"), QStringLiteral("kbtx"));
        typeInto(control(&d, "edt_RemStac"), QStringLiteral("ptb"));
        // Any distance other than 0 keeps the confirm question away. The record holds
        // ten-thousandths of a km, so 1.5 is stored as 15000.
        typeInto(control(&d, "jce_Distance"), QStringLiteral("1.5"));
    }
};

// The combo box's inner edit, for tests that paste, press single keys or read the raw text.
// QComboBox returns null here unless the box is editable.
QLineEdit* fibersEdit(QWidget* d)
{
    return control<QComboBox>(d, "cb_Fibers")->lineEdit();
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot of the same name. Tests that press OK create a RunSeams first, so that messages and preview
// are recorded. Tests that only look at the controls use FHost.
class TestDrawerDialog : public QObject {
    Q_OBJECT
private slots:
    void firstRunWithDefaults();
    void checksInOrder_data();
    void checksInOrder();
    void textsPastLabelLimits_data();
    void textsPastLabelLimits();
    void distanceZeroAnsweredNo();
    void distanceTexts_data();
    void distanceTexts();
    void rangesUpToTheLastFibre_data();
    void rangesUpToTheLastFibre();
    void distanceShownGroupedAndEditedPlain();
    void groupsFollowTheirBoxes();
    void onlyDrawer();
    void stacsOrdered_data();
    void stacsOrdered();
    void cableTexts();
    void fiberCountFilter();
    void unreadableFiberCountChangesNothing_data();
    void unreadableFiberCountChangesNothing();
    void unreadableCountIgnoredWithoutCableLabels();
    void acceptedRecordIsShownNextTime();
    void cancelKeepsRecord();
    void focusWhenCableGroupIsOff();

private:
    // Shared by the tests that never press OK and so need neither recorder.
    TReport FHost;
};

// Runs the whole path through Execute: the callback acts while the dialog is open, and the
// caller's record is checked after it closes. Only the three STACs are typed, so the distance
// stays 0 and the one message is the confirm question, which the recorder answers with Yes unless
// told otherwise.
void TestDrawerDialog::firstRunWithDefaults()
{
    RunSeams seams;
    TRec_3MDrawer rec;
    const int result = executeWhile([&] { return TFiber_3MDrawer::Execute(seams.host, rec); }, [](QDialog* d) {
        // Keyboard focus is only settled once the window is active, so wait before asking for the
        // focused control.
        QVERIFY(QTest::qWaitForWindowActive(d));
        QCOMPARE(d->windowTitle(), QStringLiteral("3M Drawer Labels"));
        QCOMPARE(focusName(), QStringLiteral("edt_StacA"));
        for (const char* box : {"chbx_CableInfo", "chbx_EndPointInfo", "chbx_DrawerInfo"})
            QVERIFY(control<QCheckBox>(d, box)->isChecked());
        for (const char* grp : {"grp_CableInfo", "grp_EndPointInfo", "grp_DrawerInfo"})
            QVERIFY(control(d, grp)->isEnabled());
        // CBG, KBTX and PTB are only hints here, not values. An empty STAC fails the checks, which
        // is why all three are typed further down.
        QCOMPARE(control<QLineEdit>(d, "edt_StacA")->placeholderText(), QStringLiteral("CBG"));
        QCOMPARE(control<QLineEdit>(d, "edt_StacB")->placeholderText(), QStringLiteral("KBTX"));
        QCOMPARE(control<QLineEdit>(d, "edt_RemStac")->placeholderText(), QStringLiteral("PTB"));
        QCOMPARE(control<QComboBox>(d, "cb_Route")->currentText(), QStringLiteral("OFSO"));
        QCOMPARE(control<QSpinBox>(d, "spin_CableID")->value(), 1);
        QCOMPARE(control<QComboBox>(d, "cb_Fibers")->currentText(), QStringLiteral("24"));
        QCOMPARE(control<QSpinBox>(d, "spin_RemStartFib")->value(), 1);
        QCOMPARE(control<QSpinBox>(d, "spin_RemFibers")->value(), 12);
        QCOMPARE(control<QLineEdit>(d, "jce_Distance")->text(), QStringLiteral("0.000"));
        QCOMPARE(control<QSpinBox>(d, "spin_DrawerNo")->value(), 2);
        // QAbstractButton has no isDefault(), so the flag is read by its property name.
        QCOMPARE(control<QAbstractButton>(d, "btn_Ok")->property("default").toBool(), false);

        typeInto(control(d, "edt_StacA"), QStringLiteral("CBG"));
        typeInto(control(d, "edt_StacB"), QStringLiteral("KBTX"));
        typeInto(control(d, "edt_RemStac"), QStringLiteral("PTB"));
        click(d, "btn_Ok");
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(seams.messages.entries().size(), 1);
    const MessageRecorder::Entry& q = seams.messages.entries().front();
    QVERIFY(q.question);
    QCOMPARE(q.caption, QStringLiteral("Confirm"));
    QCOMPARE(q.text, QStringLiteral("Distance is 0\nIs this correct?"));
    QCOMPARE(seams.preview.firstTexts(), kDefaultPages);
    // Paper height and font size are the same for all three kinds of label. The label length test
    // below measures with the same size 16.
    for (const report::PreparedPage page : seams.preview.last()->pages) {
        QCOMPARE(page.paperHeight.value(), 9.0);
        QCOMPARE(page.boxes.front().box.Font.Size, 16);
    }
    // Execute hands the accepted values back through the record the caller passed in.
    QCOMPARE(rec.StacA, QStringLiteral("CBG"));
    QCOMPARE(rec.StacB, QStringLiteral("KBTX"));
    QCOMPARE(rec.RemStac, QStringLiteral("PTB"));
}

void TestDrawerDialog::checksInOrder_data()
{
    // Starting from a form that passes, each row spoils some controls (control=text, or
    // "-box" to uncheck a group's box) and names the first failure.
    QTest::addColumn<QStringList>("spoil");
    QTest::addColumn<QString>("message");
    // Object name of the control that must hold the focus after the message. It also tells equal
    // messages apart: "Fibers must be more than 0" is used for both cb_Fibers and spin_RemFibers.
    QTest::addColumn<QString>("focus");
    QTest::newRow("1 nothing checked")
        << QStringList{"-chbx_CableInfo", "-chbx_EndPointInfo", "-chbx_DrawerInfo"}
        << "Nothing is checked to be printed" << "chbx_CableInfo";
    QTest::newRow("2 stac A") << QStringList{"edt_StacA="} << "Stac A needs a value" << "edt_StacA";
    QTest::newRow("3 stac B") << QStringList{"edt_StacB="} << "Stac B needs a value" << "edt_StacB";
    // An empty count and a count of 0 are separate failures with separate messages.
    QTest::newRow("fibre count empty") << QStringList{"cb_Fibers="} << "Fibers needs a value" << "cb_Fibers";
    QTest::newRow("fibre count 0") << QStringList{"cb_Fibers=0"} << "Fibers must be more than 0" << "cb_Fibers";
    QTest::newRow("4 remote stac") << QStringList{"edt_RemStac="} << "Remote STAC needs a value" << "edt_RemStac";
    QTest::newRow("5 start fibre 0") << QStringList{"spin_RemStartFib=0"} << "Start fiber must be more than 0"
                                     << "spin_RemStartFib";
    QTest::newRow("5 start fibre negative") << QStringList{"spin_RemStartFib=-3"}
                                            << "Start fiber must be more than 0" << "spin_RemStartFib";
    QTest::newRow("6 fibres 0") << QStringList{"spin_RemFibers=0"} << "Fibers must be more than 0" << "spin_RemFibers";
    // The last fibre number is the largest 32-bit int, 2147483647. The most fibres allowed is
    // 2147483647 - start + 1, so starting on the last fibre leaves room for just 1.
    QTest::newRow("range past the last fibre")
        << QStringList{"spin_RemStartFib=2147483647", "spin_RemFibers=2147483647"}
        << "Fibers can be at most 1 from start fiber 2147483647" << "spin_RemFibers";
    // 12 fibres from 2147483637 would end on 2147483648, one too far, so the message offers 11.
    QTest::newRow("range one past the last fibre") << QStringList{"spin_RemStartFib=2147483637", "spin_RemFibers=12"}
                                                   << "Fibers can be at most 11 from start fiber 2147483637"
                                                   << "spin_RemFibers";
    // The distance is 0 as well, yet only the range message may appear: the range is checked
    // before the question is asked.
    QTest::newRow("range before the distance question")
        << QStringList{"spin_RemStartFib=2", "spin_RemFibers=2147483647", "jce_Distance=0"}
        << "Fibers can be at most 2147483646 from start fiber 2" << "spin_RemFibers";
    // The range would fail if it were checked. With the end point group off, the first failure is
    // the drawer number.
    QTest::newRow("range of an unchecked end point group")
        << QStringList{"-chbx_EndPointInfo", "spin_RemStartFib=2147483647", "spin_RemFibers=2147483647",
                       "spin_DrawerNo=0"}
        << "Drawer No must be more than 0" << "spin_DrawerNo";
    QTest::newRow("8 drawer 0") << QStringList{"spin_DrawerNo=0"} << "Drawer No must be more than 0" << "spin_DrawerNo";
    QTest::newRow("8 drawer negative") << QStringList{"spin_DrawerNo=-1"} << "Drawer No must be more than 0"
                                       << "spin_DrawerNo";
    // The spoiled controls are listed from last to first, so the result shows that the dialog's
    // check order decides, not the order of typing.
    QTest::newRow("first failure wins")
        << QStringList{"spin_DrawerNo=0", "spin_RemStartFib=0", "edt_RemStac=", "edt_StacB="}
        << "Stac B needs a value" << "edt_StacB";
    // A single blank passes the "needs a value" checks, so the run gets as far as the drawer
    // number.
    QTest::newRow("blanks are a value") << QStringList{"edt_StacA= ", "edt_RemStac= ", "spin_DrawerNo=0"}
                                        << "Drawer No must be more than 0" << "spin_DrawerNo";
    // Stac A and the cable fibre count are both empty but belong to the unchecked group. The first
    // failure is therefore the end point group's fibre count.
    QTest::newRow("unchecked cable group not checked")
        << QStringList{"-chbx_CableInfo", "edt_StacA=", "cb_Fibers=", "spin_RemFibers=0"}
        << "Fibers must be more than 0" << "spin_RemFibers";
    QTest::newRow("unchecked end point group not checked")
        << QStringList{"-chbx_EndPointInfo", "edt_RemStac=", "spin_RemStartFib=0", "spin_DrawerNo=0"}
        << "Drawer No must be more than 0" << "spin_DrawerNo";
}

// Applies one row's changes to a valid form and presses OK. A failed check must show exactly one
// message, focus the control at fault, print nothing, keep the dialog open and leave the record as
// it was.
void TestDrawerDialog::checksInOrder()
{
    QFETCH(QStringList, spoil);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    RunSeams seams;
    Drawer f(seams.host);
    f.fillValid();
    // Typing does not touch Rec; it changes only when OK passes every check. This copy is
    // therefore what Rec must still equal after the failure.
    const TRec_3MDrawer before = f.d.Rec;
    for (const QString& s : spoil) {
        // Only a leading minus means "uncheck". In "spin_RemStartFib=-3" the minus comes after the
        // equals sign, so it is part of the value.
        if (s.startsWith(u'-')) {
            // Clicks near the left edge, at half height, to land on the indicator. A check box
            // wider than its text ignores a click on the empty space, which is where the default
            // centre click could fall.
            QTest::mouseClick(control<QCheckBox>(&f.d, qPrintable(s.mid(1))), Qt::LeftButton, {},
                              QPoint(8, control<QCheckBox>(&f.d, qPrintable(s.mid(1)))->height() / 2));
            continue;
        }
        // Splits at the first equals sign. "edt_StacA=" gives an empty value, which clears the
        // control.
        const QString name = s.section(u'=', 0, 0);
        typeInto(control(&f.d, qPrintable(name)), s.section(u'=', 1));
    }
    click(&f.d, "btn_Ok");
    QCOMPARE(seams.messages.texts(), QStringList{message});
    QCOMPARE(focusName(), focus);
    QCOMPARE(seams.preview.shows(), 0);
    QVERIFY(f.d.isVisible());
    QVERIFY(f.d.Rec == before);
}

void TestDrawerDialog::textsPastLabelLimits_data()
{
    // From a form that passes, the pasted text is what is too much; an empty message means
    // the run is made.
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("message");   // a pattern
    // Far more letters than a 10 m label can hold, so these rows fail whatever the exact letter
    // width is.
    const QString tooLong = QString(2000, u'W');
    // The measured length depends on the font, so the pattern accepts any value from 10.00 to
    // 19.99 m.
    const QString length = QStringLiteral(" would make a label 1\\d\\.\\d\\d m long, longer than the 10 m a label can be");
    // Sorted after Stac B on the label, yet the edit to mend is Stac A's.
    QTest::newRow("stac A") << "edt_StacA" << tooLong << "Stac A" + length;
    QTest::newRow("stac B") << "edt_StacB" << tooLong << "Stac B" + length;
    QTest::newRow("remote stac") << "edt_RemStac" << tooLong << "Remote STAC" + length;
    // Finds the largest number of Ws that still fits by measuring the real end point label, with
    // its range and distance text, instead of relying on a fixed count that would change with the
    // font. Apart from the STAC and the distance, the record keeps the defaults the dialog also
    // starts from.
    const int fits = longestFitting([](int n) {
        TRec_3MDrawer rec;
        rec.RemStac = QString(n, u'W');
        rec.Distance = 15000;   // 1.5 km, as fillValid types it
        return LabelLayout::tapeLabelLengthMm(DrawerTexts::endPointLabel(rec), 16);
    });
    QTest::newRow("remote stac just fits") << "edt_RemStac" << QString(fits, u'W') << "";
    // One more W passes the limit by too little to show in two decimals, so the message reads
    // 10.00 m although the label is too long.
    QTest::newRow("remote stac one letter over") << "edt_RemStac" << QString(fits + 1, u'W')
                                                 << "Remote STAC would make a label 10\\.00 m long, longer than the 10 m a label can be";
}

// A row without a message must print all four pages and close the dialog. Other rows must be
// refused with the focus on the edit that holds the long text, even when ordering the STACs moves
// that text to second place on the label.
void TestDrawerDialog::textsPastLabelLimits()
{
    QFETCH(QString, edit);
    QFETCH(QString, pasted);
    QFETCH(QString, message);
    RunSeams seams;
    Drawer f(seams.host);
    f.fillValid();
    const TRec_3MDrawer before = f.d.Rec;
    pasteInto(control(&f.d, qPrintable(edit)), pasted);
    click(&f.d, "btn_Ok");
    if (message.isEmpty()) {
        QCOMPARE(seams.messages.texts(), QStringList());
        QCOMPARE(seams.preview.pageCount(), 4);
        QCOMPARE(seams.preview.firstTexts().at(2), pasted + " FIB 1-12 (1.5 KM)");
        QCOMPARE(report::preparedLimitProblem(*seams.preview.last()), QString());
        QVERIFY(!f.d.isVisible());
        return;
    }
    QCOMPARE(seams.messages.texts().size(), 1);
    const QString shown = seams.messages.texts().front();
    // Anchored at both ends, so the whole message has to match and not just a part of it. On
    // failure the text actually shown is printed.
    QVERIFY2(QRegularExpression(QLatin1Char('^') + message + QLatin1Char('$')).match(shown).hasMatch(), qPrintable(shown));
    QCOMPARE(focusName(), edit);
    QCOMPARE(seams.preview.shows(), 0);
    QVERIFY(f.d.isVisible());
    QVERIFY(f.d.Rec == before);
}

// Answering No sends the user back to the distance and prints nothing. Answering Yes lets the
// remaining checks run, shown here by a drawer number of 0 that is reported only after the
// question.
void TestDrawerDialog::distanceZeroAnsweredNo()
{
    RunSeams seams;
    Drawer f(seams.host);
    f.fillValid();
    typeInto(control(&f.d, "jce_Distance"), QStringLiteral("0"));
    // Moves the focus off the distance first, so that finding it there later proves the dialog put
    // it back.
    control(&f.d, "edt_StacA")->setFocus();
    // The answer has to be queued before the click, because the question is asked while OK is
    // being handled. It holds for one question only; the second OK gets Yes again.
    seams.messages.answerNext(false);
    click(&f.d, "btn_Ok");
    QCOMPARE(seams.messages.entries().size(), 1);
    QVERIFY(seams.messages.entries().front().question);
    QCOMPARE(focusName(), QStringLiteral("jce_Distance"));
    QCOMPARE(seams.preview.shows(), 0);
    QVERIFY(f.d.isVisible());

    // Yes goes on to the drawer check.
    typeInto(control(&f.d, "spin_DrawerNo"), QStringLiteral("0"));
    // Drops the first round's question so the list below holds the second round alone.
    seams.messages.clear();
    click(&f.d, "btn_Ok");
    QCOMPARE(seams.messages.texts(), (QStringList{"Distance is 0\nIs this correct?", "Drawer No must be more than 0"}));
}

// The label shows the distance without grouping commas or trailing zeros and with at most four
// decimals. Characters the edit refuses are skipped while the rest is kept, so "1a2" becomes 12
// and the fifth decimal of 2.00051 is lost.
void TestDrawerDialog::distanceTexts_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("label");
    QTest::newRow("12.5") << "12.5" << "PTB FIB 1-12 (12.5 KM)";
    QTest::newRow("3.25") << "3.25" << "PTB FIB 1-12 (3.25 KM)";
    QTest::newRow("7") << "7" << "PTB FIB 1-12 (7 KM)";
    QTest::newRow("0.125") << "0.125" << "PTB FIB 1-12 (0.125 KM)";
    QTest::newRow("four decimals") << "2.0005" << "PTB FIB 1-12 (2.0005 KM)";
    QTest::newRow("fifth decimal refused") << "2.00051" << "PTB FIB 1-12 (2.0005 KM)";
    QTest::newRow("grouped") << "1,234.5" << "PTB FIB 1-12 (1234.5 KM)";
    QTest::newRow("letters refused") << "1a2" << "PTB FIB 1-12 (12 KM)";
    // Only a distance of exactly 0 raises the question; a negative one is printed as it is.
    QTest::newRow("negative not asked") << "-2" << "PTB FIB 1-12 (-2 KM)";
}

void TestDrawerDialog::distanceTexts()
{
    QFETCH(QString, typed);
    QFETCH(QString, label);
    RunSeams seams;
    Drawer f(seams.host);
    f.fillValid();
    typeInto(control(&f.d, "jce_Distance"), typed);
    click(&f.d, "btn_Ok");
    QVERIFY(seams.messages.entries().isEmpty());
    QCOMPARE(seams.preview.pageCount(), 4);
    QCOMPARE(seams.preview.firstTexts().at(2), label);
}

// Ranges that end exactly on the largest int must still print. The last fibre is start + fibers -
// 1, so 2147483636 and 12 give 2147483647. Adding the two before subtracting would already reach
// 2147483648 and overflow an int, so changes to the check or the label text need care.
void TestDrawerDialog::rangesUpToTheLastFibre_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("fibers");
    QTest::addColumn<QString>("label");
    QTest::newRow("last fibre alone") << "2147483647" << "1" << "PTB FIB 2147483647-2147483647 (1.5 KM)";
    QTest::newRow("ends on the last fibre") << "2147483636" << "12" << "PTB FIB 2147483636-2147483647 (1.5 KM)";
    QTest::newRow("every fibre") << "1" << "2147483647" << "PTB FIB 1-2147483647 (1.5 KM)";
}

void TestDrawerDialog::rangesUpToTheLastFibre()
{
    QFETCH(QString, start);
    QFETCH(QString, fibers);
    QFETCH(QString, label);
    RunSeams seams;
    Drawer f(seams.host);
    f.fillValid();
    typeInto(control(&f.d, "spin_RemStartFib"), start);
    typeInto(control(&f.d, "spin_RemFibers"), fibers);
    click(&f.d, "btn_Ok");
    QVERIFY(seams.messages.entries().isEmpty());
    QCOMPARE(seams.preview.pageCount(), 4);
    QCOMPARE(seams.preview.firstTexts().at(2), label);
    QCOMPARE(f.d.Rec.RemStartFib, start.toInt());
    QCOMPARE(f.d.Rec.RemFibers, fibers.toInt());
}

void TestDrawerDialog::distanceShownGroupedAndEditedPlain()
{
    TRec_3MDrawer rec;
    // The digit separator marks the decimal point: the last four digits are the fraction.
    rec.Distance = 12345'6789;   // 12345.6789 km
    Drawer f(FHost, rec);
    auto* edit = control<FixedPointEdit>(&f.d, "jce_Distance");
    // Without the focus the edit groups thousands and rounds to three decimals, so .6789 shows as
    // .679. With the focus it shows the plain number with all four.
    QCOMPARE(edit->text(), QStringLiteral("12,345.679"));
    edit->setFocus();
    QCOMPARE(edit->text(), QStringLiteral("12345.6789"));
    // Leaving without a change keeps all four decimals.
    control(&f.d, "spin_DrawerNo")->setFocus();
    QCOMPARE(edit->text(), QStringLiteral("12,345.679"));
    // Had the edit read its rounded display back on leaving, the value would now be 123456790.
    QCOMPARE(edit->value(), qint64(123456789));
}

// Unchecking a box disables its group, and Qt disables the group's children along with it. The
// other groups are left alone.
void TestDrawerDialog::groupsFollowTheirBoxes()
{
    Drawer f(FHost);
    auto* box = control<QCheckBox>(&f.d, "chbx_CableInfo");
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    QVERIFY(!box->isChecked());
    QVERIFY(!control(&f.d, "grp_CableInfo")->isEnabled());
    QVERIFY(!control(&f.d, "edt_StacA")->isEnabled());
    // The box must stay usable while its group is disabled, or the user could not switch the group
    // on again.
    QVERIFY(box->isEnabled());
    QVERIFY(control(&f.d, "grp_EndPointInfo")->isEnabled());
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    QVERIFY(control(&f.d, "grp_CableInfo")->isEnabled());

    // Loaded flags set the groups before the dialog is shown.
    TRec_3MDrawer rec;
    rec.EndPointInfo = false;
    // Never shown: the group states must be right as soon as LoadControls returns.
    TFiber_3MDrawer d(FHost);
    d.Rec = rec;
    d.LoadControls();
    QVERIFY(!control(&d, "grp_EndPointInfo")->isEnabled());
    QVERIFY(control(&d, "grp_CableInfo")->isEnabled());
}

// No STAC or distance is filled in. With the cable and end point groups off, neither the empty
// fields nor the distance of 0 may raise a message, and one page is printed.
void TestDrawerDialog::onlyDrawer()
{
    RunSeams seams;
    Drawer f(seams.host);
    for (const char* name : {"chbx_CableInfo", "chbx_EndPointInfo"}) {
        auto* box = control<QCheckBox>(&f.d, name);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    }
    click(&f.d, "btn_Ok");
    QVERIFY(seams.messages.entries().isEmpty());
    QCOMPARE(seams.preview.firstTexts(), QStringList{"D2"});
    QVERIFY(!f.d.Rec.CableInfo && !f.d.Rec.EndPointInfo && f.d.Rec.DrawerInfo);
}

// Each row gives the STACs as typed, the cable label expected and the order in which the record
// must store them. The smaller text goes first, and equal texts are allowed.
void TestDrawerDialog::stacsOrdered_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("recA");
    QTest::addColumn<QString>("recB");
    QTest::newRow("swapped") << "KBTX" << "CBG" << "CBG-KBTX OFSO 0001 (24)" << "CBG" << "KBTX";
    QTest::newRow("in order") << "CBG" << "KBTX" << "CBG-KBTX OFSO 0001 (24)" << "CBG" << "KBTX";
    QTest::newRow("equal") << "CBG" << "CBG" << "CBG-CBG OFSO 0001 (24)" << "CBG" << "CBG";
}

void TestDrawerDialog::stacsOrdered()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(QString, label);
    QFETCH(QString, recA);
    QFETCH(QString, recB);
    RunSeams seams;
    TRec_3MDrawer rec;
    executeWhile([&] { return TFiber_3MDrawer::Execute(seams.host, rec); }, [&](QDialog* d) {
        typeInto(control(d, "edt_StacA"), a);
        typeInto(control(d, "edt_StacB"), b);
        typeInto(control(d, "edt_RemStac"), QStringLiteral("PTB"));
        click(d, "btn_Ok");
    });
    // The first two pages are the two copies of the cable label.
    QCOMPARE(seams.preview.firstTexts().mid(0, 2), (QStringList{label, label}));
    QCOMPARE(rec.StacA, recA);
    QCOMPARE(rec.StacB, recB);
    // The next opening shows them in that order.
    executeWhile([&] { return TFiber_3MDrawer::Execute(seams.host, rec); }, [&](QDialog* d) {
        QCOMPARE(control<QLineEdit>(d, "edt_StacA")->text(), recA);
        QCOMPARE(control<QLineEdit>(d, "edt_StacB")->text(), recB);
        click(d, "btn_Cancel");
    });
}

// Changes every part of the cable, end point and drawer texts. Cable number 12 is padded to 0012,
// and 12 fibres from 13 end at 13 + 12 - 1 = 24.
void TestDrawerDialog::cableTexts()
{
    RunSeams seams;
    Drawer f(seams.host);
    f.fillValid();
    auto* route = control<QComboBox>(&f.d, "cb_Route");
    route->setFocus();
    // One step down the list moves from the default OFSO to the next route.
    QTest::keyClick(route, Qt::Key_Down);
    QCOMPARE(route->currentText(), QStringLiteral("OFSU"));
    typeInto(control(&f.d, "spin_CableID"), QStringLiteral("12"));
    typeInto(control(&f.d, "cb_Fibers"), QStringLiteral("144"));
    typeInto(control(&f.d, "spin_RemStartFib"), QStringLiteral("13"));
    typeInto(control(&f.d, "spin_RemFibers"), QStringLiteral("12"));
    typeInto(control(&f.d, "spin_DrawerNo"), QStringLiteral("7"));
    click(&f.d, "btn_Ok");
    QCOMPARE(seams.preview.firstTexts(),
             (QStringList{"CBG-KBTX OFSU 0012 (144)", "CBG-KBTX OFSU 0012 (144)", "PTB FIB 13-24 (1.5 KM)", "D7"}));

    // A five-digit cable number keeps its digits.
    Drawer g(seams.host);
    g.fillValid();
    typeInto(control(&g.d, "spin_CableID"), QStringLiteral("12345"));
    click(&g.d, "btn_Ok");
    // The preview recorder reports the latest run, so this is the second dialog's first page.
    QCOMPARE(seams.preview.firstTexts().front(), QStringLiteral("CBG-KBTX OFSO 12345 (24)"));
}

// Only the digits of the typed text get through, while the editing and navigation keys must still
// work.
void TestDrawerDialog::fiberCountFilter()
{
    Drawer f(FHost);
    QLineEdit* edit = fibersEdit(&f.d);
    typeInto(control(&f.d, "cb_Fibers"), QStringLiteral("1a2 B-3."));
    QCOMPARE(edit->text(), QStringLiteral("123"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(edit->text(), QStringLiteral("12"));
    // Left puts the cursor between the 1 and the 2, so Delete removes the 2.
    QTest::keyClick(edit, Qt::Key_Left);
    QTest::keyClick(edit, Qt::Key_Delete);
    QCOMPARE(edit->text(), QStringLiteral("1"));
    // Tab must not be swallowed by the filter; it leads on to the next group's box.
    QTest::keyClick(edit, Qt::Key_Tab);
    QCOMPARE(focusName(), QStringLiteral("chbx_EndPointInfo"));
}

// Texts that cannot be read as a count: one has a letter, one exceeds the largest int, one is not
// a whole number.
void TestDrawerDialog::unreadableFiberCountChangesNothing_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::newRow("letters") << "12A";
    QTest::newRow("too large") << "99999999999";
    QTest::newRow("decimal") << "2.5";
}

// Several valid fields are changed along with the bad count. None of them may reach the record,
// neither at the refused OK nor after Cancel.
void TestDrawerDialog::unreadableFiberCountChangesNothing()
{
    QFETCH(QString, pasted);
    RunSeams seams;
    TRec_3MDrawer rec;
    rec.StacA = QStringLiteral("OLD");
    rec.StacB = QStringLiteral("OLDER");
    rec.Distance = 10000;
    const TRec_3MDrawer before = rec;
    const int result = executeWhile([&] { return TFiber_3MDrawer::Execute(seams.host, rec); }, [&](QDialog* d) {
        typeInto(control(d, "edt_StacA"), QStringLiteral("NEW"));
        typeInto(control(d, "edt_StacB"), QStringLiteral("NEWER"));
        typeInto(control(d, "spin_CableID"), QStringLiteral("9"));
        typeInto(control(d, "edt_RemStac"), QStringLiteral("PTB"));
        // Paste goes past the key filter.
        pasteInto(fibersEdit(d), pasted);
        QCOMPARE(fibersEdit(d)->text(), pasted);
        control(d, "edt_StacA")->setFocus();
        click(d, "btn_Ok");
        QCOMPARE(seams.messages.texts(), QStringList{QStringLiteral("\"%1\" is not a valid number of fibers").arg(pasted)});
        QCOMPARE(focusName(), QStringLiteral("cb_Fibers"));
        QVERIFY(d->isVisible());
        // Execute opened this dialog, so the QDialog pointer can be cast back to read Rec while it
        // is still open.
        QVERIFY(static_cast<TFiber_3MDrawer*>(d)->Rec == before);
        click(d, "btn_Cancel");
    });
    QCOMPARE(result, int(QDialog::Rejected));
    QCOMPARE(seams.preview.shows(), 0);
    QVERIFY(rec == before);
}

void TestDrawerDialog::unreadableCountIgnoredWithoutCableLabels()
{
    // Without cable labels the count is neither checked nor stored.
    RunSeams seams;
    Drawer f(seams.host);
    f.fillValid();
    pasteInto(fibersEdit(&f.d), QStringLiteral("x"));
    auto* box = control<QCheckBox>(&f.d, "chbx_CableInfo");
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    click(&f.d, "btn_Ok");
    QVERIFY(seams.messages.entries().isEmpty());
    QCOMPARE(seams.preview.pageCount(), 2);
    // The default count stays because the pasted "x" is not stored.
    QCOMPARE(f.d.Rec.Fibers, 24);
    // Only the count is left out: the STACs of the unchecked cable group are stored as usual.
    QCOMPARE(f.d.Rec.StacA, QStringLiteral("CBG"));
}

// Accepts one run, then opens the dialog again with the same record. STACs come back in capitals
// and in order, and the fields of the unchecked end point group are remembered although its label
// was not printed.
void TestDrawerDialog::acceptedRecordIsShownNextTime()
{
    RunSeams seams;
    TRec_3MDrawer rec;
    executeWhile([&] { return TFiber_3MDrawer::Execute(seams.host, rec); }, [](QDialog* d) {
        typeInto(control(d, "edt_StacA"), QStringLiteral("skn"));
        typeInto(control(d, "edt_StacB"), QStringLiteral("abc"));
        typeInto(control(d, "cb_Fibers"), QStringLiteral("48"));
        typeInto(control(d, "edt_RemStac"), QStringLiteral("ptb"));
        typeInto(control(d, "spin_RemStartFib"), QStringLiteral("25"));
        typeInto(control(d, "jce_Distance"), QStringLiteral("3.25"));
        typeInto(control(d, "spin_DrawerNo"), QStringLiteral("4"));
        auto* box = control<QCheckBox>(d, "chbx_EndPointInfo");
        // Unchecked only after the group's fields are typed, because a disabled field takes no
        // input.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        click(d, "btn_Ok");
    });
    QCOMPARE(seams.preview.firstTexts(), (QStringList{"ABC-SKN OFSO 0001 (48)", "ABC-SKN OFSO 0001 (48)", "D4"}));
    QCOMPARE(rec.StacA, QStringLiteral("ABC"));
    QCOMPARE(rec.Fibers, 48);
    QCOMPARE(rec.RemStartFib, 25);
    // 3.25 km in ten-thousandths; the second opening shows it as 3.250, the form without focus.
    QCOMPARE(rec.Distance, qint64(32500));
    QVERIFY(!rec.EndPointInfo);
    executeWhile([&] { return TFiber_3MDrawer::Execute(seams.host, rec); }, [](QDialog* d) {
        QCOMPARE(control<QLineEdit>(d, "edt_StacA")->text(), QStringLiteral("ABC"));
        QCOMPARE(control<QLineEdit>(d, "edt_StacB")->text(), QStringLiteral("SKN"));
        QCOMPARE(control<QComboBox>(d, "cb_Fibers")->currentText(), QStringLiteral("48"));
        QCOMPARE(control<QLineEdit>(d, "edt_RemStac")->text(), QStringLiteral("PTB"));
        QCOMPARE(control<QLineEdit>(d, "jce_Distance")->text(), QStringLiteral("3.250"));
        QVERIFY(!control<QCheckBox>(d, "chbx_EndPointInfo")->isChecked());
        QVERIFY(!control(d, "grp_EndPointInfo")->isEnabled());
        click(d, "btn_Cancel");
    });
}

// Even after a refused OK, Cancel must leave the caller's record exactly as it was passed in.
void TestDrawerDialog::cancelKeepsRecord()
{
    RunSeams seams;
    TRec_3MDrawer rec;
    rec.StacA = QStringLiteral("CBG");
    const TRec_3MDrawer before = rec;
    const int result = executeWhile([&] { return TFiber_3MDrawer::Execute(seams.host, rec); }, [](QDialog* d) {
        typeInto(control(d, "edt_StacA"), QStringLiteral("ZZZ"));
        typeInto(control(d, "spin_DrawerNo"), QStringLiteral("0"));
        click(d, "btn_Ok");   // fails: drawer number
        click(d, "btn_Cancel");
    });
    QCOMPARE(result, int(QDialog::Rejected));
    QVERIFY(rec == before);
}

// On opening, the focus goes to the first field of the first group that is switched on: the remote
// STAC without the cable group, the drawer number without both.
void TestDrawerDialog::focusWhenCableGroupIsOff()
{
    TRec_3MDrawer rec;
    rec.CableInfo = false;
    {
        // The inner scope destroys this dialog before the next one opens, so the two do not
        // compete for the focus.
        Drawer f(FHost, rec);
        QCOMPARE(focusName(), QStringLiteral("edt_RemStac"));
    }
    rec.EndPointInfo = false;
    {
        Drawer f(FHost, rec);
        QCOMPARE(focusName(), QStringLiteral("spin_DrawerNo"));
    }
}

// Supplies main with an application object and runs the slots. The .moc include after it is needed
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestDrawerDialog)
#include "test_drawer_dialog.moc"
