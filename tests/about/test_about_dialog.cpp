// The About dialog offscreen: the version list, the revision history grid, a damaged history,
// and the main window's About action.
#include "AboutRows.h"
#include "HistoryModel.h"
#include "HistoryStream.h"
#include "RevisionHistory.h"
#include "Style.h"
#include "TestFiles.h"
#include "VersionData.h"
#include "VersionInfo.h"
#include "uMain.h"
#include "uVersionInfo.h"

#include "ui_uVersionInfo.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

namespace {

// The labels in row order: the first nine rows come from the version resource, the last four from
// the build data. "Compiler" stands twice on purpose, first for the toolkit and then for the
// compiler itself.
const QStringList kKeys{"Company", "File Description", "Internal Name", "Copyright",
                        "Original Filename", "Product Name", "Product Version", "File Version",
                        "Comment", "Compiler", "Compiler", "Compile Date", "Target CPU"};

// Reads the list back as label and value pairs. It relies on both cells of a row having an item,
// as fillVersionList makes them; an empty value is an item with empty text, not a missing one.
QList<QPair<QString, QString>> listRows(const TfrmVersionInfo& d)
{
    QList<QPair<QString, QString>> rows;
    const QTableWidget* vle = d.form().vle;
    for (int r = 0; r < vle->rowCount(); ++r)
        rows.append({vle->item(r, 0)->text(), vle->item(r, 1)->text()});
    return rows;
}

history::Entry entry(const char* hash, const char* rev, const char* author, history::CivilTime t,
                     const char* notes)
{
    history::Entry e;
    e.hash = hash;
    e.rev = rev;
    e.author = author;
    e.dateTime = t;
    e.notes = notes;
    return e;
}

// Three revisions, newest first, written in the stream format that the loader reads. They carry
// the awkward cases: hashes with a trailing blank, an author name with a non-ASCII letter in
// UTF-8, and a note with CRLF breaks and a blank line in it.
QByteArray sampleHistory()
{
    const std::vector<history::Entry> entries{
        entry("a1b2c3d ", "3", "Ann Smith", {2025, 11, 7, 16, 27, 13, 0},
              "Add the About dialog\r\n\r\nShows the version data and the revision history"),
        entry("9f8e7d6 ", "2", "Zo\xC3\xAB Tester", {2025, 11, 6, 9, 5, 0, 0},
              "Label page builders and text functions"),
        entry("0c0ffee ", "1", "Bob Jones", {2025, 11, 1, 8, 0, 0, 0}, "Foundation"),
    };
    const std::vector<std::uint8_t> bytes = history::write(entries);
    // The QByteArray makes its own copy, which it needs because the vector is gone after the
    // return.
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

version::VersionResource knownResource()
{
    version::VersionResource res;
    res.fileVersion = std::array<std::uint16_t, 4>{1, 0, 13, 0};
    res.strings = {{"CompanyName", "Acme Telecom"}, {"FileDescription", "Label maker"},
                   {"InternalName", "tagwright"}, {"LegalCopyright", "(C) 2025 Acme"},
                   {"OriginalFilename", "tagwright.exe"}, {"ProductName", "Tagwright"},
                   {"ProductVersion", "1.0"}, {"FileVersion", "9.9.9.9"}, {"Comments", "Labels"}};
    return res;
}

// Closes the modal dialog that Execute opens, reporting what it found.
struct ModalCloser {
    // The starting values cannot come from a filled dialog, so a check fails if the timer never
    // reached one.
    QString caption;
    int tab = -1;
    int rows = -1;
    bool found = false;

    // Call this before the dialog is opened, because exec does not return until the dialog closes.
    // The zero timer then fires inside the dialog's own event loop. It uses this object, which
    // must therefore live until then.
    void arm()
    {
        QTimer::singleShot(0, [this] {
            QWidget* w = QApplication::activeModalWidget();
            auto* d = qobject_cast<TfrmVersionInfo*>(w);
            if (!d) {
                // Some other modal window is closed as well, so that the test fails on found
                // instead of hanging in exec.
                if (w)
                    w->close();
                return;
            }
            found = true;
            caption = d->windowTitle();
            tab = d->form().PageControl1->currentIndex();
            rows = d->form().vle->rowCount();
            // The click comes last: it ends exec, and Execute then destroys the dialog whose
            // values were just copied.
            QTest::mouseClick(d->form().btn_Ok, Qt::LeftButton);
        });
    }
};

} // namespace

// Before each test, and each row of a data-driven one, init sets a fixed locale and the sample
// history; cleanup then takes both back along with any version override. A test that needs other
// data sets it before showing its dialog, since the dialog loads on show.
class TestAboutDialog : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void versionRows_data();
    void versionRows();
    void buildRows_data();
    void buildRows();
    void historyGrid();
    void gridIsReadOnly();
    void badHistoryIsShown_data();
    void badHistoryIsShown();
    void embeddedHistory();
    void executeFromMainWindow();
    void screenshots_data();
    void screenshots();
};

