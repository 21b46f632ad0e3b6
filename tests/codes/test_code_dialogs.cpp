// The Code choice of Simple Labels and Cable Flags, worked as a user works it: the pages OK
// makes carry codes that read back, and a text no code size carries keeps the dialog open
// with one sentence, the line selected, nothing made.
#include "CodeReaders.h"
#include "DialogDriver.h"
#include "LabelLayout.h"
#include "TestFiles.h"
#include "uCable_Flags.h"
#include "uReport.h"
#include "uSimple_Labels.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTreeView>
#include <QtTest>

namespace {

// Goes through the clipboard and the dialog's own paste action, as a user does, so whatever the
// clipboard held before is replaced. The action must be found by its object name, or the check
// ends the paste here.
void paste(QWidget* d, const QString& text)
{
    QApplication::clipboard()->setText(text);
    QAction* paste = control<QAction>(d, "act_Paste");
    QVERIFY2(paste, "Action doesn't exist: act_Paste");
    paste->trigger();
}

// The texts ZXing reads on a page rendered at the printer's resolution.
QStringList readPage(const report::PreparedPage& page, const QString& format, const QString& name)
{
    const QString png = savePagePng(page, 180, QStringLiteral("codes"), name);
    return codereaders::zxing(png, format);
}

} // namespace

// Each test builds its own dialog on the shared FHost and judges it by the two recorders:
// FMessages holds the sentences shown, FPreview the pages OK made. Both are new for each test, so
// every count starts from zero.
class TestCodeDialogs : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void simpleLabelsChoices();
    void simpleLabelsCodes_data();
    void simpleLabelsCodes();
    void simpleLabelsRefusesTooLong();
    void cableFlagsCodes();
    void cableFlagsRefuseTooLong();

private:
    // Declared before FPreview, which is built on it: members are destroyed in reverse order, so
    // the host outlives its recorder.
    TReport FHost;
    std::unique_ptr<MessageRecorder> FMessages;
    std::unique_ptr<PreviewRecorder> FPreview;
};

// Runs before each test and each data row. FHost lives as long as the test object, so its report
// is cleared here, or pages of the last run could be counted again.
void TestCodeDialogs::init()
{
    FHost.frxReport.Clear();
    FMessages = std::make_unique<MessageRecorder>();
    FPreview = std::make_unique<PreviewRecorder>(FHost);
}

void TestCodeDialogs::cleanup()
{
    FPreview.reset();
    FMessages.reset();
}

void TestCodeDialogs::simpleLabelsChoices()
{
    // The dialog is never shown here; its controls are found and worked without a window.
    TSimple_Labels d(FHost);
    auto* code = control<QComboBox>(&d, "cb_Code");
    QStringList items;
    for (int i = 0; i < code->count(); ++i)
        items << code->itemText(i);
    QCOMPARE(items, (QStringList{"None", "Micro QR", "Data Matrix", "Code 128"}));   // a QR on tape is a Micro QR
    QCOMPARE(code->currentText(), QStringLiteral("None"));
    QCOMPARE(code->accessibleName(), QStringLiteral("Code"));
    // Without a choice the pages are text boxes only, as they always were.
    paste(&d, QStringLiteral("P1\nP2\n"));
    click(&d, "btn_Ok");
    // The newline after P2 makes no third label: two lines, two pages.
    QCOMPARE(FPreview->pageCount(), 2);
    for (const report::PreparedPage page : FPreview->last()->pages) {
        QCOMPARE(page.boxes.size(), std::size_t(1));
        QVERIFY(!page.boxes.front().box.Code);
    }
}

void TestCodeDialogs::simpleLabelsCodes_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("tape");
    QTest::addColumn<QString>("format");
    // The row name goes into the image's file name and "format" is ZXing's name for the code, so
    // the Micro QR choice must read as MicroQRCode and not as QRCode.
    QTest::newRow("QR 9mm") << "Micro QR" << "9mm" << "MicroQRCode";
    QTest::newRow("Data Matrix 12mm") << "Data Matrix" << "12mm" << "DataMatrix";
    QTest::newRow("Code 128 9mm") << "Code 128" << "9mm" << "Code128";
}

