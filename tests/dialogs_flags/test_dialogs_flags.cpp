// The cable flags dialog, driven as a user drives it: typing, the list, pasting rows from a
// spreadsheet, and the flag pages OK makes.
#include "DialogDriver.h"
#include "LabelLayout.h"
#include "CableFlagPaste.h"
#include "uCable_Flags.h"
#include "uMain.h"
#include "uReport.h"

#include <QAccessible>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeView>
#include <QtTest>

#include <functional>

namespace {

// One entry's worth of input for the dialog. The defaults equal what a fresh form shows, Both, 6,
// 1 and unchecked, so a test that writes {"X", "Y"} gives just the two designations and gets a
// plain entry with "Both\t6\t1\tN" after them.
struct Typed {
    QString a;
    QString b;
    int ends = 0;   // index in "Both", "Point A", "Point B"
    int diameter = 6;
    int margin = 1;
    bool sides = false;
};

// Sets all six controls through key presses and clicks, whatever they held before, and adds
// nothing to the list. A selected row stays selected meanwhile, which lets a test click a row,
// call this and then press Update.
void type(TCable_Flags& d, const Typed& t)
{
    typeInto(control<QLineEdit>(&d, "edt_PointA"), t.a);
    typeInto(control<QLineEdit>(&d, "edt_PointB"), t.b);
    auto* ends = control<QComboBox>(&d, "cb_PrintEnds");
    ends->setFocus();
    // Home goes to the first item whatever was chosen before, so the Down presses count from a
    // known place: ends = 2 gives Home, Down, Down and lands on "Point B".
    QTest::keyClick(ends, Qt::Key_Home);
    for (int i = 0; i < t.ends; ++i)
        QTest::keyClick(ends, Qt::Key_Down);
    for (const auto& [name, value] : {std::pair{"spin_CableDiameter", t.diameter}, std::pair{"spin_TextMargin", t.margin}}) {
        typeInto(&d, name, QString::number(value));
        // Leaving the spin box with Tab makes it take the typed text as its value, so the next
        // control and the buttons work with the new number.
        QTest::keyClick(control(&d, name), Qt::Key_Tab);
    }
    auto* sides = control<QCheckBox>(&d, "chbx_PrintBothSides");
    // A click toggles the box, so it is clicked just when its state differs from the wanted one.
    if (sides->isChecked() != t.sides)
        sides->click();
}

QTreeView* list(TCable_Flags& d) { return control<QTreeView>(&d, "vstLabels"); }

// The list as the user sees it: the cells of every row, tab-separated.
QStringList rows(TCable_Flags& d)
{
    // Reads through the view's model rather than from the dialog's entries, so a list that was not
    // refreshed after a change shows up as a difference.
    QAbstractItemModel* m = list(d)->model();
    QStringList out;
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c)
            cells << m->index(r, c).data().toString();
        out << cells.join(QLatin1Char('\t'));
    }
    return out;
}

// Clicks a row with the mouse so that selection goes through the view's own rules: no modifier
// replaces the selection, Control adds a row to it and Shift extends it to a range.
void clickRow(TCable_Flags& d, int row, Qt::KeyboardModifiers modifiers = {})
{
    QTreeView* v = list(d);
    // visualRect gives viewport coordinates, which is why the click is sent to the viewport and
    // not to the tree view itself, whose origin also takes in the header.
    const QRect r = v->visualRect(v->model()->index(row, 1));
    QTest::mouseClick(v->viewport(), Qt::LeftButton, modifiers, r.center());
}

// Joins the control values in the column order and format of rows(), with Y or N for the check
// box, so the controls and a list row can be compared with the same string, such as
// "MDF\tODF\tPoint B\t1\t0\tN".
QString controlsText(TCable_Flags& d)
{
    return QStringList{control<QLineEdit>(&d, "edt_PointA")->text(), control<QLineEdit>(&d, "edt_PointB")->text(),
                       control<QComboBox>(&d, "cb_PrintEnds")->currentText(),
                       QString::number(control<QSpinBox>(&d, "spin_CableDiameter")->value()),
                       QString::number(control<QSpinBox>(&d, "spin_TextMargin")->value()),
                       control<QCheckBox>(&d, "chbx_PrintBothSides")->isChecked() ? "Y" : "N"}
        .join(QLatin1Char('\t'));
}

