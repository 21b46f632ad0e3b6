// Simple labels: paste, typing, editing, moving, series, delete, the popup's enabling, tape
// width, margin, the runs, and what the dialog keeps from one opening to the next.
#include "DialogDriver.h"
#include "LabelLayout.h"
#include "Media.h"
#include "PdfExport.h"
#include "TapeTextFit.h"
#include "TestFiles.h"
#include "Units.h"
#include "uSimple_Labels.h"

#include <QAction>
#include <QLabel>
#include <QClipboard>
#include <QListWidget>
#include <QMimeData>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTemporaryDir>

namespace {

// Reads the texts in row order, empty ones included. Text in an editor still open in the list is
// not part of it until the editor commits.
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
    // The text stays on the clipboard afterwards, so triggering act_Paste again adds the same
    // lines once more.
    QApplication::clipboard()->setText(text);
    control<QAction>(d, "act_Paste")->trigger();
}

// Picks list rows with the mouse: a click on the first, Ctrl+click on the others.
void selectRows(QWidget* d, const QList<int>& rows)
{
    auto* list = control<QListWidget>(d, "lb_Labels");
    list->clearSelection();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QListWidgetItem* item = list->item(rows[i]);
        // A failed check returns from this helper and not from the test that called it. The test
        // is marked as failed but runs on.
        QVERIFY2(item, qPrintable(QStringLiteral("No row %1").arg(rows[i])));
        // The plain click drops any earlier selection and Ctrl adds to it. The events go to the
        // viewport, the widget in which an item view takes its mouse input, at a point measured in
        // the viewport's own coordinates.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, i == 0 ? Qt::KeyboardModifiers{} : Qt::ControlModifier,
                          list->visualItemRect(item).center());
    }
}

QList<int> selectedRows(QWidget* d)
{
    // Walking the rows gives them in ascending order, whatever order they were clicked in, so
    // tests can compare with a plain list.
    auto* list = control<QListWidget>(d, "lb_Labels");
    QList<int> rows;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            rows << i;
    return rows;
}

// Works the series dialog that "Series..." opens.
void askSeries(QWidget* d, const std::function<void(QDialog*)>& drive)
{
    // Stays false when no dialog comes up. Without it, drive and all the checks in it would be
    // skipped and the test would pass.
    bool driven = false;
    executeWhile([d] { click(d, "btn_Series"); return 0; },
                 [&drive](QDialog* s) {
                     // The offscreen platform does not pass activation on to a child window.
                     QApplication::setActiveWindow(s);
                     drive(s);
                 },
                 &driven);
    QVERIFY2(driven, "No series dialog opened");
    // Activation goes back to the labels dialog, since later steps in the tests type into it and
    // compare its focus.
    QApplication::setActiveWindow(d);
}

// What a poppler tool prints; the test fails naming the tool when it does not run.
QString popplerOutput(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    // Three failures are caught: the tool did not start or finish within 30 seconds, it crashed,
    // or it returned an error code. The caller then gets an empty text, and its own comparison
    // with the expected pages fails.
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning().noquote() << program << args.join(u' ') << p.readAllStandardError();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The PDF's page sizes in mm, as pdfinfo reads them.
QList<QSizeF> pdfPageSizesMm(const QString& pdf)
{
    // Without a page range pdfinfo gives the size of the first page alone. With -f and -l it
    // prints a line for each page in the range, and stops at the last page there is.
    const QString out = popplerOutput(QStringLiteral("pdfinfo"), {"-f", "1", "-l", "1000", pdf});
    // Matches lines such as "Page 1 size: 68.03 x 25.51 pts", capturing width and height.
    static const QRegularExpression re(QStringLiteral(R"(Page\s+\d+ size:\s+([\d.]+) x ([\d.]+) pts)"));
    QList<QSizeF> sizes;
    for (auto it = re.globalMatch(out); it.hasNext();) {
        const auto m = it.next();
        // PDF sizes are in points, 72 to the inch of 25.4 mm: 25.51 points come to 9.0 mm.
        sizes << QSizeF(m.captured(1).toDouble() * 25.4 / 72, m.captured(2).toDouble() * 25.4 / 72);
    }
    return sizes;
}

// Each page's text as pdftotext reads it, blanks simplified.
QStringList pdfPageTexts(const QString& pdf)
{
    // The "-" sends the text to standard output. pdftotext ends a page with a form feed, so two
    // pages split into three pieces, the last of them empty and removed below. A tool that failed
    // gives an empty list in the same way.
    QStringList texts = popplerOutput(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).split(u'\f');
    if (!texts.isEmpty() && texts.back().trimmed().isEmpty())
        texts.removeLast();
    for (QString& t : texts)
        t = t.simplified();
    return texts;
}

// A PDF page drawn by poppler in grey.
QImage pdfPageImage(const QString& pdf, int page, int dpi)
{
    // The folder and the file in it go when the function returns. By then QImage has read the
    // picture into memory.
    QTemporaryDir dir;
    const QString stem = dir.filePath(QStringLiteral("page"));
    // -singlefile makes the tool write exactly the stem plus .png, with no page number in the
    // name, which is the name read below. If the tool fails there is no such file and the image
    // returned is null.
    popplerOutput(QStringLiteral("pdftoppm"), {"-r", QString::number(dpi), "-f", QString::number(page), "-l",
                                               QString::number(page), "-gray", "-png", "-singlefile", pdf, stem});
    return QImage(stem + QStringLiteral(".png"));
}

} // namespace

// The tests that press OK use a RunSeams of their own, with recorders for messages and the
// preview; the others share FHost. A dialog is either built directly, when one opening is enough,
// or run through TSimple_Labels::Execute with a record, when the test is about what passes from
// one opening to the next.
class TestSimpleLabels : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls this before each test and each data row. The clipboard outlives a dialog, so
    // text left by one test would enable Paste in the next; pasteAndDeleteButtons counts on
    // finding it disabled.
    void init() { QApplication::clipboard()->clear(); }
    void pasteAppends();
    void pasteSpreadsheetColumn();
    void pasteFromKeyboard();
    void deleteSelected();
    void typedLinesAdd();
    void okAddsTheTypedLine();
    void editInPlace_data();
    void editInPlace();
    void moveSelected_data();
    void moveSelected();
    void series();
    void seriesRefused_data();
    void seriesRefused();
    void typedEditedMovedAndSeriesPages();
    void popupEnabling();
    void oneLabelPerLine_data();
    void oneLabelPerLine();
    void emptyLineMakesEmptyLabel();
    void blanksWidenTheLabel();
    void textMargin_data();
    void textMargin();
    void textMarginOutOfRange_data();
    void textMarginOutOfRange();
    void tooMuchForOneRun_data();
    void tooMuchForOneRun();
    void emptyListClosesWithoutPreview();
    void invalidSizeIsReportedPerLine();
    void everyMediumOffered();
    void pagesOnTheMediumChosen_data();
    void pagesOnTheMediumChosen();
    void executeKeepsTheLastOk();
    void cancelOverUnacceptedLines_data();
    void cancelOverUnacceptedLines();
    void moveFromTheEditLine();
    void pasteAndDeleteButtons();
    void seriesStartsReadyAndIsKept();

private:
    // Shared by the tests that never press OK, so that no pages pass from one test to another.
    TReport FHost;
};

