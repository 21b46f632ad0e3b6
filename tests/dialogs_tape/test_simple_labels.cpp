// Simple labels: paste, delete, the popup's enabling, tape width, margin, and the runs.
#include "DialogDriver.h"
#include "Units.h"
#include "uSimple_Labels.h"

#include <QAction>
#include <QClipboard>
#include <QListWidget>
#include <QMimeData>
#include <QSpinBox>

namespace {

QStringList items(QWidget* d)
{
    QStringList out;
    auto* list = control<QListWidget>(d, "lb_Labels");
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

void paste(QWidget* d, const QString& text)
{
    QApplication::clipboard()->setText(text);
    control<QAction>(d, "act_Paste")->trigger();
}

} // namespace

class TestSimpleLabels : public QObject {
    Q_OBJECT
private slots:
    void init() { QApplication::clipboard()->clear(); }
    void pasteAppends();
    void pasteSpreadsheetColumn();
    void pasteFromKeyboard();
    void deleteSelected();
    void popupEnabling();
    void oneLabelPerLine_data();
    void oneLabelPerLine();
    void emptyLineMakesEmptyLabel();
    void blanksWidenTheLabel();
    void textMargin_data();
    void textMargin();
    void textMarginOutOfRange_data();
    void textMarginOutOfRange();
    void emptyListClosesWithoutPreview();
    void invalidSizeIsReportedPerLine();
    void executeRunsAndForgets();
};

void TestSimpleLabels::pasteAppends()
{
    TSimple_Labels d;
    paste(&d, QStringLiteral("SHELF 1\nSHELF 2\nSHELF 3\n"));
    QCOMPARE(items(&d), (QStringList{"SHELF 1", "SHELF 2", "SHELF 3"}));
    control<QAction>(&d, "act_Paste")->trigger();
    QCOMPARE(items(&d).size(), 6);
    QCOMPARE(items(&d).mid(3), (QStringList{"SHELF 1", "SHELF 2", "SHELF 3"}));
    // An empty clipboard adds nothing.
    QApplication::clipboard()->clear();
    control<QAction>(&d, "act_Paste")->trigger();
    QCOMPARE(items(&d).size(), 6);
}

void TestSimpleLabels::pasteSpreadsheetColumn()
{
    // What a spreadsheet puts on the clipboard for a column with one empty cell, and for
    // two columns.
    TSimple_Labels d;
    paste(&d, QStringLiteral("CBG\r\n\r\n KBTX \r\n"));
    QCOMPARE(items(&d), (QStringList{"CBG", "", " KBTX "}));
    paste(&d, QStringLiteral("SKN\t001\r\nPTB\t\r\n"));
    QCOMPARE(items(&d).mid(3), (QStringList{"SKN 001", "PTB"}));
}

void TestSimpleLabels::pasteFromKeyboard()
{
    TSimple_Labels d;
    showAndActivate(&d);
    QApplication::clipboard()->setText(QStringLiteral("A\nB"));
    auto* list = control<QListWidget>(&d, "lb_Labels");
    list->setFocus();
    QTest::keySequence(list, QKeySequence::Paste);
    QCOMPARE(items(&d), (QStringList{"A", "B"}));
    list->setCurrentRow(0);
    QTest::keyClick(list, Qt::Key_Delete);
    QCOMPARE(items(&d), (QStringList{"B"}));
}

void TestSimpleLabels::deleteSelected()
{
    TSimple_Labels d;
    showAndActivate(&d);
    paste(&d, QStringLiteral("1\n2\n3\n4\n5\n"));
    auto* list = control<QListWidget>(&d, "lb_Labels");
    // Nothing selected: Delete Selected removes nothing.
    list->clearSelection();
    control<QAction>(&d, "act_Delete")->trigger();
    QCOMPARE(items(&d).size(), 5);
    // Items 2 and 4, picked with the mouse as a user would (Ctrl+click).
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      list->visualItemRect(list->item(3)).center());
    QCOMPARE(list->selectedItems().size(), 2);
    control<QAction>(&d, "act_Delete")->trigger();
    QCOMPARE(items(&d), (QStringList{"1", "3", "5"}));
    QVERIFY(list->updatesEnabled());
}