// Runs Execute while `drive` works the dialog once it is showing.
int executeWith(TReport& host, const std::function<void(TCable_Flags&)>& drive)
{
    // Set through executeWhile when the dialog was found. Without it a run in which `drive` never
    // ran could pass for an ordinary dialog result.
    bool driven = false;
    const int result = executeWhile([&] { return TCable_Flags::Execute(host); }, [&](QDialog* d) { drive(*qobject_cast<TCable_Flags*>(d)); },
                                    &driven);
    if (!driven)
        qWarning("the dialog was not found while it ran");
    // -1 is neither QDialog::Accepted (1) nor QDialog::Rejected (0), so a comparison with either
    // fails if the dialog was not driven.
    return driven ? result : -1;
}

} // namespace

// QtTest runs each private slot as a test in the order declared. A slot named with _data fills the
// table for the test of the same name, and init and cleanup run around each test and around each
// row of a table.
class TestDialogsFlags : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void startsFromTheFormDefaults();
    void checks_data();
    void checks();
    void addUpdateDelete();
    void severalRowsSelected();
    void nothingSelected();
    void pageOrderThroughExecute();
    void okWithEmptyListShowsEmptyPreview();
    void cancelLeavesReportUntouched();
    void pasteRows();
    void pasteByKeyboard();
    void pasteBadRow_data();
    void pasteBadRow();
    void sheetCells_data();
    void sheetCells();
    void mainWindowOpensTheDialog();
    void screenshot();

private:
    // A helper, kept out of the slots section so that QtTest does not run it as a test.
    std::unique_ptr<TCable_Flags> shown();

    // Shared by all tests in the class and declared before the recorders, so it is destroyed after
    // them; FPreview is built on it.
    TReport FHost;
    std::unique_ptr<MessageRecorder> FMessages;
    std::unique_ptr<PreviewRecorder> FPreview;
};

void TestDialogsFlags::init()
{
    // The host outlives each test, so pages left by the one before must go, or page counts would
    // depend on the order of the tests.
    FHost.frxReport.Clear();
    // New recorders for each test and each table row start with no messages and no shows, which
    // the exact counts and the isEmpty() checks rely on.
    FMessages = std::make_unique<MessageRecorder>();
    FPreview = std::make_unique<PreviewRecorder>(FHost);
}

void TestDialogsFlags::cleanup()
{
    // Taken down in the reverse order of init().
    FPreview.reset();
    FMessages.reset();
}

// Shows the dialog without a modal loop, so the test keeps control and can inspect it between
// steps. Tests that need the modal run and its return value use executeWith instead.
std::unique_ptr<TCable_Flags> TestDialogsFlags::shown()
{
    auto d = std::make_unique<TCable_Flags>(FHost);
    d->show();
    d->activateWindow();
    // Keyboard focus needs an active window, and the typing and focus checks depend on it. A
    // timeout just warns and the dialog is still returned, so the later checks decide whether the
    // test fails.
    if (!QTest::qWaitForWindowActive(d.get()))
        qWarning("dialog not active");
    return d;
}