void TestAboutDialog::init()
{
    // The grid's dates follow the default locale, so it is fixed here for the expected texts to
    // hold on any machine.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    version::setHistoryStreamForTesting(sampleHistory());
}

// Qt Test runs this after a failed test too, so one test's overrides do not leak into the next.
void TestAboutDialog::cleanup()
{
    version::setVersionResourceForTesting(std::nullopt);
    version::setHistoryStreamForTesting(std::nullopt);
    QLocale::setDefault(QLocale::system());
}

void TestAboutDialog::versionRows_data()
{
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QStringList>("values");   // rows 1 to 9
    QTest::newRow("1.0.13.0") << true
        << QStringList{"Acme Telecom", "Label maker", "tagwright", "(C) 2025 Acme", "tagwright.exe",
                       "Tagwright", "1.0", "1.0.13.0", "Labels"};
    // Without a resource the labels stay and the values are empty, except the file version, which
    // falls back to zeros.
    QTest::newRow("unreadable") << false
        << QStringList{"", "", "", "", "", "", "", "0.0.0.0", ""};
}

void TestAboutDialog::versionRows()
{
    QFETCH(bool, readable);
    QFETCH(QStringList, values);
    // The unreadable case passes an empty resource and not nullopt, which would lift the override
    // and bring the real data back.
    version::setVersionResourceForTesting(readable ? knownResource() : version::VersionResource{});
    TfrmVersionInfo d;
    d.show();
    const auto rows = listRows(d);
    QStringList keys, shown;
    for (const auto& [k, v] : rows) {
        keys << k;
        shown << v;
    }
    QCOMPARE(keys, kKeys);
    QCOMPARE(shown.mid(0, 9), values);
    const version::BuildVersionData& build = version::buildVersionData();
    QCOMPARE(shown[9], QString::fromUtf8(build.toolkit));
    QVERIFY(shown[9].startsWith(QLatin1String("Qt ")));
    QCOMPARE(shown[10], QString::fromUtf8(build.compiler));
    // The build time changes from build to build, so only its form is checked, such as 2025-11-07
    // at 16:27:13.
    QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d at \\d\\d:\\d\\d:\\d\\d$"))
                .match(shown[11]).hasMatch());
    QVERIFY(!shown[12].isEmpty());
    QVERIFY(d.form().vle->horizontalHeader()->isHidden());
    QCOMPARE(d.form().vle->columnWidth(0), 150);
    QCOMPARE(d.form().PageControl1->currentIndex(), 0);

    // Showing again fills the list anew rather than appending a second set.
    d.hide();
    // A show from the program is not spontaneous, so the list is loaded a second time; appended
    // rows would make it 26.
    d.show();
    QCOMPARE(d.form().vle->rowCount(), 13);
}

void TestAboutDialog::buildRows_data()
{
    QTest::addColumn<QString>("cpu");
    QTest::addColumn<QString>("shown");
    // The two known names get their word size in front; any other name is expected unchanged, as
    // the third row shows.
    QTest::newRow("i386") << "i386" << "32 bit (i386)";
    QTest::newRow("x86_64") << "x86_64" << "64 bit (x86_64)";
    QTest::newRow("other") << "aarch64" << "aarch64";
}

void TestAboutDialog::buildRows()
{
    QFETCH(QString, cpu);
    QFETCH(QString, shown);
    // Kept in a named variable so that the pointer from constData stays valid until the rows have
    // been made.
    const QByteArray cpuName = cpu.toLatin1();
    version::BuildVersionData build;
    build.toolkit = "Qt 6.4.2";
    build.compiler = "GCC 12.2.0";
    build.compileDate = "2025/11/07";
    build.compileTime = "16:27:13";
    build.targetCpu = cpuName.constData();
    // Calls the row builder directly, without a dialog, so that the build data can be chosen
    // freely. The slashes of the compile date must come out as dashes, joined to the time by "at".
    const auto rows = version::versionInfoRows(knownResource(), build);
    QCOMPARE(rows.size(), 13);
    QCOMPARE(rows[9], (version::KeyValue{"Compiler", "Qt 6.4.2"}));
    QCOMPARE(rows[10], (version::KeyValue{"Compiler", "GCC 12.2.0"}));
    QCOMPARE(rows[11], (version::KeyValue{"Compile Date", "2025-11-07 at 16:27:13"}));
    QCOMPARE(rows[12], (version::KeyValue{"Target CPU", shown}));
}