void TestSimpleLabels::popupEnabling()
{
    TSimple_Labels d;
    auto* pasteAct = control<QAction>(&d, "act_Paste");
    auto* deleteAct = control<QAction>(&d, "act_Delete");
    QCOMPARE(pasteAct->text(), QStringLiteral("Paste"));
    QCOMPARE(deleteAct->text(), QStringLiteral("Delete Selected"));
    QVERIFY(pasteAct->isEnabled() && deleteAct->isEnabled());

    d.pup_ListBoxPopup();
    QVERIFY(!pasteAct->isEnabled());
    QVERIFY(!deleteAct->isEnabled());

    // Text on the clipboard, one line in the list, none selected.
    QApplication::clipboard()->setText(QStringLiteral("X"));
    pasteAct->trigger();
    control<QListWidget>(&d, "lb_Labels")->clearSelection();
    d.pup_ListBoxPopup();
    QVERIFY(pasteAct->isEnabled());
    QVERIFY(deleteAct->isEnabled());

    // Something other than text on the clipboard.
    auto* image = new QMimeData;
    image->setImageData(QImage(4, 4, QImage::Format_RGB32));
    QApplication::clipboard()->setMimeData(image);
    d.pup_ListBoxPopup();
    QVERIFY(!pasteAct->isEnabled());
}

void TestSimpleLabels::oneLabelPerLine_data()
{
    QTest::addColumn<int>("downs");
    QTest::addColumn<double>("height");
    QTest::addColumn<int>("fontSize");
    QTest::newRow("9mm") << 0 << 9.0 << 16;
    QTest::newRow("12mm") << 1 << 12.0 << 30;
}

void TestSimpleLabels::oneLabelPerLine()
{
    QFETCH(int, downs);
    QFETCH(double, height);
    QFETCH(int, fontSize);
    RunSeams seams;
    TSimple_Labels d;
    showAndActivate(&d);
    paste(&d, QStringLiteral("FIRST\nSECOND LINE\nTHIRD\n"));
    auto* size = control<QComboBox>(&d, "cb_PrintEnds");
    QCOMPARE(size->currentText(), QStringLiteral("9mm"));
    size->setFocus();
    for (int i = 0; i < downs; ++i)
        QTest::keyClick(size, Qt::Key_Down);
    click(&d, "btn_Ok");

    QCOMPARE(seams.preview.shows(), 1);
    QCOMPARE(seams.preview.firstTexts(), (QStringList{"FIRST", "SECOND LINE", "THIRD"}));
    for (const report::PreparedPage& page : seams.preview.last()->pages) {
        QCOMPARE(page.paperHeight, height);
        QCOMPARE(page.boxes.front().box.Font.Size, fontSize);
    }
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QVERIFY(seams.messages.entries().isEmpty());
}

void TestSimpleLabels::emptyLineMakesEmptyLabel()
{
    RunSeams seams;
    TSimple_Labels d;
    paste(&d, QStringLiteral("A\n\nC\n"));
    QCOMPARE(items(&d).size(), 3);
    click(&d, "btn_Ok");
    QCOMPARE(seams.preview.pageCount(), 3);
    const report::PreparedPage& empty = seams.preview.last()->pages[1];
    QVERIFY(empty.boxes.front().box.Text.isEmpty());
    QCOMPARE(QString::number(empty.paperWidth, 'f', 2), QStringLiteral("8.53"));
}

void TestSimpleLabels::blanksWidenTheLabel()
{
    RunSeams seams;
    TSimple_Labels d;
    paste(&d, QStringLiteral("A\n  A  \n"));
    click(&d, "btn_Ok");
    const auto& pages = seams.preview.last()->pages;
    QCOMPARE(pages[1].boxes.front().box.Text, QStringLiteral("  A  "));
    QVERIFY(pages[1].paperWidth > pages[0].paperWidth + 1);
}

void TestSimpleLabels::textMargin_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("extra");   // mm added to the label at 1 mm
    QTest::newRow("0") << "0" << -2.0;
    QTest::newRow("1") << "1" << 0.0;
    QTest::newRow("5") << "5" << 8.0;
    QTest::newRow("50") << "50" << 98.0;
}