void TestSimpleLabels::pasteAppends()
{
    TSimple_Labels d(FHost);
    // The line break at the end closes the third line and does not start a fourth.
    paste(&d, QStringLiteral("SHELF 1\nSHELF 2\nSHELF 3\n"));
    QCOMPARE(items(&d), (QStringList{"SHELF 1", "SHELF 2", "SHELF 3"}));
    control<QAction>(&d, "act_Paste")->trigger();
    QCOMPARE(items(&d).size(), 6);
    // Looks at the second half by itself: the same three lines again, behind the first three and
    // in the same order.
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
    TSimple_Labels d(FHost);
    // The empty cell stays as an empty line, so labels and cells still correspond, and the blanks
    // around KBTX are kept.
    paste(&d, QStringLiteral("CBG\r\n\r\n KBTX \r\n"));
    QCOMPARE(items(&d), (QStringList{"CBG", "", " KBTX "}));
    // Two cells of a row become one line with a blank for the tab. Where the second cell is empty
    // no blank is left at the end: "PTB" and a tab give "PTB".
    paste(&d, QStringLiteral("SKN\t001\r\nPTB\t\r\n"));
    QCOMPARE(items(&d).mid(3), (QStringList{"SKN 001", "PTB"}));
}

void TestSimpleLabels::pasteFromKeyboard()
{
    TSimple_Labels d(FHost);
    showAndActivate(&d);
    QApplication::clipboard()->setText(QStringLiteral("A\nB"));
    auto* list = control<QListWidget>(&d, "lb_Labels");
    list->setFocus();
    // Sent to the list itself, so this tests the key and its binding, not the action that the
    // other tests trigger directly.
    QTest::keySequence(list, QKeySequence::Paste);
    QCOMPARE(items(&d), (QStringList{"A", "B"}));
    // Delete works on the selected row, and making row 0 current in a list widget selects it too.
    list->setCurrentRow(0);
    QTest::keyClick(list, Qt::Key_Delete);
    QCOMPARE(items(&d), (QStringList{"B"}));
}

void TestSimpleLabels::deleteSelected()
{
    TSimple_Labels d(FHost);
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
    // Checks that the Ctrl+click added to the selection, since with one row selected the next
    // check would fail for another reason.
    QCOMPARE(list->selectedItems().size(), 2);
    control<QAction>(&d, "act_Delete")->trigger();
    // Removing a row moves those below it up. Taking row 1 and then row 3 by number would remove 2
    // and 5 and leave 1, 3, 4, so the result shows that the rows picked are the ones that went.
    QCOMPARE(items(&d), (QStringList{"1", "3", "5"}));
    // Painting switched off during the removal has to be on again afterwards, or the list would no
    // longer show its changes.
    QVERIFY(list->updatesEnabled());
}

void TestSimpleLabels::typedLinesAdd()
{
    TSimple_Labels d(FHost);
    showAndActivate(&d);
    auto* edit = control<QLineEdit>(&d, "edt_Label");
    auto* add = control<QAbstractButton>(&d, "btn_Add");
    QVERIFY(!add->isEnabled());
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("SHELF 1"));
    QVERIFY(add->isEnabled());
    // Return adds the line, empties the edit and leaves the cursor in it, so that the next line
    // can be typed at once.
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(items(&d), QStringList{"SHELF 1"});
    QVERIFY(edit->text().isEmpty());
    QCOMPARE(focusName(), QStringLiteral("edt_Label"));

    // The button adds too, and hands the cursor back to the edit; blanks stay as typed.
    QTest::keyClicks(edit, QStringLiteral(" ODF 2 "));
    click(&d, "btn_Add");
    QCOMPARE(items(&d), (QStringList{"SHELF 1", " ODF 2 "}));
    QCOMPARE(focusName(), QStringLiteral("edt_Label"));

    // Enter on an empty edit adds nothing, and closes nothing; nor do blanks alone.
    QTest::keyClick(edit, Qt::Key_Enter);
    QCOMPARE(items(&d).size(), 2);
    QVERIFY(d.isVisible());
    QTest::keyClicks(edit, QStringLiteral("   "));
    // Blanks alone count as nothing typed, although blanks around a text are kept. Return then
    // clears them and adds no line.
    QVERIFY(!add->isEnabled());
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(items(&d).size(), 2);
    QVERIFY(edit->text().isEmpty());
    QVERIFY(d.isVisible());
    // A pasted empty line still is an empty label.
    paste(&d, QStringLiteral("\n"));
    QCOMPARE(items(&d), (QStringList{"SHELF 1", " ODF 2 ", ""}));
    // Typed lines can be deleted like pasted ones.
    QVERIFY(control<QAction>(&d, "act_Delete")->isEnabled());
    // Kept to be looked at; nothing compares it.
    d.grab().save(testOutputDir(QStringLiteral("dialogs_tape")) + QStringLiteral("/simple-labels-dialog.png"));

}

void TestSimpleLabels::okAddsTheTypedLine()
{
    // A line typed and not yet added when OK is pressed is printed too, after the others.
    RunSeams seams;
    TSimple_Labels d(seams.host);
    showAndActivate(&d);
    paste(&d, QStringLiteral("SHELF 1\n"));
    auto* edit = control<QLineEdit>(&d, "edt_Label");
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("PATCH 3"));
    click(&d, "btn_Ok");
    QVERIFY(seams.messages.entries().isEmpty());
    QCOMPARE(seams.preview.firstTexts(), (QStringList{"SHELF 1", "PATCH 3"}));
    // The record gets the line as well as the report, so the next opening would list it too.
    QCOMPARE(d.Rec.Lines, (QStringList{"SHELF 1", "PATCH 3"}));
    QVERIFY(!d.isVisible());
}

void TestSimpleLabels::editInPlace_data()
{
    QTest::addColumn<bool>("withF2");
    QTest::newRow("F2") << true;
    QTest::newRow("double-click") << false;
}

void TestSimpleLabels::editInPlace()
{
    QFETCH(bool, withF2);
    RunSeams seams;
    TSimple_Labels d(seams.host);
    showAndActivate(&d);
    paste(&d, QStringLiteral("A\nB\nC\n"));
    auto* list = control<QListWidget>(&d, "lb_Labels");
    const QPoint second = list->visualItemRect(list->item(1)).center();
    if (withF2) {
        // F2 edits the current row, so the row has to be clicked first.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second);
        QTest::keyClick(list, Qt::Key_F2);
    } else {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, second);
    }
    // An item view places its editor inside its viewport. Checking the parent rules out edt_Label,
    // which is a QLineEdit too and could have the focus.
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY2(editor && editor->parentWidget() == list->viewport(), "No editor opened in the list");
    QCOMPARE(editor->text(), QStringLiteral("B"));
    // It looks like an edit, not like a selected row: framed and as tall as an edit.
    QVERIFY(editor->hasFrame());
    QVERIFY(editor->height() >= editor->sizeHint().height());
    // The editor may be taller than its row but must not reach outside the visible list, where it
    // would be cut off.
    QVERIFY(list->viewport()->rect().contains(editor->geometry()));
    if (withF2)
        screenshot(d, QStringLiteral("dialogs_tape"), QStringLiteral("simple-labels-editing"));
    // Delete and Paste while editing work on the text, not on the list.
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Delete);
    QApplication::clipboard()->setText(QStringLiteral("BEE"));
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    // Both keys also have a meaning for the list: Delete would have removed the selected row and
    // Ctrl+V would have added BEE as a new one. Three rows show that neither happened.
    QCOMPARE(items(&d).size(), 3);
    QTest::keyClicks(editor, QStringLiteral(" 2"));
    QTest::keyClick(editor, Qt::Key_Return);
    // The view commits the edit once back in its event loop.
    QTRY_COMPARE(items(&d), (QStringList{"A", "BEE 2", "C"}));
    // Enter closed the editor, not the dialog.
    QVERIFY(d.isVisible());
    QCOMPARE(seams.preview.shows(), 0);
    // OK prints what the list holds now, so the edited text has to reach the pages in its old
    // place.
    click(&d, "btn_Ok");
    QCOMPARE(seams.preview.firstTexts(), (QStringList{"A", "BEE 2", "C"}));
}