void TestAboutDialog::historyGrid()
{
    TfrmVersionInfo d;
    d.show();
    d.form().PageControl1->setCurrentWidget(d.form().ts_RevisionHistory);
    QTableView* grid = d.form().DBGrid1;
    QAbstractItemModel* m = grid->model();
    // The history tab has to be current first: on a tab that is not showing, the label would be
    // invisible in any case and the check would prove nothing.
    QVERIFY(!d.form().lbl_HistoryError->isVisible());

    QStringList titles;
    for (int c = 0; c < m->columnCount(); ++c)
        titles << m->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(titles, (QStringList{"Hash", "Rev", "Author", "DateTime", "Notes"}));
    // The default width depends on the style and font, so it is asked for rather than written
    // down.
    const int def = grid->horizontalHeader()->defaultSectionSize();
    QCOMPARE(grid->columnWidth(0), 150);
    QCOMPARE(grid->columnWidth(1), def);
    QCOMPARE(grid->columnWidth(2), 250);
    // The date-time column is as wide as its texts need, at least the default.
    QVERIFY(grid->columnWidth(3) >= def);
    // Strictly wider than the bare text, because a cell also needs its margins.
    QVERIFY(grid->columnWidth(3) > grid->fontMetrics().horizontalAdvance(m->index(0, 3).data().toString()));

    // Stored order, newest first, as the user reads it.
    QCOMPARE(m->rowCount(), 3);
    auto cell = [&](int r, int c) { return m->index(r, c).data().toString(); };
    QCOMPARE(cell(0, 1), QStringLiteral("3"));
    QCOMPARE(cell(1, 1), QStringLiteral("2"));
    QCOMPARE(cell(2, 1), QStringLiteral("1"));
    QCOMPARE(cell(0, 0), QStringLiteral("a1b2c3d "));
    QCOMPARE(cell(1, 2), QString::fromUtf8("Zo\xC3\xAB Tester"));
    QCOMPARE(cell(0, 3), QStringLiteral("07.11.25 16:27"));   // German short formats
    // The note keeps its line breaks; the grid shows it on one line.
    QCOMPARE(m->index(0, 4).data(Qt::EditRole).toString(),
             QStringLiteral("Add the About dialog\r\n\r\nShows the version data and the revision history"));
    // The blank line between the two paragraphs is gone, leaving one return sign where the stored
    // note has two line breaks.
    QCOMPARE(cell(0, 4), QStringLiteral("Add the About dialog \u21B5 Shows the version data and the revision history"));
    QCOMPARE(grid->currentIndex().row(), 0);

    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    // The locale is looked up at each call, so the change above works at once. The value is in UTC
    // and its hour must come out as 16, not shifted to local time.
    QCOMPARE(HistoryModel::dateTimeText(QDateTime(QDate(2025, 11, 7), QTime(16, 27, 13), Qt::UTC)),
             QStringLiteral("07/11/2025 16:27"));
}

void TestAboutDialog::gridIsReadOnly()
{
    TfrmVersionInfo d;
    d.show();
    // The clicks below need a window that is really showing and laid out, or the cell would have
    // no place to click on.
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    d.form().PageControl1->setCurrentWidget(d.form().ts_RevisionHistory);
    QTableView* grid = d.form().DBGrid1;
    const QModelIndex idx = grid->model()->index(1, 2);
    QVERIFY(!(idx.flags() & Qt::ItemIsEditable));
    const QString before = idx.data().toString();
    // visualRect gives viewport coordinates, so the double click goes to the viewport, while keys
    // go to the grid itself.
    const QPoint at = grid->visualRect(idx).center();
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::keyClick(grid, Qt::Key_F2);
    QTest::keyClicks(grid, QStringLiteral("xyz"));
    QTest::keyClick(grid, Qt::Key_Return);
    // An open cell editor for text would be a QLineEdit somewhere below the grid; finding none
    // means that double click, F2 and typing all failed to start one.
    QVERIFY(grid->findChildren<QLineEdit*>().isEmpty());
    QCOMPARE(idx.data().toString(), before);

    d.form().PageControl1->setCurrentWidget(d.form().ts_VersionInfo);
    QTableWidget* vle = d.form().vle;
    const QString value = vle->item(0, 1)->text();
    QTest::mouseDClick(vle->viewport(), Qt::LeftButton, {}, vle->visualItemRect(vle->item(0, 1)).center());
    QTest::keyClicks(vle, QStringLiteral("xyz"));
    QVERIFY(vle->findChildren<QLineEdit*>().isEmpty());
    QCOMPARE(vle->item(0, 1)->text(), value);
}