void TestDialogsFlags::startsFromTheFormDefaults()
{
    auto d = shown();
    QCOMPARE(d->windowTitle(), QStringLiteral("Cable Flag Labels"));
    QCOMPARE(d->size(), QSize(978, 320));
    // Equal minimum and maximum sizes mean that the user cannot resize the dialog.
    QCOMPARE(d->minimumSize(), d->maximumSize());
    for (const char* name : {"edt_PointA", "edt_PointB"}) {
        QLineEdit* e = control<QLineEdit>(d.get(), name);
        QVERIFY(e->text().isEmpty());
        QCOMPARE(e->placeholderText(), QStringLiteral("2a4s1c201p3"));
    }
    auto* ends = control<QComboBox>(d.get(), "cb_PrintEnds");
    QCOMPARE(ends->isEditable(), false);
    QStringList items;
    for (int i = 0; i < ends->count(); ++i)
        items << ends->itemText(i);
    QCOMPARE(items, (QStringList{"Both", "Point A", "Point B"}));
    QCOMPARE(controlsText(*d), QStringLiteral("\t\tBoth\t6\t1\tN"));
    auto* sides = control<QCheckBox>(d.get(), "chbx_PrintBothSides");
    QCOMPARE(sides->text(), QStringLiteral("Print Both Sides"));
    QCOMPARE(sides->layoutDirection(), Qt::RightToLeft);   // caption on its left
    // The spin box itself sets no lower limit, so 0 and -4 can be typed and reach the check behind
    // Add and Update, which answers with a message. A higher minimum would stop the "diameter"
    // rows of checks_data() from entering their values.
    QCOMPARE(control<QSpinBox>(d.get(), "spin_CableDiameter")->minimum(), std::numeric_limits<int>::min());

    // Designations: typed letters become upper case.
    for (const char* name : {"edt_PointA", "edt_PointB"}) {
        typeInto(control<QLineEdit>(d.get(), name), QStringLiteral("2a4s1c201p3"));
        QCOMPARE(control<QLineEdit>(d.get(), name)->text(), QStringLiteral("2A4S1C201P3"));
    }

    QTreeView* v = list(*d);
    QCOMPARE(v->model()->rowCount(), 0);
    QVERIFY(!v->isHeaderHidden());
    // Several rows can be selected at once, which severalRowsSelected() depends on.
    QCOMPARE(v->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(v->selectionBehavior(), QAbstractItemView::SelectRows);
    const QStringList headers{"Point A", "Point B", "Print Ends", "Cable Diameter", "Text Margin", "Both Sides"};
    const int widths[] = {100, 100, 65, 65, 65, 65};
    for (int c = 0; c < 6; ++c) {
        QCOMPARE(v->model()->headerData(c, Qt::Horizontal).toString(), headers[c]);
        // At least the design's width, and wide enough for the header text.
        QVERIFY(v->header()->sectionSize(c) >= widths[c]);
        QVERIFY2(v->header()->sectionSize(c) >= v->header()->sectionSizeHint(c), qPrintable(headers[c]));
        QCOMPARE(v->header()->sectionResizeMode(c), QHeaderView::Interactive);
        const int align = v->model()->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).toInt();
        // The two designation headers, columns 0 and 1, are not centred; the four after them,
        // columns 2 to 5, are.
        QCOMPARE(bool(align & Qt::AlignHCenter), c >= 2);
    }

    // What a screen reader says for each control.
    const std::pair<const char*, const char*> names[] = {
        {"edt_PointA", "Point A"}, {"edt_PointB", "Point B"}, {"cb_PrintEnds", "Print Ends"},
        {"spin_CableDiameter", "Cable Diameter"}, {"spin_TextMargin", "Text Margin"},
        {"chbx_PrintBothSides", "Print Both Sides"}, {"btn_Add", "Add"}, {"btn_Update", "Update"},
        {"btn_Delete", "Delete"}, {"btn_Paste", "Paste"}, {"btn_Ok", "OK"}, {"btn_Cancel", "Cancel"},
        {"vstLabels", "Cable flags"}};
    for (auto [object, name] : names) {
        QWidget* w = control<QWidget>(d.get(), object);
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        QVERIFY(a);
        // On Linux Qt names a combo box by its current text and tells its label by relation.
        const QString said = qobject_cast<QComboBox*>(w) ? w->accessibleName() : a->text(QAccessible::Name);
        QCOMPARE(said, QString::fromLatin1(name));
    }
}

// The rows run once for Add and once for Update, because both buttons must refuse the same input
// with the same message and put the focus on the same control.
void TestDialogsFlags::checks_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("diameter");
    QTest::addColumn<int>("margin");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");

    for (const char* button : {"btn_Add", "btn_Update"}) {
        const QString btn = QString::fromLatin1(button);
        // Starts a row with its name and button and returns it, so the remaining five columns are
        // streamed on at the call. mid(4) drops "btn_", which gives names such as "Add: no Point
        // A".
        auto row = [&](const char* name) -> QTestData& {
            return QTest::newRow(qPrintable(btn.mid(4) + ": " + name)) << btn;
        };
        // This row has three faults, no Point A, no Point B and diameter 0, and expects one
        // message. That fixes the order of the checks: Point A, then Point B, then the diameter.
        row("no Point A") << "" << "" << 0 << 1 << "Point A needs a value" << "edt_PointA";
        row("no Point B") << "MDF" << "" << 0 << 1 << "Point B needs a value" << "edt_PointB";
        row("diameter 0") << "MDF" << "ODF" << 0 << 1 << "Cable diameter must be more than 0" << "spin_CableDiameter";
        row("diameter -4") << "MDF" << "ODF" << -4 << 1 << "Cable diameter must be more than 0" << "spin_CableDiameter";
        // The diameter of 2 is sound by itself, so it is the margin that gets the focus. A
        // negative margin is not refused as such: addUpdateDelete() adds 12 with -2.
        row("no wrap left") << "MDF" << "ODF" << 2 << -4 << "Text margin is too small for the cable diameter"
                            << "spin_TextMargin";
        row("flag past 10 m") << "MDF" << "ODF" << 3200 << 1
                              << "A flag for this cable would be 10.10 m long, longer than the 10 m a label can be"
                              << "spin_CableDiameter";
        // The same limit as the row above, reached by the text instead of the cable: 2000 letters
        // on a 6 mm cable. The focus therefore goes to the long designation and not to the
        // diameter.
        row("texts past 10 m") << QString(2000, u'W') << "ODF" << 6 << 1
                               << "A flag for this cable would be 12.01 m long, longer than the 10 m a label can be"
                               << "edt_PointA";
    }
}

