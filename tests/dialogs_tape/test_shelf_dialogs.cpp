// The ATN, NG and SAS-D shelf dialogs: checks, label lists, defaults, and the main window's
// records going in and out through the navigator's actions.
#include "DialogDriver.h"
#include "LabelLayout.h"
#include "LongestText.h"
#include "PreparedFile.h"
#include "uMain.h"
#include "uSystem_ATN.h"
#include "uSystem_NG.h"
#include "uSystem_SASD.h"

#include <QAction>
#include <QPushButton>
#include <QSpinBox>

#include <memory>

namespace {

// Any kind other than "ATN" and "NG" gives the SAS-D dialog, so a data row must spell its kind
// exactly. LoadControls runs before the dialog is handed over, because the tests read defaults and
// type into the controls straight away. The host has to outlive the dialog: the tests declare it
// first or keep it as a member.
std::unique_ptr<QDialog> makeShelf(TReport& host, const QString& kind)
{
    if (kind == QStringLiteral("ATN")) {
        auto d = std::make_unique<TSystem_ATN>(host);
        d->LoadControls();
        return d;
    }
    if (kind == QStringLiteral("NG")) {
        auto d = std::make_unique<TSystem_NG>(host);
        d->LoadControls();
        return d;
    }
    auto d = std::make_unique<TSystem_SASD>(host);
    d->LoadControls();
    return d;
}

// "control=text" entries typed in order.
void typeAll(QWidget* d, const QStringList& entries)
{
    // The control's name stands before the first '=' and its text is all that follows, so the text
    // may hold '=' itself. "edt_NodeID=SKN+001" puts SKN+001 into edt_NodeID.
    for (const QString& e : entries)
        typeInto(control(d, qPrintable(e.section(u'=', 0, 0))), e.section(u'=', 1));
}

} // namespace

// QtTest runs a slot once for each row of the _data slot named after it. The tests that press OK
// in a dialog made by makeShelf take a fresh RunSeams and read its message and preview recorders
// afterwards. recordsThroughMainWindow sets up the two recorders itself, because the report there
// belongs to the main window.
class TestShelfDialogs : public QObject {
    Q_OBJECT
private slots:
    void checksInOrder_data();
    void checksInOrder();
    void labels_data();
    void labels();
    void textsPastLabelLimits_data();
    void textsPastLabelLimits();
    void firstRunShowsDefaults_data();
    void firstRunShowsDefaults();
    void enterPressesOkOnlyInSasd();
    void recordsThroughMainWindow_data();
    void recordsThroughMainWindow();

private:
    // Host for firstRunShowsDefaults, which never presses OK. One test object serves all rows, so
    // a test that fills the report would leave its pages here for the next.
    TReport FHost;
};

void TestShelfDialogs::checksInOrder_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // Passes the node ID and node IP checks, so that the rows using it reach the checks made after
    // them.
    const QStringList node{"edt_NodeID=SKN+001", "edt_NodeIP=192.168.1.91"};
    for (const char* kind : {"ATN", "NG", "SAS-D"}) {
        QTest::addRow("%s node ID", kind) << kind << QStringList{"edt_NodeIP=1.2.3.4"} << "Node ID needs a value"
                                          << "edt_NodeID";
        QTest::addRow("%s node IP", kind) << kind << QStringList{"edt_NodeID=SKN"} << "Node IP needs a value"
                                          << "edt_NodeIP";
        // With both fields empty the ID is the one named, which fixes the order of the two checks.
        QTest::addRow("%s both empty", kind) << kind << QStringList{} << "Node ID needs a value" << "edt_NodeID";
    }
    QTest::newRow("NG management IP") << "NG" << node << "Management IP needs a value" << "edt_ManIP";
    // Follows the row above by one field: with the management IP filled in, the mask is the next
    // thing missed.
    QTest::newRow("NG mask") << "NG" << (node + QStringList{"edt_ManIP=10.1.15.1"})
                             << "Management IP Mask needs a value" << "edt_Mask";
    // These two rows need the spin box to hand over 0 and -7 as typed. Were the value corrected to
    // 1 on the way, the check would pass and no message would come.
    QTest::newRow("SAS-D VLAN 0") << "SAS-D" << (node + QStringList{"spin_VLAN=0"}) << "VLAN must be more than 0"
                                  << "spin_VLAN";
    QTest::newRow("SAS-D VLAN negative") << "SAS-D" << (node + QStringList{"spin_VLAN=-7"})
                                         << "VLAN must be more than 0" << "spin_VLAN";
}