void TestCodeDialogs::simpleLabelsCodes()
{
    QFETCH(QString, code);
    QFETCH(QString, tape);
    QFETCH(QString, format);
    TSimple_Labels d(FHost);
    showAndActivate(&d);
    chooseItem(&d, "cb_PrintEnds", tape);
    chooseItem(&d, "cb_Code", code);
    // The third line is empty on purpose and no newline follows the last, so the four lines must
    // give four pages.
    const QStringList lines{QStringLiteral("2A4S1C201P3"), QStringLiteral("SHELF 2"), QString(), QStringLiteral("P1")};
    paste(&d, lines.join(u'\n'));
    click(&d, "btn_Ok");
    QVERIFY(FMessages->entries().isEmpty());
    QCOMPARE(FPreview->pageCount(), 4);
    const auto& pages = FPreview->last()->pages;
    // Index 2, the empty line, has no code to read and is checked after the loop. The page count
    // compared above keeps these indexes in range.
    for (int i : {0, 1, 3}) {
        QCOMPARE(readPage(pages[std::size_t(i)], format, QStringLiteral("dialog-%1-%2").arg(QTest::currentDataTag()).arg(i + 1)),
                 QStringList{lines[i]});
        // Only the last text of the page is compared: the label's own text must still be there
        // beside the code.
        QCOMPARE(FPreview->pageTexts(i).back(), lines[i]);
    }
    // An empty line is an empty label: nothing to carry.
    QCOMPARE(pages[2].boxes.size(), std::size_t(1));
    QVERIFY(!pages[2].boxes.front().box.Code);
}

void TestCodeDialogs::simpleLabelsRefusesTooLong()
{
    TSimple_Labels d(FHost);
    showAndActivate(&d);
    // No tape is chosen, so the 9 mm in the message is the tape the dialog starts with.
    chooseItem(&d, "cb_Code", QStringLiteral("Micro QR"));
    paste(&d, QStringLiteral("P1\nSKN-SKN OEG 0001 P123\nP3\n"));
    click(&d, "btn_Ok");
    QCOMPARE(FMessages->texts(), QStringList{"Line 2 does not fit in a QR code on 9 mm tape: it holds the first 14 of its 21 characters"});
    QCOMPARE(focusName(), QStringLiteral("lb_Labels"));
    QCOMPARE(control<QListWidget>(&d, "lb_Labels")->currentRow(), 1);
    QVERIFY(d.isVisible());
    QCOMPARE(FPreview->shows(), 0);
    // The same line fits on 12 mm tape.
    FMessages->clear();
    // The dialog stayed open with its lines and its code choice, so changing the tape alone must
    // be enough for OK to make all three pages.
    chooseItem(&d, "cb_PrintEnds", QStringLiteral("12mm"));
    click(&d, "btn_Ok");
    QVERIFY(FMessages->entries().isEmpty());
    QCOMPARE(FPreview->pageCount(), 3);
}

void TestCodeDialogs::cableFlagsCodes()
{
    TCable_Flags d(FHost);
    showAndActivate(&d);
    typeInto(control<QLineEdit>(&d, "edt_PointA"), QStringLiteral("2A4S1C201P3"));
    typeInto(control<QLineEdit>(&d, "edt_PointB"), QStringLiteral("KBTX 12"));
    click(&d, "btn_Add");
    chooseItem(&d, "cb_Code", QStringLiteral("Data Matrix"));
    click(&d, "btn_Ok");
    QVERIFY(FMessages->entries().isEmpty());
    // One row of the list makes two flags, one for each end of the cable.
    QCOMPARE(FPreview->pageCount(), 2);
    const auto& pages = FPreview->last()->pages;
    // The texts have 11 and 7 characters, yet both flags must come out equally wide.
    QCOMPARE(pages[0].paperWidth.value(), pages[1].paperWidth.value());
    QCOMPARE(readPage(pages[0], QStringLiteral("DataMatrix"), QStringLiteral("dialog-flag-a")), QStringList{"2A4S1C201P3"});
    QCOMPARE(readPage(pages[1], QStringLiteral("DataMatrix"), QStringLiteral("dialog-flag-b")), QStringList{"KBTX 12"});
}

void TestCodeDialogs::cableFlagsRefuseTooLong()
{
    TCable_Flags d(FHost);
    showAndActivate(&d);
    // The first row fits, and so does point A of the second. Only the 15 characters of its point B
    // are too many, so the message has to name both the row and the point.
    for (const auto& [a, b] : {std::pair{QStringLiteral("P1"), QStringLiteral("P2")},
                               std::pair{QStringLiteral("2A4S1C201P3"), QStringLiteral("rack 3/port-123")}}) {
        typeInto(control<QLineEdit>(&d, "edt_PointA"), a);
        typeInto(control<QLineEdit>(&d, "edt_PointB"), b);
        click(&d, "btn_Add");
    }
    chooseItem(&d, "cb_Code", QStringLiteral("Micro QR"));
    click(&d, "btn_Ok");
    QCOMPARE(FMessages->texts(), QStringList{"Point B of row 2 does not fit in a QR code on 9 mm tape: it holds the first 14 of its 15 characters"});
    QCOMPARE(focusName(), QStringLiteral("vstLabels"));
    // Row 2 of the message is index 1 of the tree.
    QCOMPARE(control<QTreeView>(&d, "vstLabels")->currentIndex().row(), 1);
    QVERIFY(d.isVisible());
    QCOMPARE(FPreview->shows(), 0);
}

// The dialogs and the clipboard need a QApplication, which this macro makes when Qt Widgets is in
// use.
QTEST_MAIN(TestCodeDialogs)
#include "test_code_dialogs.moc"