void TestDialogsFlags::checks()
{
    QFETCH(QString, button);
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, diameter);
    QFETCH(int, margin);
    QFETCH(QString, message);
    QFETCH(QString, focus);

    auto d = shown();
    // One sound entry, not selected: a failed check changes nothing, and Update shows its
    // message although no row is selected.
    type(*d, {"KEEP A", "KEEP B"});
    click(d.get(), "btn_Add");
    QVERIFY(FMessages->entries().isEmpty());
    const QStringList before = rows(*d);

    type(*d, {a, b, 0, diameter, margin});
    // Puts the focus on a control that no row expects, so a match below shows that the failed
    // check moved it.
    control<QPushButton>(d.get(), "btn_Ok")->setFocus();
    click(d.get(), qPrintable(button));
    // Comparing the whole list of texts also proves that there was one message and not one for
    // each fault.
    QCOMPARE(FMessages->texts(), QStringList{message});
    QCOMPARE(focusName(), focus);
    QCOMPARE(rows(*d), before);
    QCOMPARE(d->entries().size(), std::size_t(1));
    QVERIFY(d->isVisible());
}

void TestDialogsFlags::addUpdateDelete()
{
    auto d = shown();
    // Blanks are a value; a negative margin that leaves some wrap is allowed.
    type(*d, {"2a4s1c201p3", "3b1s2c101p7", 0, 6, 1, false});
    click(d.get(), "btn_Add");
    // A single blank passes as a designation although an empty text does not, so the check must
    // not trim what was typed.
    type(*d, {" ", " ", 1, 12, -2, true});
    click(d.get(), "btn_Add");
    type(*d, {"MDF", "ODF", 2, 1, 0, false});
    click(d.get(), "btn_Add");
    QVERIFY(FMessages->entries().isEmpty());
    QCOMPARE(rows(*d), (QStringList{"2A4S1C201P3\t3B1S2C101P7\tBoth\t6\t1\tN", " \t \tPoint A\t12\t-2\tY",
                                    "MDF\tODF\tPoint B\t1\t0\tN"}));
    // Adding leaves the controls as they were.
    QCOMPARE(controlsText(*d), QStringLiteral("MDF\tODF\tPoint B\t1\t0\tN"));

    // Selecting a row loads it.
    clickRow(*d, 1);
    QCOMPARE(controlsText(*d), QStringLiteral(" \t \tPoint A\t12\t-2\tY"));
    type(*d, {"RACK 4", "RACK 9", 0, 8, 2, false});
    click(d.get(), "btn_Update");
    QCOMPARE(rows(*d), (QStringList{"2A4S1C201P3\t3B1S2C101P7\tBoth\t6\t1\tN", "RACK 4\tRACK 9\tBoth\t8\t2\tN",
                                    "MDF\tODF\tPoint B\t1\t0\tN"}));
    // The list is rebuilt: nothing stays selected, so a second Update does nothing.
    QVERIFY(list(*d)->selectionModel()->selectedRows().isEmpty());
    type(*d, {"X", "Y"});
    click(d.get(), "btn_Update");
    // X and Y are still in the controls but did not reach row 1, which was updated a moment
    // before.
    QCOMPARE(rows(*d)[1], QStringLiteral("RACK 4\tRACK 9\tBoth\t8\t2\tN"));

    clickRow(*d, 0);
    click(d.get(), "btn_Delete");
    QCOMPARE(rows(*d), (QStringList{"RACK 4\tRACK 9\tBoth\t8\t2\tN", "MDF\tODF\tPoint B\t1\t0\tN"}));
    QCOMPARE(d->entries().size(), std::size_t(2));
    QVERIFY(FMessages->entries().isEmpty());
}