void TestSimpleLabels::moveSelected_data()
{
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QString>("how");   // "up", "down": Ctrl+arrow; "Up", "Down": the buttons
    QTest::addColumn<int>("times");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QList<int>>("selectedAfter");
    // The expected string is the list after the moves with its texts joined, A to E at the start.
    // The last column gives the rows selected then, which must be the same labels at their new
    // places.
    QTest::newRow("one up") << QList<int>{2} << "up" << 1 << "ACBDE" << QList<int>{1};
    QTest::newRow("block up") << QList<int>{1, 2} << "up" << 1 << "BCADE" << QList<int>{0, 1};
    QTest::newRow("first stays") << QList<int>{0} << "up" << 1 << "ABCDE" << QList<int>{0};
    // A and B already stand at the top and stay, in their order. D has C above it, which is not
    // selected, and changes places with it: ABDCE.
    QTest::newRow("top block stays, others climb") << QList<int>{0, 1, 3} << "up" << 1 << "ABDCE" << QList<int>{0, 1, 2};
    // Rows apart move separately. The first step gives ACBED, the second CAEBD, with C and E now
    // in rows 0 and 2.
    QTest::newRow("apart, twice up") << QList<int>{2, 4} << "up" << 2 << "CAEBD" << QList<int>{0, 2};
    QTest::newRow("one down") << QList<int>{0} << "down" << 1 << "BACDE" << QList<int>{1};
    // D and E touch the bottom as a block. Moving D past E would only reverse the two, so neither
    // moves.
    QTest::newRow("last stays") << QList<int>{3, 4} << "down" << 1 << "ABCDE" << QList<int>{3, 4};
    QTest::newRow("button up") << QList<int>{4} << "Up" << 3 << "AEBCD" << QList<int>{1};
    // Four presses bring A to the end, and the remaining five must change nothing.
    QTest::newRow("button down to the end") << QList<int>{0} << "Down" << 9 << "BCDEA" << QList<int>{4};
}

void TestSimpleLabels::moveSelected()
{
    QFETCH(QList<int>, rows);
    QFETCH(QString, how);
    QFETCH(int, times);
    QFETCH(QString, expected);
    QFETCH(QList<int>, selectedAfter);
    RunSeams seams;
    TSimple_Labels d(seams.host);
    showAndActivate(&d);
    // With no line in the list there is nothing to move.
    QVERIFY(!control<QAbstractButton>(&d, "btn_MoveUp")->isEnabled());
    paste(&d, QStringLiteral("A\nB\nC\nD\nE"));
    selectRows(&d, rows);
    // Makes sure the clicks picked the rows meant before the moves are judged.
    QCOMPARE(selectedRows(&d), rows);
    auto* list = control<QListWidget>(&d, "lb_Labels");
    for (int i = 0; i < times; ++i) {
        if (how == QStringLiteral("up") || how == QStringLiteral("down"))
            QTest::keyClick(list, how == QStringLiteral("up") ? Qt::Key_Up : Qt::Key_Down, Qt::ControlModifier);
        else
            click(&d, how == QStringLiteral("Up") ? "btn_MoveUp" : "btn_MoveDown");
    }
    QCOMPARE(items(&d).join(QString()), expected);
    // The selection has to travel with the labels. If it stayed on the row numbers, a second step
    // would move other labels than the first.
    QCOMPARE(selectedRows(&d), selectedAfter);
    click(&d, "btn_Ok");
    QCOMPARE(seams.preview.firstTexts().join(QString()), expected);
}

void TestSimpleLabels::series()
{
    RunSeams seams;
    TSimple_Labels d(seams.host);
    showAndActivate(&d);
    // A line already in the list shows that the series is added behind it and replaces nothing.
    paste(&d, QStringLiteral("HEAD"));
    askSeries(&d, [](QDialog* s) {
        QCOMPARE(s->windowTitle(), QStringLiteral("Numbered Series"));
        QCOMPARE(focusName(), QStringLiteral("edt_First"));
        QTest::keyClicks(control(s, "edt_First"), QStringLiteral("P09"));
        // The number counts up from 9, so 24 labels end at 9 + 23 = 32. It keeps its two digits,
        // which is why 10 follows 09.
        typeInto(s, "spin_Count", QStringLiteral("24"));
        typeInto(s, "spin_Step", QStringLiteral("1"));
        QCOMPARE(control<QLabel>(s, "lbl_Preview")->text(), QStringLiteral("P09 to P32 (24 labels)"));
        QCOMPARE(control<QLabel>(s, "lbl_Preview")->accessibleDescription(), QStringLiteral("P09 to P32 (24 labels)"));
        // The three inputs need names that a screen reader can speak; the check prints the name of
        // the control that lacks one.
        for (const char* name : {"edt_First", "spin_Count", "spin_Step"})
            QVERIFY2(!control(s, name)->accessibleName().isEmpty(), name);
        s->grab().save(testOutputDir(QStringLiteral("dialogs_tape")) + QStringLiteral("/simple-series-dialog.png"));
        typeInto(s, "spin_Count", QStringLiteral("1"));
        QCOMPARE(control<QLabel>(s, "lbl_Preview")->text(), QStringLiteral("P09 (1 label)"));
        typeInto(s, "spin_Count", QStringLiteral("3"));
        // Enter accepts, as OK does.
        QTest::keyClick(control(s, "spin_Count"), Qt::Key_Return);
        QVERIFY(!s->isVisible());
    });
    QCOMPARE(items(&d), (QStringList{"HEAD", "P09", "P10", "P11"}));

    // A second series goes behind the first; Cancel adds nothing.
    askSeries(&d, [](QDialog* s) {
        // The dialog opens with the values last accepted, count 3 and step 1, and the keys replace
        // the selected first text. Here the number has three digits, so the series runs to 024.
        QTest::keyClicks(control(s, "edt_First"), QStringLiteral("001"));
        typeInto(s, "spin_Count", QStringLiteral("24"));
        QCOMPARE(control<QLabel>(s, "lbl_Preview")->text(), QStringLiteral("001 to 024 (24 labels)"));
        click(s, "btn_Ok");
    });
    askSeries(&d, [](QDialog* s) {
        QTest::keyClicks(control(s, "edt_First"), QStringLiteral("Z1"));
        click(s, "btn_Cancel");
    });
    // HEAD, three labels of the first series and 24 of the second make 28. The cancelled Z1 adds
    // none.
    QCOMPARE(items(&d).size(), 28);
    // Index 4 is the first row behind HEAD, P09, P10 and P11.
    QCOMPARE(items(&d).at(4), QStringLiteral("001"));
    QCOMPARE(items(&d).back(), QStringLiteral("024"));
    click(&d, "btn_Ok");
    QCOMPARE(seams.preview.pageCount(), 28);
    QCOMPARE(seams.preview.firstTexts().mid(0, 5), (QStringList{"HEAD", "P09", "P10", "P11", "001"}));
}

void TestSimpleLabels::seriesRefused_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("no number") << "ABC" << "5" << "1" << "First Text must end in a number" << "edt_First";
    QTest::newRow("count 0") << "P1" << "0" << "1" << "Count must be from 1 to 10000" << "spin_Count";
    QTest::newRow("count 10001") << "P1" << "10001" << "1" << "Count must be from 1 to 10000" << "spin_Count";
    QTest::newRow("step 0") << "P1" << "5" << "0" << "Step must not be 0" << "spin_Step";
    // Counting down from 3 gives 3, 2, 1, 0 and then -1 as the fifth number. The step is named as
    // the field to change.
    QTest::newRow("below 0") << "P3" << "5" << "-1" << "The series would go below 0" << "spin_Step";
    // The ninth number would be 2147483640 + 8 = 2147483648, one past the largest 32-bit int.
    // Eight labels would still fit, and so the count gets the focus.
    QTest::newRow("past 2147483647") << "P2147483640" << "9" << "1"
                                     << "The numbers of the series must stay from 0 to 2147483647" << "spin_Count";
}