void TestSimpleLabels::textMargin()
{
    QFETCH(QString, typed);
    QFETCH(double, extra);
    RunSeams seams;
    double atDefault = 0;
    {
        TSimple_Labels d;
        auto* margin = control<QSpinBox>(&d, "spin_TextMargin");
        QCOMPARE(margin->value(), 1);
        QCOMPARE(margin->toolTip(), QStringLiteral("Add a space to the start and end of the label"));
        paste(&d, QStringLiteral("SHELF 2"));
        click(&d, "btn_Ok");
        atDefault = seams.preview.last()->pages.front().paperWidth;
    }
    TSimple_Labels d;
    showAndActivate(&d);
    paste(&d, QStringLiteral("SHELF 2"));
    typeInto(control(&d, "spin_TextMargin"), typed);
    click(&d, "btn_Ok");
    QCOMPARE(seams.preview.shows(), 2);
    const report::PreparedPage& page = seams.preview.last()->pages.front();
    QVERIFY(std::abs(page.paperWidth - (atDefault + extra)) < 1e-6);
    // The text stays centred with the same 3 mm between box and margin.
    QVERIFY(std::abs(page.boxes.front().box.Left - report::units::mm(3)) < 1e-4);
}

void TestSimpleLabels::textMarginOutOfRange_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("negative") << "-1";
    QTest::newRow("too long") << "51";
    QTest::newRow("huge") << "2000000000";
}

void TestSimpleLabels::textMarginOutOfRange()
{
    QFETCH(QString, typed);
    RunSeams seams;
    TSimple_Labels d;
    showAndActivate(&d);
    paste(&d, QStringLiteral("SHELF 2"));
    typeInto(control(&d, "spin_TextMargin"), typed);
    click(&d, "btn_Ok");
    QCOMPARE(seams.messages.texts(), QStringList{"Text Margin must be from 0 to 50 mm"});
    QCOMPARE(focusName(), QStringLiteral("spin_TextMargin"));
    QCOMPARE(seams.preview.shows(), 0);
    QVERIFY(d.isVisible());
}

void TestSimpleLabels::emptyListClosesWithoutPreview()
{
    RunSeams seams;
    // A page left from an earlier run stays: nothing clears the report.
    Report->frxReport.AddPage();
    TSimple_Labels d;
    showAndActivate(&d);
    // Even a margin that would be refused does not matter without lines.
    typeInto(control(&d, "spin_TextMargin"), QStringLiteral("-4"));
    click(&d, "btn_Ok");
    QCOMPARE(seams.preview.shows(), 0);
    QVERIFY(seams.messages.entries().isEmpty());
    QCOMPARE(Report->frxReport.pages().size(), std::size_t(1));
    QVERIFY(!d.isVisible());
    QCOMPARE(d.result(), int(QDialog::Accepted));
}

void TestSimpleLabels::invalidSizeIsReportedPerLine()
{
    RunSeams seams;
    TSimple_Labels d;
    paste(&d, QStringLiteral("A\nB\n"));
    control<QComboBox>(&d, "cb_PrintEnds")->setCurrentIndex(-1);
    click(&d, "btn_Ok");
    QCOMPARE(seams.messages.texts(), (QStringList{"Invalid label size", "Invalid label size"}));
    QCOMPARE(seams.preview.shows(), 1);
    QCOMPARE(seams.preview.pageCount(), 0);
}

void TestSimpleLabels::executeRunsAndForgets()
{
    RunSeams seams;
    Report->frxReport.AddPage();   // left over from another dialog's run
    QApplication::clipboard()->setText(QStringLiteral("ONE\r\nTWO\r\n"));
    const int first = executeWhile(&TSimple_Labels::Execute, [](QDialog* d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("Simple Labels"));
        QVERIFY(items(d).isEmpty());
        control<QAction>(d, "act_Paste")->trigger();
        click(d, "btn_Ok");
    });
    QCOMPARE(first, int(QDialog::Accepted));
    QCOMPARE(seams.preview.firstTexts(), (QStringList{"ONE", "TWO"}));

    // The next opening starts empty again; Cancel leaves the report as the last run left it.
    const int second = executeWhile(&TSimple_Labels::Execute, [](QDialog* d) {
        QVERIFY(items(d).isEmpty());
        QCOMPARE(control<QSpinBox>(d, "spin_TextMargin")->value(), 1);
        control<QAction>(d, "act_Paste")->trigger();
        click(d, "btn_Cancel");
    });
    QCOMPARE(second, int(QDialog::Rejected));
    QCOMPARE(seams.preview.shows(), 1);
    QCOMPARE(Report->frxReport.pages().size(), std::size_t(2));
}

QTEST_MAIN(TestSimpleLabels)
#include "test_simple_labels.moc"