void TestDialogsFlags::severalRowsSelected()
{
    auto d = shown();
    for (const char* a : {"A1", "A2", "A3", "A4"}) {
        type(*d, {a, "B"});
        click(d.get(), "btn_Add");
    }
    // Selected from the bottom up: the first selected row is the topmost, and that is the
    // one loaded, updated and deleted.
    clickRow(*d, 3);
    // The first click loads A4; adding row 1 to the selection then has to replace it with A2.
    QCOMPARE(control<QLineEdit>(d.get(), "edt_PointA")->text(), QStringLiteral("A4"));
    clickRow(*d, 1, Qt::ControlModifier);
    QCOMPARE(list(*d)->selectionModel()->selectedRows().size(), 2);
    QCOMPARE(control<QLineEdit>(d.get(), "edt_PointA")->text(), QStringLiteral("A2"));
    // Without an argument SelectedEntry gives the topmost selected row, here 1 of rows 1 and 3.
    // With row 3 it gives that row's entry, and with row 9, past the four rows, it gives null.
    QCOMPARE(d->SelectedEntry(), d->entries()[1].get());
    QCOMPARE(d->SelectedEntry(3), d->entries()[3].get());
    QCOMPARE(d->SelectedEntry(9), nullptr);

    typeInto(control<QLineEdit>(d.get(), "edt_PointA"), QStringLiteral("A2 NEW"));
    click(d.get(), "btn_Update");
    // Row 3 was selected too, yet A4 is unchanged: Update writes to one entry.
    QCOMPARE(rows(*d), (QStringList{"A1\tB\tBoth\t6\t1\tN", "A2 NEW\tB\tBoth\t6\t1\tN", "A3\tB\tBoth\t6\t1\tN",
                                    "A4\tB\tBoth\t6\t1\tN"}));

    // Row 2, then Shift to row 3, then Control on row 0 selects rows 0, 2 and 3. Delete takes away
    // row 0 alone and the other two selected rows stay.
    clickRow(*d, 2);
    clickRow(*d, 3, Qt::ShiftModifier);
    clickRow(*d, 0, Qt::ControlModifier);
    QCOMPARE(list(*d)->selectionModel()->selectedRows().size(), 3);
    click(d.get(), "btn_Delete");
    QCOMPARE(rows(*d), (QStringList{"A2 NEW\tB\tBoth\t6\t1\tN", "A3\tB\tBoth\t6\t1\tN", "A4\tB\tBoth\t6\t1\tN"}));
}

void TestDialogsFlags::nothingSelected()
{
    auto d = shown();
    type(*d, {"A", "B"});
    click(d.get(), "btn_Add");
    type(*d, {"C", "D"});
    // With no row selected, Update and Delete do nothing and say nothing, even though the controls
    // hold a sound entry that differs from the list.
    click(d.get(), "btn_Update");
    click(d.get(), "btn_Delete");
    QCOMPARE(rows(*d), QStringList{"A\tB\tBoth\t6\t1\tN"});
    QVERIFY(FMessages->entries().isEmpty());

    // Cell texts outside the six columns, or without an entry, stay as they were.
    TCableLabel e;
    QString cell = QStringLiteral("kept");
    // The columns are numbered 0 to 5, so 6 is the first one outside. The text set beforehand
    // shows that the function leaves its output alone instead of clearing it.
    TCable_Flags::vstLabelsGetText(&e, 6, cell);
    TCable_Flags::vstLabelsGetText(nullptr, 0, cell);
    QCOMPARE(cell, QStringLiteral("kept"));
}