void TestSimpleLabels::seriesRefused()
{
    QFETCH(QString, first);
    QFETCH(QString, count);
    QFETCH(QString, step);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    RunSeams seams;
    TSimple_Labels d(seams.host);
    showAndActivate(&d);
    paste(&d, QStringLiteral("KEEP"));
    askSeries(&d, [&](QDialog* s) {
        typeInto(s, "edt_First", first);
        typeInto(s, "spin_Count", count);
        typeInto(s, "spin_Step", step);
        // The preview line already tells why.
        QCOMPARE(control<QLabel>(s, "lbl_Preview")->text(), message);
        click(s, "btn_Ok");
        // The message box repeats the preview's text word for word, and it is the only one shown.
        QCOMPARE(seams.messages.texts(), QStringList{message});
        QCOMPARE(focusName(), focus);
        QVERIFY(s->isVisible());
        // The refused series dialog is still open and must be closed, or askSeries would not
        // return.
        click(s, "btn_Cancel");
    });
    QCOMPARE(items(&d), QStringList{"KEEP"});
}

void TestSimpleLabels::typedEditedMovedAndSeriesPages()
{
    // A run put together every way at once, on 12 mm tape.
    RunSeams seams;
    TSimple_Labels d(seams.host);
    showAndActivate(&d);
    // The 12 mm size is chosen first, so the list work that follows must leave it alone.
    chooseItem(&d, "cb_PrintEnds", QStringLiteral("12mm"));
    auto* edit = control<QLineEdit>(&d, "edt_Label");
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("RACK 3"));
    QTest::keyClick(edit, Qt::Key_Return);
    // Adds PORT 08, PORT 10 and PORT 12 behind RACK 3. TRAY X, pasted next, therefore lands in row
    // 4, the row picked below.
    askSeries(&d, [](QDialog* s) {
        typeInto(s, "edt_First", QStringLiteral("PORT 08"));
        typeInto(s, "spin_Count", QStringLiteral("3"));
        typeInto(s, "spin_Step", QStringLiteral("2"));
        click(s, "btn_Ok");
    });
    paste(&d, QStringLiteral("TRAY X\n"));
    // TRAY X to the top, then rename it.
    selectRows(&d, {4});
    auto* list = control<QListWidget>(&d, "lb_Labels");
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(list, Qt::Key_Up, Qt::ControlModifier);
    // F2 opens the editor on the current row, so that row has to have moved up together with TRAY
    // X. Otherwise another label would be renamed.
    QTest::keyClick(list, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY2(editor, "No editor opened in the list");
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("TRAY 1"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(items(&d).front(), QStringLiteral("TRAY 1"));
    click(&d, "btn_Ok");

    const QStringList expected{"TRAY 1", "RACK 3", "PORT 08", "PORT 10", "PORT 12"};
    QCOMPARE(seams.preview.firstTexts(), expected);
    const auto& pages = seams.preview.last()->pages;
    // Each page as a pasted line of the same text would make it.
    report::Report same;
    // Lays out the same texts directly, with the dialog's default margin of 1 mm. Equal pages mean
    // that the way a line got into the list leaves no trace on its label.
    LabelLayout::AddSimpleLabelPages(same, expected, LabelLayout::TapeWidth::Tape12mm, 1);
    QCOMPARE(same.Prepare()->pages, pages);
    QCOMPARE(pages.front().paperHeight.value(), 12.0);
    savePagePng(pages.front(), 300, QStringLiteral("dialogs_tape"), QStringLiteral("simple-typed-edited"));
}

void TestSimpleLabels::popupEnabling()
{
    TSimple_Labels d(FHost);
    auto* pasteAct = control<QAction>(&d, "act_Paste");
    auto* deleteAct = control<QAction>(&d, "act_Delete");
    QCOMPARE(pasteAct->text(), QStringLiteral("Paste"));
    QCOMPARE(deleteAct->text(), QStringLiteral("Delete Selected"));
    // Before the popup has been opened, both actions are enabled, so their keys work on a new
    // dialog.
    QVERIFY(pasteAct->isEnabled() && deleteAct->isEnabled());

    // Called directly, as opening the real menu would wait for the user. It sets both actions from
    // the clipboard and the list, which are empty here.
    d.pup_ListBoxPopup();
    QVERIFY(!pasteAct->isEnabled());
    QVERIFY(!deleteAct->isEnabled());

    // Text on the clipboard, one line in the list, none selected.
    QApplication::clipboard()->setText(QStringLiteral("X"));
    pasteAct->trigger();
    control<QListWidget>(&d, "lb_Labels")->clearSelection();
    d.pup_ListBoxPopup();
    QVERIFY(pasteAct->isEnabled());
    // Delete Selected goes by the list having lines and not by a selection. The Delete button is
    // stricter and does need one, as pasteAndDeleteButtons shows.
    QVERIFY(deleteAct->isEnabled());

    // Something other than text on the clipboard.
    auto* image = new QMimeData;
    image->setImageData(QImage(4, 4, QImage::Format_RGB32));
    // The clipboard takes ownership of the mime data, so the test must not delete it.
    QApplication::clipboard()->setMimeData(image);
    d.pup_ListBoxPopup();
    QVERIFY(!pasteAct->isEnabled());
}

void TestSimpleLabels::oneLabelPerLine_data()
{
    // Number of Down keys pressed in the size drop-down, counted from 9mm, where it starts; 12mm
    // is the next item.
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
    TSimple_Labels d(seams.host);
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
    // The size chosen decides both the height of the page and the font size, so both are checked
    // on each label.
    for (const report::PreparedPage page : seams.preview.last()->pages) {
        QCOMPARE(page.paperHeight.value(), height);
        QCOMPARE(page.boxes.front().box.Font.Size, fontSize);
    }
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QVERIFY(seams.messages.entries().isEmpty());
}

void TestSimpleLabels::emptyLineMakesEmptyLabel()
{
    RunSeams seams;
    TSimple_Labels d(seams.host);
    paste(&d, QStringLiteral("A\n\nC\n"));
    QCOMPARE(items(&d).size(), 3);
    click(&d, "btn_Ok");
    QCOMPARE(seams.preview.pageCount(), 3);
    // Index 1 is the empty line between A and C. It still gets a page, so the number of labels
    // matches the number of lines.
    const report::PreparedPage empty = seams.preview.last()->pages[1];
    QVERIFY(empty.boxes.front().box.Text.isEmpty());
    // An empty text does not bring the length down to nothing: the space around the text still
    // makes a label of this length at the default margin.
    QCOMPARE(QString::number(empty.paperWidth.value(), 'f', 2), QStringLiteral("8.53"));
}

void TestSimpleLabels::blanksWidenTheLabel()
{
    RunSeams seams;
    TSimple_Labels d(seams.host);
    paste(&d, QStringLiteral("A\n  A  \n"));
    click(&d, "btn_Ok");
    const auto& pages = seams.preview.last()->pages;
    QCOMPARE(pages[1].boxes.front().box.Text, QStringLiteral("  A  "));
    // Trimmed, the second text would give a label as long as the first. More than 1 mm of
    // difference shows that the blanks were measured too.
    QVERIFY(pages[1].paperWidth.value() > pages[0].paperWidth.value() + 1);
}

void TestSimpleLabels::textMargin_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("extra");   // mm added to the label at 1 mm
    // The margin is added at both ends, so the length changes by twice the difference from 1 mm: 0
    // gives -2, 5 gives 2 × 4 = 8, and 50 gives 2 × 49 = 98.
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
    // Length of the same label at the default margin, measured in a first run. Comparing the two
    // runs leaves the width of the text out of the expected values.
    double atDefault = 0;
    {
        // This dialog lives in a block of its own, so it is gone before the second one is built on
        // the same host.
        TSimple_Labels d(seams.host);
        auto* margin = control<QSpinBox>(&d, "spin_TextMargin");
        QCOMPARE(margin->value(), 1);
        QCOMPARE(margin->toolTip(), QStringLiteral("Add a space to the start and end of the label"));
        paste(&d, QStringLiteral("SHELF 2"));
        click(&d, "btn_Ok");
        atDefault = seams.preview.last()->pages.front().paperWidth.value();
    }
    TSimple_Labels d(seams.host);
    showAndActivate(&d);
    paste(&d, QStringLiteral("SHELF 2"));
    typeInto(control(&d, "spin_TextMargin"), typed);
    click(&d, "btn_Ok");
    // Both runs reached the preview, so the page taken next is from the second and not the first
    // once more.
    QCOMPARE(seams.preview.shows(), 2);
    const report::PreparedPage page = seams.preview.last()->pages.front();
    QVERIFY(std::abs(page.paperWidth.value() - (atDefault + extra)) < 1e-6);
    // The text stays centred with the same 3 mm between box and margin.
    QVERIFY(std::abs(page.boxes.front().box.Left - report::units::mm(3)) < 1e-4);
}