void TestShelfDialogs::checksInOrder()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, typed);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    RunSeams seams;
    std::unique_ptr<QDialog> d = makeShelf(seams.host, kind);
    // The focus is compared below, and Qt gives keyboard focus to a widget only while its window
    // is active.
    showAndActivate(d.get());
    typeAll(d.get(), typed);
    click(d.get(), "btn_Ok");
    // The whole list is compared, so a second message fails the test too: the first check that
    // fails must end the checking.
    QCOMPARE(seams.messages.texts(), QStringList{message});
    QCOMPARE(focusName(), focus);
    QCOMPARE(seams.preview.shows(), 0);
    QVERIFY(d->isVisible());
}

void TestShelfDialogs::labels_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QStringList>("pages");
    // The ID is typed in lower case and expected in upper case. It stands on its label without a
    // prefix here, while NG puts NODE ID before it.
    QTest::newRow("ATN") << "ATN" << QStringList{"spin_Shelf=2", "edt_NodeID=skn+001", "edt_NodeIP=192.168.1.91"}
                         << QStringList{"SHELF 2", "SKN+001", "IP 192.168.1.91"};
    QTest::newRow("NG") << "NG"
                        << QStringList{"edt_NodeID=SKN+001", "edt_NodeIP=192.168.1.91", "edt_ManIP=10.1.15.1",
                                       "edt_Mask=255.255.255.248"}
                        << QStringList{"SHELF 1", "NODE ID SKN+001", "NODE IP 192.168.1.91", "MAN IP 10.1.15.1",
                                       "MASK 255.255.255.248"};
    // Every field is filled, giving seven labels. Circuit and serial are typed in lower case, and
    // the faults number 0800 replaces the default one and gets FAULTS TEL before it.
    QTest::newRow("SAS-D all") << "SAS-D"
                               << QStringList{"spin_Shelf=3", "edt_NodeID=N", "edt_NodeIP=I", "spin_VLAN=204",
                                              "edt_Circuit=tml1005635", "edt_Serial=ws2637997", "edt_Faults=0800"}
                               << QStringList{"SHELF 3", "N", "IP I", "VLAN 204", "CIRCUIT TML1005635",
                                              "SERIAL WS2637997", "FAULTS TEL 0800"};
}

void TestShelfDialogs::labels()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, typed);
    QFETCH(QStringList, pages);
    RunSeams seams;
    seams.host.frxReport.AddPage();   // an earlier run's page must not stay
    std::unique_ptr<QDialog> d = makeShelf(seams.host, kind);
    showAndActivate(d.get());
    typeAll(d.get(), typed);
    click(d.get(), "btn_Ok");
    QVERIFY(seams.messages.entries().isEmpty());
    // Comparing the full list also catches the page added above: if it had stayed, there would be
    // one text too many.
    QCOMPARE(seams.preview.firstTexts(), pages);
    for (const report::PreparedPage page : seams.preview.last()->pages) {
        QCOMPARE(page.paperHeight.value(), 9.0);
        QCOMPARE(page.boxes.front().box.Font.Size, 16);
    }
    QCOMPARE(d->result(), int(QDialog::Accepted));
    QVERIFY(!d->isVisible());
}

