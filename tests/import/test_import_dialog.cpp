// The import dialog as a user works it: the columns proposed by their headers, the first rows
// shown as they will come out with the refused ones named, skipping them, and the mapping
// kept for the next file with the same headers; the keyboard only.
#include "DialogDriver.h"
#include "ScheduleFile.h"
#include "uCable_Flags.h"
#include "uCable_Wrap.h"
#include "uPatch_Panel.h"
#include "uSimple_Labels.h"
#include "uImport_Schedule.h"

#include <QElapsedTimer>
#include <QFileDialog>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>

using labelimport::TImportType;
using MakeDialog = std::function<QDialog*(TReport&)>;
Q_DECLARE_METATYPE(MakeDialog)

class TestImportDialog : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void proposesShowsAndSkips();
    void remembersPerTypeAndHeaders();
    void cableFlagsTakeTheRowsIntoTheirList();
    void reachedFromTheDialogs_data();
    void reachedFromTheDialogs();

private:
    QTemporaryDir FDir;
    schedule::Schedule read(const char* name)
    {
        QString error;
        auto s = schedule::readScheduleFile(FDir.filePath(QString::fromLatin1(name)), {}, &error);
        if (!s)
            qFatal("%s", qPrintable(error));
        return std::move(*s);
    }
};

void TestImportDialog::initTestCase()
{
    // Settings of this run's own, in its temporary folder.
    QVERIFY(FDir.isValid());
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, FDir.filePath(QStringLiteral("settings")));
    QCoreApplication::setOrganizationName(QStringLiteral("TagwrightTests"));
    QCoreApplication::setApplicationName(QStringLiteral("test_import_dialog"));
    QSettings().clear();
    QProcess py;
    py.start(QStringLiteral(TW_SYSTEM_PYTHON), {QStringLiteral(TW_MAKE_SCHEDULES), FDir.path()});
    QVERIFY(py.waitForFinished(60000));
    QVERIFY2(py.exitCode() == 0, py.readAllStandardError().constData());
}