void TestDialogsFlags::pageOrderThroughExecute()
{
    const int result = executeWith(FHost, [](TCable_Flags& d) {
        type(d, {"A1", "B1", 0, 6, 1, true});
        click(&d, "btn_Add");
        type(d, {"A2", "B2", 1, 10, 0, false});
        click(&d, "btn_Add");
        type(d, {"A3", "B3", 2, 4, 3, true});
        click(&d, "btn_Add");
        // Typed but not added: OK ignores it.
        type(d, {"", "", 0, 0, 0, false});
        click(&d, "btn_Ok");
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QVERIFY(FMessages->entries().isEmpty());
    QCOMPARE(FPreview->shows(), 1);
    // Both makes two pages and a single end makes one: 2 + 1 + 1 = 4.
    QCOMPARE(FPreview->pageCount(), 4);
    // A page names its own end first, so the Point B pages have the designations swapped. The two
    // texts after "|" repeat the first two when both sides are printed and are empty when they are
    // not, as for A2.
    const QList<QStringList> texts{
        {"A1", "B1", "|", "A1", "B1"},
        {"B1", "A1", "|", "B1", "A1"},
        {"A2", "B2", "|", "", ""},
        {"B3", "A3", "|", "B3", "A3"},
    };
    // Each page as long as the flag page builder makes it for that entry.
    report::Report expected;
    // The designations are passed in page order, so a page for Point B is asked for with B first.
    // The pages must be added in the order of `texts`, since the loop compares both by the same
    // index.
    LabelLayout::AddCableFlagPage(expected, "A1", "B1", 6, 1, true);
    LabelLayout::AddCableFlagPage(expected, "B1", "A1", 6, 1, true);
    LabelLayout::AddCableFlagPage(expected, "A2", "B2", 10, 0, false);
    LabelLayout::AddCableFlagPage(expected, "B3", "A3", 4, 3, true);
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(FPreview->pageTexts(i), texts[i]);
        QCOMPARE(FPreview->last()->pages[std::size_t(i)].paperWidth.value(), expected.pages()[std::size_t(i)]->PaperWidth.value());
    }
}

void TestDialogsFlags::okWithEmptyListShowsEmptyPreview()
{
    // An old page is put in the report first, so the empty report at the end shows that OK clears
    // it even when there is nothing to print.
    LabelLayout::AddCableFlagPage(FHost.frxReport, "OLD", "RUN", 6, 1, false);
    auto d = shown();
    type(*d, {"TYPED", "NOT ADDED"});
    click(d.get(), "btn_Ok");
    QCOMPARE(d->result(), int(QDialog::Accepted));
    QVERIFY(!d->isVisible());
    QVERIFY(FMessages->entries().isEmpty());
    QCOMPARE(FPreview->shows(), 1);
    QCOMPARE(FPreview->pageCount(), 0);
    QVERIFY(FHost.frxReport.pages().empty());
}

void TestDialogsFlags::cancelLeavesReportUntouched()
{
    LabelLayout::AddCableFlagPage(FHost.frxReport, "OLD", "RUN", 6, 1, false);
    // Kept to compare the address later: the same page object proves that the report was not
    // cleared and rebuilt with equal content.
    const report::ReportPage* before = FHost.frxReport.pages().front().get();
    const int result = executeWith(FHost, [](TCable_Flags& d) {
        type(d, {"A", "B", 2, 9, 2, true});
        // Something is added before Cancel, so the test covers a run that had entries to print and
        // dropped them.
        click(&d, "btn_Add");
        click(&d, "btn_Cancel");
    });
    QCOMPARE(result, int(QDialog::Rejected));
    QCOMPARE(FPreview->shows(), 0);
    QCOMPARE(FHost.frxReport.pages().size(), std::size_t(1));
    QCOMPARE(FHost.frxReport.pages().front().get(), before);
    QCOMPARE(before->memos().front()->Text, QStringLiteral("OLD"));

    // The next run starts empty, from the form's defaults.
    QString controls;
    // Starts at a value no row count can have, so the 0 below can come from nowhere but the
    // dialog.
    int entries = -1;
    executeWith(FHost, [&](TCable_Flags& d) {
        controls = controlsText(d);
        entries = list(d)->model()->rowCount();
    });
    QCOMPARE(controls, QStringLiteral("\t\tBoth\t6\t1\tN"));
    QCOMPARE(entries, 0);
}

void TestDialogsFlags::pasteRows()
{
    auto d = shown();
    type(*d, {"FIRST", "ONE", 0, 6, 1, false});
    click(d.get(), "btn_Add");
    // Missing and empty cells take what the controls hold now.
    type(*d, {"", "", 2, 9, 2, true});
    // The rows cover a header line, which is skipped, a blank line, ends and sides in lower case,
    // and a quoted cell with doubled quotes. In "RACK" the empty third cell becomes Point B and
    // the missing margin becomes 2. The last row has eight cells, but the two past the sixth are
    // empty and do no harm.
    QGuiApplication::clipboard()->setText(QStringLiteral(
        "Point A\tPoint B\tPrint Ends\r\n"
        "2a4s1c201p3\t3b1s2c101p7\r\n"
        "MDF 1\tODF 1\tpoint a\t12\t0\tn\r\n"
        "\r\n"
        "\"RACK \"\"7\"\"\"\tODF 2\t\t5\r\n"
        "MDF 3\tODF 3\tBoth\t\t-1\tY\t\t\r\n"));
    click(d.get(), "btn_Paste");
    QVERIFY2(FMessages->entries().isEmpty(), qPrintable(FMessages->last()));
    QCOMPARE(rows(*d), (QStringList{
        "FIRST\tONE\tBoth\t6\t1\tN",
        "2A4S1C201P3\t3B1S2C101P7\tPoint B\t9\t2\tY",
        "MDF 1\tODF 1\tPoint A\t12\t0\tN",
        "RACK \"7\"\tODF 2\tPoint B\t5\t2\tY",
        "MDF 3\tODF 3\tBoth\t9\t-1\tY",
    }));
    // The controls stay as they were.
    QCOMPARE(controlsText(*d), QStringLiteral("\t\tPoint B\t9\t2\tY"));

    // Pasted entries print like typed ones.
    click(d.get(), "btn_Ok");
    // Pages for each entry in list order: FIRST 2, 2A4S1C201P3 1, MDF 1 1, RACK "7" 1, MDF 3 2,
    // which makes 7. FIRST takes pages 0 and 1, so page 2 is the Point B flag of the first pasted
    // row.
    QCOMPARE(FPreview->pageCount(), 7);
    QCOMPARE(FPreview->pageTexts(2), (QStringList{"3B1S2C101P7", "2A4S1C201P3", "|", "3B1S2C101P7", "2A4S1C201P3"}));
    QCOMPARE(FPreview->pageTexts(3), (QStringList{"MDF 1", "ODF 1", "|", "", ""}));
}

void TestDialogsFlags::pasteByKeyboard()
{
    auto d = shown();
    QGuiApplication::clipboard()->setText(QStringLiteral("A1\tB1\nA2\tB2\n"));
    // In an edit Ctrl+V pastes text as usual...
    auto* a = control<QLineEdit>(d.get(), "edt_PointA");
    a->setFocus();
    QTest::keyClick(a, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(list(*d)->model()->rowCount(), 0);
    QVERIFY(a->text().startsWith(QStringLiteral("A1")));
    // ...on the list it adds the rows.
    typeInto(a, QString());
    // The same keys mean different things by focus, so the list must have it before the second
    // Ctrl+V.
    list(*d)->setFocus();
    QTest::keyClick(list(*d), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(rows(*d), (QStringList{"A1\tB1\tBoth\t6\t1\tN", "A2\tB2\tBoth\t6\t1\tN"}));
}

void TestDialogsFlags::pasteBadRow_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // The two rows before the bad one are sound, yet pasteBadRow() expects none of them in the
    // list: a paste is taken whole or not at all.
    QTest::newRow("no Point B") << "A1\tB1\nA2\tB2\nA3\n" << "Pasted row 3: Point B needs a value";
    QTest::newRow("empty Point A") << "A1\tB1\n\tB2\n" << "Pasted row 2: Point A needs a value";
    // The blank line counts as row 2, so the number in the message matches the row the user sees
    // in the copied text. The empty third cell is not a fault, and the check goes on to the
    // diameter of 0.
    QTest::newRow("blank row counted") << "A1\tB1\n\nA3\tB3\t\t0\n" << "Pasted row 3: Cable diameter must be more than 0";
    QTest::newRow("diameter text") << "A1\tB1\tBoth\t6 mm\n" << "Pasted row 1: Cable diameter must be a whole number";
    QTest::newRow("margin text") << "A1\tB1\tBoth\t6\tone\n" << "Pasted row 1: Text margin must be a whole number";
    QTest::newRow("no wrap") << "A1\tB1\tBoth\t1\t-2\n" << "Pasted row 1: Text margin is too small for the cable diameter";
    QTest::newRow("ends") << "A1\tB1\tEnd A\n" << "Pasted row 1: Print Ends must be Both, Point A or Point B";
    QTest::newRow("sides") << "A1\tB1\tBoth\t6\t1\tmaybe\n" << "Pasted row 1: Both Sides must be Y or N";
    // A seventh cell is refused when it holds text; pasteRows() shows that empty ones are let
    // through.
    QTest::newRow("seven columns") << "A1\tB1\tBoth\t6\t1\tY\tnote\n" << "Pasted row 1: more than six columns";
    QTest::newRow("two lines in a cell") << "\"A1\nA2\"\tB1\n" << "Pasted row 1: Point A must be one line";
    QTest::newRow("header only") << "Point A\tPoint B\n" << "The clipboard holds no rows of Point A and Point B to paste";
    QTest::newRow("empty") << "" << "The clipboard holds no rows of Point A and Point B to paste";
}

void TestDialogsFlags::pasteBadRow()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    auto d = shown();
    // Adding leaves KEEP and ME in the edits. The rows that expect "needs a value" therefore also
    // show that a missing designation, unlike the other cells, is not filled in from the controls.
    type(*d, {"KEEP", "ME"});
    click(d.get(), "btn_Add");
    QGuiApplication::clipboard()->setText(text);
    click(d.get(), "btn_Paste");
    QCOMPARE(FMessages->texts(), QStringList{message});
    QCOMPARE(rows(*d), QStringList{"KEEP\tME\tBoth\t6\t1\tN"});
}

void TestDialogsFlags::sheetCells_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<QStringList>>("expected");
    // The line break at the end closes the last row and does not start an empty one.
    QTest::newRow("LF") << "a\tb\nc\td\n" << QList<QStringList>{{"a", "b"}, {"c", "d"}};
    QTest::newRow("CR LF, no last break") << "a\tb\r\nc" << QList<QStringList>{{"a", "b"}, {"c"}};
    // Inside quotes a tab or a line break belongs to the cell, and CR LF is kept as it is.
    // Refusing a cell of two lines is left to the paste, as in "two lines in a cell".
    QTest::newRow("quoted tab and break") << "\"a\tb\"\t\"c\r\nd\"\n" << QList<QStringList>{{"a\tb", "c\r\nd"}};
    QTest::newRow("doubled quotes") << "\"say \"\"hi\"\"\"\tx\n" << QList<QStringList>{{"say \"hi\"", "x"}};
    // A quote opens a quoted cell just at the cell's start, so an inch mark after a number stays
    // an ordinary character.
    QTest::newRow("quote inside a cell") << "5\"\tx\n" << QList<QStringList>{{"5\"", "x"}};
    // Two tabs separate three cells, so a row of nothing but tabs still gives its empty cells.
    QTest::newRow("empty cells") << "\t\t\n" << QList<QStringList>{{"", "", ""}};
}