void TestShelfDialogs::textsPastLabelLimits_data()
{
    // The typed entries make every other check pass; the pasted text is what is too much.
    // An empty message means the run is made.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("message");   // a pattern
    QTest::addColumn<QString>("focus");
    const QStringList node{"edt_NodeID=N", "edt_NodeIP=I"};
    // NG refuses an empty management IP or mask before it makes labels, so its rows need these two
    // as well.
    const QStringList ng = node + QStringList{"edt_ManIP=M", "edt_Mask=K"};
    // Long enough to pass 10 m at the shelf labels' font size, yet well under 10000 characters, so
    // the length is what gets refused and not the character count.
    const QString tooLong = QString(2000, u'W');
    // Part of a regular expression, hence the escaped points. It takes any length from 10.00 to
    // 19.99 m, so the rows do not depend on the exact width of a W.
    const QString length = QStringLiteral(" would make a label 1\\d\\.\\d\\d m long, longer than the 10 m a label can be");
    const QString chars = QStringLiteral(" would make a label of more than 10000 characters, more than a label can carry");
    QTest::newRow("ATN node ID") << "ATN" << node << "edt_NodeID" << tooLong << "Node ID" + length << "edt_NodeID";
    QTest::newRow("ATN node IP") << "ATN" << node << "edt_NodeIP" << tooLong << "Node IP" + length << "edt_NodeIP";
    QTest::newRow("NG node ID") << "NG" << ng << "edt_NodeID" << tooLong << "Node ID" + length << "edt_NodeID";
    QTest::newRow("NG management IP") << "NG" << ng << "edt_ManIP" << tooLong << "Management IP" + length << "edt_ManIP";
    QTest::newRow("NG mask") << "NG" << ng << "edt_Mask" << tooLong << "Management IP Mask" + length << "edt_Mask";
    QTest::newRow("SAS-D circuit") << "SAS-D" << node << "edt_Circuit" << tooLong << "Circuit No" + length
                                   << "edt_Circuit";
    // Narrow letters: 10 001 characters on a label shorter than 16 m.
    QTest::newRow("SAS-D serial, characters") << "SAS-D" << node << "edt_Serial" << QString(10001 - 7, u'I')
                                              << "Serial No" + chars << "edt_Serial";
    QTest::newRow("SAS-D faults") << "SAS-D" << node << "edt_Faults" << tooLong << "Faults No" + length
                                  << "edt_Faults";
    // Both texts are too long here, and the message must name the node ID, the first of the two on
    // the labels.
    QTest::newRow("first text wins") << "ATN" << QStringList{"edt_NodeID=N", "edt_NodeIP=" + tooLong}
                                     << "edt_NodeID" << tooLong << "Node ID" + length << "edt_NodeID";
    // The longest node IP whose label ("IP " and the text) fits in 10 m is made, and saved.
    const int fits = longestFitting([](int n) {
        return LabelLayout::tapeLabelLengthMm(QStringLiteral("IP ") + QString(n, u'W'), 16);
    });
    QTest::newRow("ATN node IP just fits") << "ATN" << node << "edt_NodeIP" << QString(fits, u'W') << "" << "";
    // One W more takes the label just past 10 m, so the length in the message still rounds to
    // 10.00.
    QTest::newRow("ATN node IP one letter over") << "ATN" << node << "edt_NodeIP" << QString(fits + 1, u'W')
                                                 << "Node IP would make a label 10\\.00 m long, longer than the 10 m a label can be"
                                                 << "edt_NodeIP";
}

void TestShelfDialogs::textsPastLabelLimits()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, typed);
    QFETCH(QString, edit);
    QFETCH(QString, pasted);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    RunSeams seams;
    std::unique_ptr<QDialog> d = makeShelf(seams.host, kind);
    showAndActivate(d.get());
    typeAll(d.get(), typed);
    pasteInto(control(d.get(), qPrintable(edit)), pasted);
    // Makes sure the edit has kept all of the text. A maximum length on it would cut the text
    // short, and the limit under test would not be reached.
    QCOMPARE(control<QLineEdit>(d.get(), qPrintable(edit))->text(), pasted);
    click(d.get(), "btn_Ok");
    if (message.isEmpty()) {
        QVERIFY(seams.messages.entries().isEmpty());
        QCOMPARE(seams.preview.shows(), 1);
        for (const report::PreparedPage page : seams.preview.last()->pages)
            QVERIFY(page.paperWidth.value() <= 10000);
        // The prepared report is held against its own limits as well, so a label the dialog lets
        // through at the very edge must also be acceptable there.
        QCOMPARE(report::preparedLimitProblem(*seams.preview.last()), QString());
        QVERIFY(!d->isVisible());
        return;
    }
    QCOMPARE(seams.messages.texts().size(), 1);
    const QString shown = seams.messages.texts().front();
    // The pattern is anchored at both ends, so the message has to match as a whole; a different
    // field name in front of it would fail.
    QVERIFY2(QRegularExpression(QLatin1Char('^') + message + QLatin1Char('$')).match(shown).hasMatch(), qPrintable(shown));
    QCOMPARE(focusName(), focus);
    QCOMPARE(seams.preview.shows(), 0);
    QVERIFY(d->isVisible());
}