void TestAboutDialog::badHistoryIsShown_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QString>("error");
    QByteArray cut = sampleHistory();
    // The cut takes bytes off the end only, so the lengths at the front still announce the full
    // data and the record block no longer fits into what is left.
    cut.chop(100);
    QTest::newRow("truncated") << cut
        << "The revision history cannot be read: the record block length 1056 is longer than the rest of the stream.";
    QTest::newRow("not a table") << QByteArray("MZ\x90\0garbage", 11)
        << "The revision history cannot be read: the field definitions marker is 9460301 instead of 1.";
}

void TestAboutDialog::badHistoryIsShown()
{
    QFETCH(QByteArray, stream);
    QFETCH(QString, error);
    version::setHistoryStreamForTesting(stream);
    TfrmVersionInfo d;
    d.show();
    // A damaged history must not spoil the other tab: the version list still has its full set of
    // rows.
    QCOMPARE(d.form().vle->rowCount(), 13);
    d.form().PageControl1->setCurrentWidget(d.form().ts_RevisionHistory);
    QVERIFY(d.form().lbl_HistoryError->isVisible());
    QCOMPARE(d.form().lbl_HistoryError->text(), error);
    QCOMPARE(d.form().DBGrid1->model()->rowCount(), 0);
    // The row name becomes part of the picture's name, with blanks as dashes:
    // history-error-not-a-table.png.
    d.grab().save(testOutputDir(QStringLiteral("about")) + QStringLiteral("/history-error-")
                  + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'))
                  + QStringLiteral(".png"));
}

void TestAboutDialog::embeddedHistory()
{
    // The build embeds the history of this checkout; its newest Rev is the revision count
    // that the build also puts into the file version.
    version::setHistoryStreamForTesting(std::nullopt);
    const version::RevisionHistory h = version::loadRevisionHistory();
    QVERIFY2(h.error.isEmpty(), qPrintable(h.error));
    const int revision = version::buildVersionData().fileVersion[2];
    // One row per revision, so the numbers run down without a gap: with 13 revisions, row 0 holds
    // 13 and row 12 holds 1.
    QCOMPARE(h.rows.size(), revision);
    for (int i = 0; i < h.rows.size(); ++i) {
        QCOMPARE(h.rows[i].Rev, QString::number(revision - i));
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{7} $")).match(h.rows[i].Hash).hasMatch());
        QVERIFY(h.rows[i].DateTime.isValid());
    }
}

void TestAboutDialog::executeFromMainWindow()
{
    TMain w;
    QAction* about = w.action("act_About");
    QVERIFY(about->isEnabled());
    ModalCloser closer;
    // Armed before the trigger, which returns only after the dialog has been closed.
    closer.arm();
    about->trigger();
    QVERIFY(closer.found);
    QCOMPARE(closer.caption, QStringLiteral("About Tagwright"));
    QCOMPARE(closer.tab, 0);
    QCOMPARE(closer.rows, 13);
    // Execute destroys its dialog.
    QVERIFY(w.findChildren<TfrmVersionInfo*>().isEmpty());
    // Execute creates its dialog without a parent, so a leftover would not be among the main
    // window's children and is looked for among the top-level widgets too.
    for (QWidget* top : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<TfrmVersionInfo*>(top));

    ModalCloser again;
    again.arm();
    // OK ends in accept, so Execute must return Accepted.
    QCOMPARE(TfrmVersionInfo::Execute(), int(QDialog::Accepted));
    QVERIFY(again.found);
}

void TestAboutDialog::screenshots_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void TestAboutDialog::screenshots()
{
    QFETCH(bool, dark);
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    style::applyStyle(*app, dark ? style::ColorScheme::Dark : style::ColorScheme::Light);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    version::setVersionResourceForTesting(knownResource());
    TfrmVersionInfo d;
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QCOMPARE(d.size(), QSize(882, 585));
    const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1"));
    const QString suffix = (dark ? QStringLiteral("-dark") : QString())
        + (scale == QLatin1String("1") ? QString() : QStringLiteral("@") + scale + QLatin1Char('x'));
    const QString dir = testOutputDir(QStringLiteral("about"));
    d.form().PageControl1->setCurrentIndex(0);
    QVERIFY(d.grab().save(dir + QStringLiteral("/version-info") + suffix + QStringLiteral(".png")));
    d.form().PageControl1->setCurrentIndex(1);
    QVERIFY(d.grab().save(dir + QStringLiteral("/revision-history") + suffix + QStringLiteral(".png")));
    // The style belongs to the whole application and cleanup does not touch it, so the light one
    // is put back here.
    if (dark)
        style::applyStyle(*app, style::ColorScheme::Light);
}

// Supplies main with a QApplication and runs the slots. The test class is declared in a .cpp file,
// so its moc output has to be included below.
QTEST_MAIN(TestAboutDialog)
#include "test_about_dialog.moc"