void TestSimpleLabels::textMarginOutOfRange_data()
{
    QTest::addColumn<QString>("typed");
    // The spin box must pass such values on. If it cut 51 down to 50, the run would go ahead with
    // a margin the user did not type, and no message would come.
    QTest::newRow("negative") << "-1";
    QTest::newRow("too long") << "51";
    QTest::newRow("huge") << "2000000000";
}

void TestSimpleLabels::textMarginOutOfRange()
{
    QFETCH(QString, typed);
    RunSeams seams;
    TSimple_Labels d(seams.host);
    showAndActivate(&d);
    paste(&d, QStringLiteral("SHELF 2"));
    typeInto(control(&d, "spin_TextMargin"), typed);
    click(&d, "btn_Ok");
    QCOMPARE(seams.messages.texts(), QStringList{"Text Margin must be from 0 to 50 mm"});
    // The cursor goes to the margin, and the dialog stays open for it to be corrected.
    QCOMPARE(focusName(), QStringLiteral("spin_TextMargin"));
    QCOMPARE(seams.preview.shows(), 0);
    QVERIFY(d.isVisible());
}

void TestSimpleLabels::tooMuchForOneRun_data()
{
    // What could not be saved and opened again is refused before anything is laid out.
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("message");
    // Row of the list that must be current afterwards, counted from 0, so one less than the line
    // named in the message; -1 where no row is checked.
    QTest::addColumn<int>("row");
    const QString megabyte(1000000, u'W');
    // This line breaks the character limit, and the message names that limit and gives no length.
    QTest::newRow("a line of a million letters")
        << "SHELF 2\n" + megabyte << "9mm" << "Line 2 holds more than 10000 characters, more than a label can carry" << 1;
    // Below 10000 characters but longer than 10 m at 16 points. The expected message takes its
    // length from the layout's own measurement, turned from mm into metres.
    const QString long9 = QString(1900, u'W');
    QTest::newRow("a label longer than 10 m")
        << "A\nB\n" + long9 << "9mm"
        << QStringLiteral("Line 3 would make a label %1 m long, longer than the 10 m a label can be")
               .arg(LabelLayout::tapeLabelLengthMm(long9, 16, 1) / 1000, 0, 'f', 2)
        << 2;
    // At 30 points the letters are wider, so far fewer of them pass 10 m. The font size of the
    // chosen tape must enter the check.
    const QString long12 = QString(1100, u'W');
    QTest::newRow("12 mm at 30 points")
        << long12 << "12mm"
        << QStringLiteral("Line 1 would make a label %1 m long, longer than the 10 m a label can be")
               .arg(LabelLayout::tapeLabelLengthMm(long12, 30, 1) / 1000, 0, 'f', 2)
        << 0;
    // Tube takes half a metre of print data a label, far less than tape.
    const QString longTube = QString(200, u'W');
    const report::Medium& tube = *report::mediumNamed(QStringLiteral("hse-5.8"));
    QTest::newRow("a label on tube longer than 500 mm")
        << "A\n" + longTube << "5.8mm heat-shrink 2:1 tube"
        << QStringLiteral("Line 2 would make a label %1 mm long, longer than the 500 mm a label on tube can be")
               .arg(LabelLayout::mmText(LabelLayout::tapeLabelLengthMm(longTube, LabelLayout::simpleLabelFontSize(tube), 1)))
        << 1;
    // The counterpart of the row above: the same lines make a run on tape, so the 500 mm limit
    // must apply to tube alone.
    QTest::newRow("as long on 24 mm tape") << "A\n" + longTube << "24mm" << "" << -1;
    QStringList many;
    for (int i = 0; i < 10001; ++i)
        many << QString::number(i);
    QTest::newRow("10 001 lines") << many.join(u'\n') << "9mm"
                                  << "The list holds 10001 lines, more than the 10000 labels one run can make" << -1;
}

void TestSimpleLabels::tooMuchForOneRun()
{
    QFETCH(QString, pasted);
    QFETCH(QString, size);
    QFETCH(QString, message);
    QFETCH(int, row);
    RunSeams seams;
    TSimple_Labels d(seams.host);
    showAndActivate(&d);
    paste(&d, pasted);
    chooseItem(&d, "cb_PrintEnds", size);
    click(&d, "btn_Ok");
    if (message.isEmpty()) {
        // Prints the messages that came up, which say more about a failure than the bare check.
        QVERIFY2(seams.messages.entries().isEmpty(), qPrintable(seams.messages.texts().join(u'\n')));
        QCOMPARE(seams.preview.shows(), 1);
        return;
    }
    QCOMPARE(seams.messages.texts(), QStringList{message});
    QCOMPARE(focusName(), QStringLiteral("lb_Labels"));
    // The line at fault becomes the current row, so the user is taken to it even in a long list.
    if (row >= 0)
        QCOMPARE(control<QListWidget>(&d, "lb_Labels")->currentRow(), row);
    QCOMPARE(seams.preview.shows(), 0);
    QVERIFY(d.isVisible());
}

void TestSimpleLabels::emptyListClosesWithoutPreview()
{
    RunSeams seams;
    // A page left from an earlier run stays: nothing clears the report.
    seams.host.frxReport.AddPage();
    TSimple_Labels d(seams.host);
    showAndActivate(&d);
    // Even a margin that would be refused does not matter without lines.
    typeInto(control(&d, "spin_TextMargin"), QStringLiteral("-4"));
    click(&d, "btn_Ok");
    QCOMPARE(seams.preview.shows(), 0);
    QVERIFY(seams.messages.entries().isEmpty());
    // One page was added above. One page now means that the report was neither cleared nor added
    // to.
    QCOMPARE(seams.host.frxReport.pages().size(), std::size_t(1));
    QVERIFY(!d.isVisible());
    QCOMPARE(d.result(), int(QDialog::Accepted));
}

void TestSimpleLabels::invalidSizeIsReportedPerLine()
{
    RunSeams seams;
    TSimple_Labels d(seams.host);
    paste(&d, QStringLiteral("A\nB\n"));
    // Leaves the drop-down with nothing chosen.
    control<QComboBox>(&d, "cb_PrintEnds")->setCurrentIndex(-1);
    click(&d, "btn_Ok");
    QCOMPARE(seams.messages.texts(), (QStringList{"Invalid label size", "Invalid label size"}));
    // The preview still opens, but with no pages, since neither of the two lines could be laid
    // out.
    QCOMPARE(seams.preview.shows(), 1);
    QCOMPARE(seams.preview.pageCount(), 0);
}