void TestShelfDialogs::firstRunShowsDefaults_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("caption");
    QTest::newRow("ATN") << "ATN" << "ATN Shelf Labels";
    QTest::newRow("NG") << "NG" << "NG Shelf Labels";
    QTest::newRow("SAS-D") << "SAS-D" << "SAS-D Labels";
}

void TestShelfDialogs::firstRunShowsDefaults()
{
    QFETCH(QString, kind);
    QFETCH(QString, caption);
    std::unique_ptr<QDialog> d = makeShelf(FHost, kind);
    QCOMPARE(d->windowTitle(), caption);
    QCOMPARE(control<QSpinBox>(d.get(), "spin_Shelf")->value(), 1);
    // The edit is empty and shows its example as a placeholder, which is no value: OK pressed now
    // would be refused for the missing node ID.
    QCOMPARE(control<QLineEdit>(d.get(), "edt_NodeID")->text(), QString());
    QCOMPARE(control<QLineEdit>(d.get(), "edt_NodeID")->placeholderText(), QStringLiteral("SKN+001"));
    QCOMPARE(control<QLineEdit>(d.get(), "edt_NodeIP")->placeholderText(), QStringLiteral("192.168.1.91"));
    if (kind == QStringLiteral("NG")) {
        QCOMPARE(control<QLineEdit>(d.get(), "edt_ManIP")->text(), QString());
        QCOMPARE(control<QLineEdit>(d.get(), "edt_ManIP")->placeholderText(), QStringLiteral("10.1.15.1"));
        QCOMPARE(control<QLineEdit>(d.get(), "edt_Mask")->placeholderText(), QStringLiteral("255.255.255.248"));
        QCOMPARE(control(d.get(), "edt_NodeID")->toolTip(), QStringLiteral("Node ID"));
        QCOMPARE(control(d.get(), "edt_NodeIP")->toolTip(), QStringLiteral("Node IP address"));
        QCOMPARE(control(d.get(), "edt_ManIP")->toolTip(), QStringLiteral("Management IP address"));
        QCOMPARE(control(d.get(), "edt_Mask")->toolTip(), QStringLiteral("Management IP Mask"));
    }
    if (kind == QStringLiteral("SAS-D")) {
        QCOMPARE(control<QSpinBox>(d.get(), "spin_VLAN")->value(), 1);
        // Unlike circuit and serial, the faults number starts as real text, so it makes a label
        // even when the user types nothing there.
        QCOMPARE(control<QLineEdit>(d.get(), "edt_Faults")->text(), QStringLiteral("10214"));
        QCOMPARE(control<QLineEdit>(d.get(), "edt_Circuit")->placeholderText(), QStringLiteral("TML1005635"));
        QCOMPARE(control<QLineEdit>(d.get(), "edt_Serial")->placeholderText(), QStringLiteral("WS2637997"));
    }
    // Typed letters turn upper case.
    showAndActivate(d.get());
    typeInto(control(d.get(), "edt_NodeID"), QStringLiteral("skn+001"));
    QCOMPARE(control<QLineEdit>(d.get(), "edt_NodeID")->text(), QStringLiteral("SKN+001"));
}

void TestShelfDialogs::enterPressesOkOnlyInSasd()
{
    // One set of recorders serves all three dialogs, so the counts after the loop are totals over
    // the three.
    RunSeams seams;
    for (const char* kind : {"ATN", "NG", "SAS-D"}) {
        std::unique_ptr<QDialog> d = makeShelf(seams.host, QString::fromLatin1(kind));
        showAndActivate(d.get());
        const bool sasd = QByteArray(kind) == "SAS-D";
        QCOMPARE(control<QPushButton>(d.get(), "btn_Ok")->isDefault(), sasd);
        typeAll(d.get(), {"edt_NodeID=N", "edt_NodeIP=I"});
        // In ATN and NG, Return in an edit must leave the dialog open although all fields they
        // show here are not yet judged; in SAS-D it works like a click on OK.
        QTest::keyClick(control(d.get(), "edt_NodeIP"), Qt::Key_Return);
        QCOMPARE(d->isVisible(), !sasd);
    }
    QCOMPARE(seams.preview.shows(), 1);
    // The pages are SHELF 1, N, IP I, VLAN 1 and FAULTS TEL 10214. Circuit and serial were left
    // empty and make no page.
    QCOMPARE(seams.preview.pageCount(), 5);
}