void TestDialogsFlags::sheetCells()
{
    QFETCH(QString, text);
    QFETCH(QList<QStringList>, expected);
    const std::vector<QStringList> got = splitSheetRows(text);
    // Copied to a QList because QCOMPARE needs both sides to be of the same type.
    QCOMPARE(QList<QStringList>(got.begin(), got.end()), expected);
}

void TestDialogsFlags::mainWindowOpensTheDialog()
{
    TMain w;
    QAction* act = w.action("act_CableFlags");
    QVERIFY(act->isEnabled());
    QString opened;
    // Must be set before trigger(), which does not return while the modal dialog is open. The
    // timer fires inside the dialog's event loop, reads the title and rejects the dialog so that
    // trigger() can return. If another widget or none is modal, `opened` stays empty and the
    // comparison fails.
    QTimer::singleShot(0, [&] {
        if (auto* d = qobject_cast<TCable_Flags*>(QApplication::activeModalWidget())) {
            opened = d->windowTitle();
            d->reject();
        }
    });
    act->trigger();
    QCOMPARE(opened, QStringLiteral("Cable Flag Labels"));
}

void TestDialogsFlags::screenshot()
{
    auto d = shown();
    QGuiApplication::clipboard()->setText(QStringLiteral(
        "2a4s1c201p3\t3b1s2c101p7\tBoth\t6\t1\tY\n"
        "MDF 1 ROW 4\tODF 2 RACK 7\tPoint A\t12\t0\tN\n"
        "TX-07\tRX-07\tPoint B\t4\t2\tN\n"));
    click(d.get(), "btn_Paste");
    // Selecting the row also loads it, so the picture shows filled controls next to a selected
    // row.
    clickRow(*d, 1);
    const qreal ratio = d->devicePixelRatioF();
    // The scale goes into the name, so runs at different scales do not overwrite each other: a
    // ratio of 1.5 gives cable_flags_150.png.
    const QString path = testOutputDir(QStringLiteral("dialogs_flags")) +
                         QStringLiteral("/cable_flags_%1.png").arg(qRound(ratio * 100));
    QVERIFY(d->grab().save(path));
}

// Supplies main() with the application object that the widgets need. The class is declared in a
// .cpp file, so the moc output for its Q_OBJECT has to be included here.
QTEST_MAIN(TestDialogsFlags)
#include "test_dialogs_flags.moc"