void TestImportDialog::proposesShowsAndSkips()
{
    RunSeams seams;
    TImport_Schedule d(seams.host, read("refused.csv"), TImportType::Flags);
    showAndActivate(&d);
    checkAccessibleNames(d);
    QCOMPARE(d.sources(), (QStringList{"End A", "End B", "", "Diameter", "", "", ""}));

    auto* table = control<QTableWidget>(&d, "tbl_Preview");
    QCOMPARE(table->rowCount(), 4);
    const int refusedColumn = table->columnCount() - 1;
    QCOMPARE(table->verticalHeaderItem(1)->text(), QStringLiteral("3"));
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("MDF-01"));
    QCOMPARE(table->item(0, refusedColumn)->text(), QString());
    QCOMPARE(table->item(1, refusedColumn)->text(), QStringLiteral(R"(Row 3, column "Diameter": "12,5" is not a whole number.)"));
    QCOMPARE(table->item(2, refusedColumn)->text(), QStringLiteral(R"(Row 4, column "End B": Point B needs a value.)"));

    // OK with refused rows and no skipping: the first refusal, nothing made, still open.
    control<QLineEdit>(&d, "edt_PointA")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(seams.messages.texts(), QStringList{R"(Row 3, column "Diameter": "12,5" is not a whole number.)"});
    QVERIFY(d.isVisible());
    QCOMPARE(seams.preview.shows(), 0);

    // Skipping (Tab to the box, Space): each skipped row named before the labels are made of
    // the rest.
    seams.messages.clear();
    for (int i = 0; i < 20 && focusName() != QStringLiteral("chbx_Skip"); ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(focusName(), QStringLiteral("chbx_Skip"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(control<QCheckBox>(&d, "chbx_Skip")->isChecked());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(seams.messages.entries().size(), 1);
    QVERIFY(seams.messages.entries()[0].question);
    QVERIFY(seams.messages.last().contains(QStringLiteral(R"(Skipped: Row 4, column "End B": Point B needs a value.)")));
    QVERIFY(!d.isVisible());
    QCOMPARE(seams.preview.shows(), 1);
    // Two cables, a flag for each end.
    QCOMPARE(seams.preview.pageCount(), 4);
    QVERIFY(seams.preview.pageTexts(0).join(u' ').contains(QStringLiteral("MDF-01")));
    QVERIFY(seams.preview.pageTexts(2).join(u' ').contains(QStringLiteral("MDF-04")));
}

void TestImportDialog::remembersPerTypeAndHeaders()
{
    const QString joined = QStringLiteral(R"(Cable+" "+'End A')");
    {
        RunSeams seams;
        TImport_Schedule d(seams.host, read("flags.xlsx"), TImportType::Flags);
        showAndActivate(&d);
        typeInto(&d, "edt_PointA", joined);
        auto* table = control<QTableWidget>(&d, "tbl_Preview");
        QCOMPARE(table->item(0, 0)->text(), QStringLiteral("W001 MDF-01/12"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(seams.preview.shows(), 1);
    }
    {
        // The same headers again: what was used last, not the proposal.
        RunSeams seams;
        TImport_Schedule d(seams.host, read("flags.xlsx"), TImportType::Flags);
        QCOMPARE(d.sources().value(0), joined);
        // A refused import is not remembered.
        typeInto(&d, "edt_PointA", QStringLiteral("Nowhere"));
        d.accept();
        QCOMPARE(seams.preview.shows(), 0);
    }
    {
        RunSeams seams;
        TImport_Schedule again(seams.host, read("flags.xlsx"), TImportType::Flags);
        QCOMPARE(again.sources().value(0), joined);
        // Another label type over the same headers starts from the proposal.
        TImport_Schedule simple(seams.host, read("flags.xlsx"), TImportType::Simple);
        QCOMPARE(simple.sources().value(0), QStringLiteral("Cable"));
        // Other headers start from the proposal too (none of them names a cable's end).
        TImport_Schedule other(seams.host, read("ifc.csv"), TImportType::Flags);
        QCOMPARE(other.sources().value(0), QString());
    }
}

// Cable Flags' Import... adds the schedule's cables to its list, as Paste does with rows.
void TestImportDialog::cableFlagsTakeTheRowsIntoTheirList()
{
    QSettings().clear();   // the columns proposed by their headers
    RunSeams seams;
    TCable_Flags d(seams.host);
    showAndActivate(&d);
    const QString file = FDir.filePath(QStringLiteral("flags.xlsx"));
    bool imported = false;
    // The import dialog opens once the file is read: watched for, not waited on a fixed time,
    // and given up (everything modal cancelled) after 10 s so that nothing hangs.
    QTimer watch;
    watch.setInterval(20);
    QElapsedTimer since;
    connect(&watch, &QTimer::timeout, [&] {
        auto* import = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (import && import->objectName() == QStringLiteral("ImportSchedule") && QTest::qWaitForWindowActive(import)) {
            watch.stop();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            imported = !import->isVisible();
            if (import->isVisible())
                import->reject();
        } else if (since.elapsed() > 10000) {
            watch.stop();
            if (import)
                import->reject();
        }
    });
    driveNextModal([&](QDialog* chooser) {
        auto* files = qobject_cast<QFileDialog*>(chooser);
        QVERIFY(files);
        files->selectFile(file);
        since.start();
        watch.start();
        static_cast<QDialog*>(files)->accept();
    });
    click(&d, "btn_Import");
    QTRY_VERIFY(imported);
    QCOMPARE(seams.preview.shows(), 0);
    QCOMPARE(d.entries().size(), std::size_t(2));
    QCOMPARE(d.entries()[1]->PointA, QStringLiteral("MDF-01/13"));
    QCOMPARE(d.entries()[1]->PointB, QStringLiteral("ODF-03/05"));
    QCOMPARE(d.entries()[1]->Diameter, 8);
}

// The dialogs that take rows offer Import... within the dialog, reached by Tab.
void TestImportDialog::reachedFromTheDialogs_data()
{
    QTest::addColumn<MakeDialog>("make");
    QTest::addColumn<QString>("neighbour");   // the control Tab goes from to Import...
    QTest::newRow("cable flags, beside Paste") << MakeDialog([](TReport& h) -> QDialog* { return new TCable_Flags(h); })
                                               << QStringLiteral("btn_Paste");
    // Paste is disabled with nothing on the clipboard: Tab passes over it.
    QApplication::clipboard()->clear();
    QTest::newRow("simple labels, beside Paste") << MakeDialog([](TReport& h) -> QDialog* { return new TSimple_Labels(h); })
                                                 << QStringLiteral("btn_Cancel");
    QTest::newRow("cable wrap, before OK") << MakeDialog([](TReport& h) -> QDialog* { return new TCable_Wrap(h); }) << QString();
    QTest::newRow("patch panel, before OK") << MakeDialog([](TReport& h) -> QDialog* { return new TPatch_Panel(h); }) << QString();
}

void TestImportDialog::reachedFromTheDialogs()
{
    QFETCH(MakeDialog, make);
    QFETCH(QString, neighbour);
    RunSeams seams;
    std::unique_ptr<QDialog> d(make(seams.host));
    showAndActivate(d.get());
    auto* import = control<QPushButton>(d.get(), "btn_Import");
    QVERIFY(import->isVisible());
    QVERIFY(d->rect().contains(QRect(import->mapTo(d.get(), QPoint(0, 0)), import->size())));
    if (neighbour.isEmpty()) {
        import->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(focusName(), QStringLiteral("btn_Ok"));
    } else {
        control<QPushButton>(d.get(), neighbour.toLatin1().constData())->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(focusName(), QStringLiteral("btn_Import"));
    }
}

QTEST_MAIN(TestImportDialog)
#include "test_import_dialog.moc"