void TestShelfDialogs::recordsThroughMainWindow_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("ATN") << "act_ATNShelf";
    QTest::newRow("NG") << "act_NGShelf";
    QTest::newRow("SAS-D") << "act_SASD";
}

void TestShelfDialogs::recordsThroughMainWindow()
{
    QFETCH(QString, action);
    // Stands before the main window, so that it is destroyed after it and still records whatever
    // the window reports while closing.
    MessageRecorder messages;
    TMain w;
    PreviewRecorder preview(w.Report);
    w.show();
    QAction* act = w.action(qPrintable(action));
    QVERIFY(act->isEnabled());
    // trigger returns when the dialog it opened has closed. The 0 is there because executeWhile is
    // given a call with a result, as Execute has elsewhere.
    auto run = [act] { act->trigger(); return 0; };
    const QStringList typed{"spin_Shelf=4", "edt_NodeID=skn+002", "edt_NodeIP=10.0.0.1"};
    // Without these two the NG dialog would refuse OK in the second opening and no run would be
    // made.
    const QStringList extra = action == QStringLiteral("act_NGShelf")
                                  ? QStringList{"edt_ManIP=10.1.15.1", "edt_Mask=255.0.0.0"}
                                  : QStringList{};

    // Edits then Cancel: the main window's records stay as they were.
    const TRec_ATN atn = w.Rec_ATN;
    const TRec_NG ng = w.Rec_NG;
    const TRec_SASD sasd = w.Rec_SASD;
    executeWhile(run, [&](QDialog* d) {
        typeAll(d, typed + extra);
        click(d, "btn_Cancel");
    });
    // All three records are compared, whichever action ran, so an action that writes to another
    // dialog's record is noticed.
    QVERIFY(w.Rec_ATN == atn && w.Rec_NG == ng && w.Rec_SASD == sasd);
    QCOMPARE(preview.shows(), 0);

    // OK: the next opening shows what was accepted.
    executeWhile(run, [&](QDialog* d) {
        typeAll(d, typed + extra);
        click(d, "btn_Ok");
    });
    QCOMPARE(preview.shows(), 1);
    QCOMPARE(preview.firstTexts().front(), QStringLiteral("SHELF 4"));
    executeWhile(run, [&](QDialog* d) {
        QCOMPARE(control<QSpinBox>(d, "spin_Shelf")->value(), 4);
        QCOMPARE(control<QLineEdit>(d, "edt_NodeID")->text(), QStringLiteral("SKN+002"));
        QCOMPARE(control<QLineEdit>(d, "edt_NodeIP")->text(), QStringLiteral("10.0.0.1"));
        // A failed check stores nothing either.
        typeInto(control(d, "edt_NodeID"), QString());
        // The shelf number is changed as well, to 9, so that a record stored in spite of the
        // refused ID would show.
        typeInto(control(d, "spin_Shelf"), QStringLiteral("9"));
        click(d, "btn_Ok");
        QCOMPARE(messages.last(), QStringLiteral("Node ID needs a value"));
        click(d, "btn_Cancel");
    });
    // Looks at the records after the third opening, which was refused and then cancelled. They
    // still hold the second opening's values: shelf 4 and not 9 for ATN.
    if (action == QStringLiteral("act_ATNShelf"))
        QCOMPARE(w.Rec_ATN.Shelf, 4);
    else if (action == QStringLiteral("act_NGShelf"))
        QCOMPARE(w.Rec_NG.Mask, QStringLiteral("255.0.0.0"));
    else
        QCOMPARE(w.Rec_SASD.NodeID, QStringLiteral("SKN+002"));
}

// Supplies main with a QApplication, which widgets need. The moc file is included below because a
// class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestShelfDialogs)
#include "test_shelf_dialogs.moc"