// Label Size lists the table of media in its order, tapes then tubes, "9mm" chosen at first;
// each item is the index the record keeps, 9 and 12 mm 0 and 1 as before.
void TestSimpleLabels::everyMediumOffered()
{
    TSimple_Labels d(FHost);
    auto* size = control<QComboBox>(&d, "cb_PrintEnds");
    QStringList texts;
    for (int i = 0; i < size->count(); ++i)
        texts << size->itemText(i);
    // The comparison covers the order as well as the names: tapes by width, then 2:1 tubes, then
    // 3:1 tubes.
    QCOMPARE(texts, (QStringList{"3.5mm", "6mm", "9mm", "12mm", "18mm", "24mm", "36mm", "5.8mm heat-shrink 2:1 tube",
                                 "8.8mm heat-shrink 2:1 tube", "11.7mm heat-shrink 2:1 tube", "17.7mm heat-shrink 2:1 tube",
                                 "23.6mm heat-shrink 2:1 tube", "5.2mm heat-shrink 3:1 tube", "9mm heat-shrink 3:1 tube",
                                 "11.2mm heat-shrink 3:1 tube", "21mm heat-shrink 3:1 tube"}));
    QCOMPARE(size->currentText(), QStringLiteral("9mm"));
    // The item's data is what the record stores, and it differs from the place in the drop-down:
    // 9mm is the third item and has the index 0.
    QCOMPARE(size->itemData(size->findText(QStringLiteral("9mm"))).toInt(), 0);
    QCOMPARE(size->itemData(size->findText(QStringLiteral("12mm"))).toInt(), 1);
    // Every item names a different medium.
    QSet<int> indices;
    for (int i = 0; i < size->count(); ++i)
        indices.insert(size->itemData(i).toInt());
    // A set drops duplicates, so equal sizes mean that no two items share an index.
    QCOMPARE(indices.size(), size->count());
}

// A run on a medium chosen in the dialog, as the user sees it in the exported PDF: a page a
// line as high as the medium, its text; drawn, the ink inside the band the printer prints;
// opened again with the record, the dialog shows that medium.
void TestSimpleLabels::pagesOnTheMediumChosen_data()
{
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("medium");   // the table's name
    QTest::addColumn<QString>("name");     // of the rendered page kept to look at
    QTest::newRow("24 mm tape") << "24mm" << "24" << "simple-24mm";
    QTest::newRow("18 mm tape") << "18mm" << "18" << "simple-18mm";
    QTest::newRow("3.5 mm tape") << "3.5mm" << "3.5" << "simple-3.5mm";
    QTest::newRow("2:1 tube") << "5.8mm heat-shrink 2:1 tube" << "hse-5.8" << "simple-tube-5.8mm";
    QTest::newRow("3:1 tube") << "21mm heat-shrink 3:1 tube" << "hse3-21" << "simple-tube3-21mm";
    QTest::newRow("the widest tube's name") << "23.6mm heat-shrink 2:1 tube" << "hse-23.6" << "simple-tube-23.6mm";
}

void TestSimpleLabels::pagesOnTheMediumChosen()
{
    QFETCH(QString, size);
    QFETCH(QString, medium);
    QFETCH(QString, name);
    // Points at the medium's entry, and is compared as a pointer near the end with the medium
    // found through the record.
    const report::Medium* m = report::mediumNamed(medium);
    QVERIFY2(m, qPrintable(medium));
    const QStringList lines{"ODF-1 P01", "SW2 GE48"};

    RunSeams seams;
    // Lives through both openings; what the first OK stores in it is what the second opening
    // shows.
    TRec_SimpleLabels rec;
    executeWhile([&] { return TSimple_Labels::Execute(seams.host, rec); }, [&](QDialog* d) {
        paste(d, lines.join(u'\n'));
        chooseItem(d, "cb_PrintEnds", size);
        screenshot(*d, QStringLiteral("dialogs_tape"), name + QStringLiteral("-dialog"));
        // The medium's name shows whole in the closed drop-down.
        auto* combo = control<QComboBox>(d, "cb_PrintEnds");
        QStyleOptionComboBox option;
        option.initFrom(combo);
        // The edit field is the part of the drop-down left for text, without the arrow. Measuring
        // the full width of the control would let a name run under the arrow.
        const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
        QVERIFY2(combo->fontMetrics().horizontalAdvance(size) <= field.width(),
                 qPrintable(QStringLiteral("%1 px of text in a %2 px field").arg(combo->fontMetrics().horizontalAdvance(size)).arg(field.width())));
        click(d, "btn_Ok");
    });
    QVERIFY2(seams.messages.entries().isEmpty(), qPrintable(seams.messages.texts().join(u'\n')));
    const auto shown = seams.preview.last();
    QVERIFY(shown);
    QCOMPARE(int(shown->pages.size()), 2);

    const QString pdf = testOutputDir(QStringLiteral("dialogs_tape")) + u'/' + name + QStringLiteral(".pdf");
    // exportPdf answers with the text of the problem, and an empty text stands for success.
    QCOMPARE(report::exportPdf(*shown, pdf), QString());
    // The words must be readable from the file as text, so labels drawn as mere shapes would fail
    // here.
    QCOMPARE(pdfPageTexts(pdf), lines);
    const QList<QSizeF> sizes = pdfPageSizesMm(pdf);
    QCOMPARE(sizes.size(), 2);
    // Across each label the medium's height, along it the label's length.
    for (int i = 0; i < 2; ++i) {
        // Height and length are compared with a tolerance of 0.05 mm, which leaves room for the
        // rounding on the way to points and back.
        QVERIFY2(std::abs(sizes[i].height() - m->paperHeight.value()) < 0.05, qPrintable(QString::number(sizes[i].height())));
        QVERIFY2(std::abs(sizes[i].width() - shown->pages[std::size_t(i)].paperWidth.value()) < 0.05,
                 qPrintable(QString::number(sizes[i].width())));
    }

    // Drawn at 360 dpi the ink stays in the band, and fills more of it than on 12 mm tape.
    constexpr int dpi = 360;
    const QImage image = pdfPageImage(pdf, 1, dpi);
    QVERIFY2(!image.isNull(), "pdftoppm drew no page");
    image.save(testOutputDir(QStringLiteral("dialogs_tape")) + u'/' + name + QStringLiteral(".png"));
    const QRect ink = inkBounds(image, 128);
    QVERIFY2(!ink.isEmpty(), "the page has no ink");
    // At 360 dpi a pixel is 25.4 / 360, about 0.07 mm.
    const double pxMm = 25.4 / dpi;
    const double paper = m->paperHeight.value(), band = m->printable.value();
    // QRect's bottom is the last row inside the rectangle, so the lower edge of the ink is one
    // pixel further down.
    const double top = ink.top() * pxMm, bottom = (ink.bottom() + 1) * pxMm;
    // The band lies in the middle of the medium. A band of 18 mm on 24 mm, for instance, would run
    // from 3 to 21 mm. One pixel is allowed at each edge for the rounding of the drawing.
    QVERIFY2(top >= (paper - band) / 2 - pxMm && bottom <= (paper + band) / 2 + pxMm,
             qPrintable(QStringLiteral("ink from %1 to %2 mm across %3 mm, the band %4 mm").arg(top).arg(bottom).arg(paper).arg(band)));
    // Capitals and digits set in the band's size take a good part of it.
    QVERIFY2(bottom - top > band / 3, qPrintable(QStringLiteral("ink %1 mm high").arg(bottom - top)));

    // The record keeps the medium; the dialog opened with it shows it again.
    QCOMPARE(LabelLayout::simpleLabelsMedium(rec), m);
    executeWhile([&] { return TSimple_Labels::Execute(seams.host, rec); }, [&](QDialog* d) {
        QCOMPARE(control<QComboBox>(d, "cb_PrintEnds")->currentText(), size);
        click(d, "btn_Cancel");
    });
}

void TestSimpleLabels::executeKeepsTheLastOk()
{
    RunSeams seams;
    seams.host.frxReport.AddPage();   // left over from another dialog's run
    TRec_SimpleLabels rec;
    // Put on the clipboard before the dialog opens, so its Paste button has to be enabled from the
    // start. TOW is a typing error on purpose, mended in the second opening.
    QApplication::clipboard()->setText(QStringLiteral("ONE\r\nTOW\r\n"));
    const int first = executeWhile([&] { return TSimple_Labels::Execute(seams.host, rec); }, [](QDialog* d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("Simple Labels"));
        QVERIFY(items(d).isEmpty());
        click(d, "btn_Paste");
        chooseItem(d, "cb_PrintEnds", QStringLiteral("12mm"));
        typeInto(d, "spin_TextMargin", QStringLiteral("3"));
        click(d, "btn_Ok");
    });
    QCOMPARE(first, int(QDialog::Accepted));
    QCOMPARE(seams.preview.firstTexts(), (QStringList{"ONE", "TOW"}));
    QCOMPARE(seams.preview.last()->pages.front().paperHeight.value(), 12.0);

    // The typo seen in the preview is mended on the list as it was, tape and margin kept.
    executeWhile([&] { return TSimple_Labels::Execute(seams.host, rec); }, [](QDialog* d) {
        QCOMPARE(items(d), (QStringList{"ONE", "TOW"}));
        QCOMPARE(control<QComboBox>(d, "cb_PrintEnds")->currentText(), QStringLiteral("12mm"));
        QCOMPARE(control<QSpinBox>(d, "spin_TextMargin")->value(), 3);
        auto* list = control<QListWidget>(d, "lb_Labels");
        // Makes the second row current, which F2 needs to open the editor on the right line.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
        QTest::keyClick(list, Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY2(editor, "No editor opened in the list");
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("TWO"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(items(d), (QStringList{"ONE", "TWO"}));
        click(d, "btn_Ok");
    });
    // Each accepted opening shows the preview once, two so far.
    QCOMPARE(seams.preview.shows(), 2);
    QCOMPARE(seams.preview.firstTexts(), (QStringList{"ONE", "TWO"}));
    QCOMPARE(rec.Lines, (QStringList{"ONE", "TWO"}));

    // Cancel keeps what the last OK accepted, whatever was changed before it; nothing
    // unaccepted in the list, so nothing is asked.
    const int third = executeWhile([&] { return TSimple_Labels::Execute(seams.host, rec); }, [](QDialog* d) {
        // Size and margin are changed, but not the list. Cancel asks about lines alone, so these
        // changes are dropped without a question.
        chooseItem(d, "cb_PrintEnds", QStringLiteral("9mm"));
        typeInto(d, "spin_TextMargin", QStringLiteral("7"));
        click(d, "btn_Cancel");
        QVERIFY(!d->isVisible());
    });
    QCOMPARE(third, int(QDialog::Rejected));
    QVERIFY(seams.messages.entries().isEmpty());
    // 1 is the stored index of 12mm, so the 9mm chosen before Cancel has not reached the record.
    QCOMPARE(rec.PrintEnds, 1);
    QCOMPARE(rec.TextMargin, 3);
    executeWhile([&] { return TSimple_Labels::Execute(seams.host, rec); }, [](QDialog* d) {
        QCOMPARE(items(d), (QStringList{"ONE", "TWO"}));
        QCOMPARE(control<QComboBox>(d, "cb_PrintEnds")->currentText(), QStringLiteral("12mm"));
        QCOMPARE(control<QSpinBox>(d, "spin_TextMargin")->value(), 3);
        click(d, "btn_Cancel");
    });
    // Cancel leaves the report as the last run left it.
    QCOMPARE(seams.preview.shows(), 2);
    // Two pages, for ONE and TWO. Neither the page added at the start nor those of the first run
    // are left, so a run with lines begins with an empty report.
    QCOMPARE(seams.host.frxReport.pages().size(), std::size_t(2));

    // An empty list accepted with OK is kept too, with a margin that would be refused
    // left out.
    executeWhile([&] { return TSimple_Labels::Execute(seams.host, rec); }, [](QDialog* d) {
        control<QListWidget>(d, "lb_Labels")->selectAll();
        click(d, "btn_Delete");
        typeInto(d, "spin_TextMargin", QStringLiteral("-4"));
        click(d, "btn_Ok");
    });
    QVERIFY(rec.Lines.isEmpty());
    // The record keeps the 3 from the last margin that was in range. -4 is neither reported nor
    // stored when there are no lines to print.
    QCOMPARE(rec.TextMargin, 3);
    QCOMPARE(seams.preview.shows(), 2);
}

void TestSimpleLabels::cancelOverUnacceptedLines_data()
{
    QTest::addColumn<QString>("how");   // "Cancel", "Esc" or "close"
    QTest::addColumn<bool>("drop");
    for (const char* how : {"Cancel", "Esc", "close"}) {
        QTest::addRow("%s, Yes", how) << QString::fromLatin1(how) << true;
        QTest::addRow("%s, No", how) << QString::fromLatin1(how) << false;
    }
}

void TestSimpleLabels::cancelOverUnacceptedLines()
{
    QFETCH(QString, how);
    QFETCH(bool, drop);
    RunSeams seams;
    TRec_SimpleLabels rec;
    // Stands for a line accepted earlier. The dialog opens with it, so having it in the list is no
    // change and would not be asked about.
    rec.Lines = QStringList{"KEPT"};
    const int result = executeWhile([&] { return TSimple_Labels::Execute(seams.host, rec); }, [&](QDialog* d) {
        auto* edit = control<QLineEdit>(d, "edt_Label");
        edit->setFocus();
        QTest::keyClicks(edit, QStringLiteral("TYPED"));
        QTest::keyClick(edit, Qt::Key_Return);
        // The answer is set before the dialog is closed, because the question comes up and is
        // answered while that call is still running.
        seams.messages.answerNext(drop);
        if (how == QStringLiteral("Cancel"))
            click(d, "btn_Cancel");
        else if (how == QStringLiteral("Esc"))
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else
            d->close();
        QCOMPARE(seams.messages.entries().size(), 1);
        const MessageRecorder::Entry& asked = seams.messages.entries().front();
        // A question, not a mere notice: the answer decides whether the dialog closes.
        QVERIFY(asked.question);
        QCOMPARE(asked.caption, QStringLiteral("Confirm"));
        QCOMPARE(asked.text, QStringLiteral("Close and drop the changes made to the list?"));
        QCOMPARE(d->isVisible(), !drop);
        // After Yes the dialog is closed, and there is nothing left in it to read or click.
        if (drop)
            return;
        // Back in the dialog as it was: the lines, and the cursor where it was (on Cancel
        // after a click on it).
        QCOMPARE(items(d), (QStringList{"KEPT", "TYPED"}));
        QCOMPARE(focusName(), how == QStringLiteral("Cancel") ? QStringLiteral("btn_Cancel") : QStringLiteral("edt_Label"));
        click(d, "btn_Ok");
    });
    // Still the one question: OK accepts the changed list and has nothing to ask.
    QCOMPARE(seams.messages.entries().size(), 1);
    QCOMPARE(result, int(drop ? QDialog::Rejected : QDialog::Accepted));
    // Yes leaves the record as it was before the opening. After No, the OK that followed stored
    // both lines.
    QCOMPARE(rec.Lines, drop ? QStringList{"KEPT"} : (QStringList{"KEPT", "TYPED"}));
    QCOMPARE(seams.preview.shows(), drop ? 0 : 1);
}

void TestSimpleLabels::moveFromTheEditLine()
{
    // Lines typed one after the other are put in order without leaving the edit line.
    RunSeams seams;
    TSimple_Labels d(seams.host);
    showAndActivate(&d);
    auto* edit = control<QLineEdit>(&d, "edt_Label");
    edit->setFocus();
    for (const char* text : {"A", "B", "C"}) {
        QTest::keyClicks(edit, QString::fromLatin1(text));
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // A line just added is the selected one. That is what lets Ctrl+Up in the edit line act on it
    // without a click in the list.
    QCOMPARE(selectedRows(&d), QList<int>{2});
    // C climbs past B and then past A, and comes down one again: ACB, CAB, ACB. It stays selected
    // all along, so each key moves the same line.
    QTest::keyClick(edit, Qt::Key_Up, Qt::ControlModifier);
    QCOMPARE(items(&d).join(QString()), QStringLiteral("ACB"));
    QTest::keyClick(edit, Qt::Key_Up, Qt::ControlModifier);
    QCOMPARE(items(&d).join(QString()), QStringLiteral("CAB"));
    QTest::keyClick(edit, Qt::Key_Down, Qt::ControlModifier);
    QCOMPARE(items(&d).join(QString()), QStringLiteral("ACB"));
    QCOMPARE(focusName(), QStringLiteral("edt_Label"));
    QVERIFY(edit->toolTip().contains(QStringLiteral("Ctrl+Up")));

    // Paste and Delete in the edit line work on its text, not on the list.
    QApplication::clipboard()->setText(QStringLiteral("X\nY"));
    QTest::keySequence(edit, QKeySequence::Paste);
    // Just tests that something arrived; what a one-line edit makes of the line break is left
    // open.
    QVERIFY(!edit->text().isEmpty());
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QVERIFY(edit->text().isEmpty());
    QCOMPARE(items(&d).join(QString()), QStringLiteral("ACB"));
    // The edit line is empty again by now. Text left in it would be added as a fourth label by OK.
    click(&d, "btn_Ok");
    QCOMPARE(seams.preview.firstTexts(), (QStringList{"A", "C", "B"}));
}

void TestSimpleLabels::pasteAndDeleteButtons()
{
    TSimple_Labels d(FHost);
    showAndActivate(&d);
    auto* pasteButton = control<QAbstractButton>(&d, "btn_Paste");
    auto* deleteButton = control<QAbstractButton>(&d, "btn_Delete");
    // Named for screen readers, with the keys that do the same in the tooltip.
    QCOMPARE(pasteButton->accessibleName(), QStringLiteral("Paste"));
    QCOMPARE(deleteButton->accessibleName(), QStringLiteral("Delete"));
    // The expected key is built in the platform's own notation, so the check also holds where
    // shortcuts are written differently.
    QVERIFY2(pasteButton->toolTip().contains(QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText)),
             qPrintable(pasteButton->toolTip()));
    QVERIFY2(deleteButton->toolTip().contains(QKeySequence(QKeySequence::Delete).toString(QKeySequence::NativeText)),
             qPrintable(deleteButton->toolTip()));
    // Beside the other list buttons.
    QCOMPARE(pasteButton->parentWidget(), control(&d, "btn_MoveUp")->parentWidget());

    // Usable exactly when they would do something.
    QVERIFY(!pasteButton->isEnabled());
    QVERIFY(!deleteButton->isEnabled());
    QApplication::clipboard()->setText(QStringLiteral("1\n2\n3\n"));
    // The button follows the clipboard by itself, without the popup being opened first.
    QVERIFY(pasteButton->isEnabled());
    click(&d, "btn_Paste");
    QCOMPARE(items(&d), (QStringList{"1", "2", "3"}));
    // Pasted lines are not selected, unlike a line typed and added, so there is nothing to delete
    // yet.
    QVERIFY(!deleteButton->isEnabled());
    selectRows(&d, {0, 2});
    QVERIFY(deleteButton->isEnabled());
    click(&d, "btn_Delete");
    QCOMPARE(items(&d), QStringList{"2"});
    // The selected rows are gone and the selection did not pass to the line left over, so a second
    // click cannot remove it by accident.
    QVERIFY(!deleteButton->isEnabled());
    screenshot(d, QStringLiteral("dialogs_tape"), QStringLiteral("simple-labels-buttons"));
}

void TestSimpleLabels::seriesStartsReadyAndIsKept()
{
    RunSeams seams;
    TRec_SimpleLabels rec;
    executeWhile([&] { return TSimple_Labels::Execute(seams.host, rec); }, [&](QDialog* d) {
        // OK at once makes the series shown.
        askSeries(d, [](QDialog* s) {
            auto* first = control<QLineEdit>(s, "edt_First");
            // Values of a record that has held no series yet: P01, ten labels, step 1. They are
            // real values and not placeholders, which is why OK can be pressed at once.
            QCOMPARE(first->text(), QStringLiteral("P01"));
            QVERIFY(first->placeholderText().isEmpty());
            QCOMPARE(control<QLabel>(s, "lbl_Preview")->text(), QStringLiteral("P01 to P10 (10 labels)"));
            click(s, "btn_Ok");
            QVERIFY(!s->isVisible());
        });
        QVERIFY(seams.messages.entries().isEmpty());
        QCOMPARE(items(d).size(), 10);
        QCOMPARE(items(d).back(), QStringLiteral("P10"));

        askSeries(d, [](QDialog* s) {
            // Gives R5, R7 and R9, the values that the next openings must start from.
            typeInto(s, "edt_First", QStringLiteral("R5"));
            typeInto(s, "spin_Count", QStringLiteral("3"));
            typeInto(s, "spin_Step", QStringLiteral("2"));
            click(s, "btn_Ok");
        });
        // The next series starts from the last one accepted; a cancelled one changes nothing.
        for (const char* typed : {"Z9", ""}) {
            askSeries(d, [typed](QDialog* s) {
                QCOMPARE(control<QLineEdit>(s, "edt_First")->text(), QStringLiteral("R5"));
                QCOMPARE(control<QSpinBox>(s, "spin_Count")->value(), 3);
                QCOMPARE(control<QSpinBox>(s, "spin_Step")->value(), 2);
                QCOMPARE(control<QLabel>(s, "lbl_Preview")->text(), QStringLiteral("R5 to R9 (3 labels)"));
                if (*typed)
                    typeInto(s, "edt_First", QString::fromLatin1(typed));
                click(s, "btn_Cancel");
            });
        }
        // Ten labels of the first series and three of the second; the two cancelled ones added
        // none.
        QCOMPARE(items(d).size(), 13);
        // The list is dropped; the series stays for the run.
        seams.messages.answerNext(true);
        click(d, "btn_Cancel");
    });
    QVERIFY(rec.Lines.isEmpty());
    // The series is stored although the labels dialog itself was cancelled, in contrast to the
    // lines, which stay empty.
    QCOMPARE(rec.Series, (TRec_SimpleSeries{"R5", 3, 2}));
    executeWhile([&] { return TSimple_Labels::Execute(seams.host, rec); }, [](QDialog* d) {
        askSeries(d, [](QDialog* s) {
            QCOMPARE(control<QLineEdit>(s, "edt_First")->text(), QStringLiteral("R5"));
            // Typing replaces the first text.
            QTest::keyClicks(control(s, "edt_First"), QStringLiteral("Q7"));
            // Count 3 and step 2 come from the record, so the series ends at 7 + 2 × 2 = 11.
            QCOMPARE(control<QLabel>(s, "lbl_Preview")->text(), QStringLiteral("Q7 to Q11 (3 labels)"));
            click(s, "btn_Ok");
        });
        QCOMPARE(items(d), (QStringList{"Q7", "Q9", "Q11"}));
        click(d, "btn_Ok");
    });
    // The new first text has replaced R5 in the record, ready for the next opening.
    QCOMPARE(rec.Series.First, QStringLiteral("Q7"));
    QCOMPARE(rec.Lines, (QStringList{"Q7", "Q9", "Q11"}));
}

// Supplies main with a QApplication, which the widgets and the clipboard need. The moc file below
// belongs to the Q_OBJECT class defined in this source file.
QTEST_MAIN(TestSimpleLabels)
#include "test_simple_labels.moc"
