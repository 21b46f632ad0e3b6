// The main window's "Import..." as a user works it: the file chosen, then the label type, then
// the columns; the labels in the preview, and the runs in the open job with the rows they
// were made of, giving the same labels when the job shows them again.
#include "DialogDriver.h"
#include "JobRuns.h"
#include "uMain.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QInputDialog>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>

Q_DECLARE_METATYPE(Entries)

namespace {

// Works the modal dialogs an action opens, in turn, each once it is active. Whatever is still
// open after 10 s is cancelled, so that a failing step cannot hang the test.
class ModalSteps : public QObject {
public:
    using Step = std::function<bool(QDialog*)>;   // true once it has worked its dialog

    explicit ModalSteps(std::vector<Step> steps) : FSteps(std::move(steps))
    {
        FTimer.setInterval(20);
        connect(&FTimer, &QTimer::timeout, this, &ModalSteps::poll);
        FSince.start();
        FTimer.start();
    }
    std::size_t done() const { return FDone; }

private:
    void poll()
    {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (FSince.elapsed() > 10000 || FDone == FSteps.size()) {
            FTimer.stop();
            if (dialog)
                dialog->reject();
            return;
        }
        if (!dialog || dialog == FLast || !QTest::qWaitForWindowActive(dialog))
            return;
        FTimer.stop();
        if (FSteps[FDone](dialog)) {
            FLast = dialog;
            ++FDone;
        }
        FTimer.start();
    }

    std::vector<Step> FSteps;
    std::size_t FDone = 0;
    QPointer<QDialog> FLast;
    QTimer FTimer;
    QElapsedTimer FSince;
};

// The rows a run was made of, one text a row: a list's lines, a cable's two ends and diameter,
// a shelf's fields.
QStringList rowsOf(const jobs::TJobRecord& record)
{
    if (const auto* simple = std::get_if<TRec_SimpleLabels>(&record))
        return simple->Lines;
    if (const auto* flags = std::get_if<jobs::TCableFlagsRun>(&record)) {
        QStringList out;
        for (const TCableLabel& e : flags->entries)
            out << QStringLiteral("%1 > %2, %3 mm").arg(e.PointA, e.PointB).arg(e.Diameter);
        return out;
    }
    if (const auto* atn = std::get_if<TRec_ATN>(&record))
        return {QStringLiteral("%1 %2 %3").arg(atn->Shelf).arg(atn->NodeID, atn->NodeIP)};
    return {jobs::firstText(record)};
}

QString pageText(const report::PreparedPage& page)
{
    QStringList texts;
    for (const auto& b : page.boxes)
        if (!b.box.Text.trimmed().isEmpty())
            texts << b.box.Text;
    return texts.join(QStringLiteral("; "));
}

QString pageSize(const report::PreparedPage& page)
{
    return QStringLiteral("%1 x %2 mm").arg(page.paperWidth.value(), 0, 'f', 1).arg(page.paperHeight.value(), 0, 'f', 1);
}

} // namespace

class TestImportMain : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void importAction_data();
    void importAction();
    void cancelledMakesNothing_data();
    void cancelledMakesNothing();
    void dialogImportJoinsTheJob();

private:
    QTemporaryDir FDir;
};

void TestImportMain::initTestCase()
{
    QVERIFY(FDir.isValid());
    QProcess py;
    py.start(QStringLiteral(TW_SYSTEM_PYTHON), {QStringLiteral(TW_MAKE_SCHEDULES), FDir.path()});
    QVERIFY(py.waitForFinished(60000));
    QVERIFY2(py.exitCode() == 0, py.readAllStandardError().constData());
}

void TestImportMain::importAction_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("type");        // as the list of label types names it
    QTest::addColumn<Entries>("typed");       // the columns typed over the proposal
    QTest::addColumn<QStringList>("pages");   // each page's texts (its boxes joined by "; ") and size
    QTest::addColumn<int>("kind");            // of every run the job gains
    QTest::addColumn<QList<QStringList>>("runRows");
    // No header names a label's text: the user joins two columns, and the copies come from a
    // third (a blank unit drops its join).
    QTest::newRow("CSV into Simple Labels")
        << "simple.csv" << "Simple Labels" << Entries{{"edt_Text", R"(Rack+"-"+U)"}, {"edt_Copies", "Qty"}}
        << QStringList{"R01-12 (27.0 x 9.0 mm)", "R01 (18.8 x 9.0 mm)", "R01 (18.8 x 9.0 mm)", "R02-07 (27.0 x 9.0 mm)"}
        << int(jobs::TJobKind::SimpleLabels)
        << QList<QStringList>{{"R01-12", "R01", "R01", "R02-07"}};
    // The ends and the diameter proposed by their headers: a flag for each end of a cable, the
    // thicker cable's longer.
    QTest::newRow("XLSX into Cable Flags")
        << "flags.xlsx" << "Cable Flags" << Entries{}
        << QStringList{"MDF-01/12; ODF-03/04; | (59.7 x 9.0 mm)", "ODF-03/04; MDF-01/12; | (59.7 x 9.0 mm)",
                       "MDF-01/13; ODF-03/05; | (66.0 x 9.0 mm)", "ODF-03/05; MDF-01/13; | (66.0 x 9.0 mm)"}
        << int(jobs::TJobKind::CableFlags)
        << QList<QStringList>{{"MDF-01/12 > ODF-03/04, 6 mm", "MDF-01/13 > ODF-03/05, 8 mm"}};
    // A record type: each row one run of its dialog's record.
    QTest::newRow("CSV into ATN Shelf")
        << "atn.csv" << "ATN Shelf" << Entries{}
        << QStringList{"SHELF 1 (31.5 x 9.0 mm)", "ATN-LON-01 (41.3 x 9.0 mm)", "IP 10.0.0.1 (35.8 x 9.0 mm)",
                       "SHELF 2 (31.5 x 9.0 mm)", "ATN-LON-02 (41.3 x 9.0 mm)", "IP 10.0.0.2 (35.8 x 9.0 mm)"}
        << int(jobs::TJobKind::AtnShelf) << QList<QStringList>{{"1 ATN-LON-01 10.0.0.1"}, {"2 ATN-LON-02 10.0.0.2"}};
}

void TestImportMain::importAction()
{
    QFETCH(QString, file);
    QFETCH(QString, type);
    QFETCH(Entries, typed);
    QFETCH(QStringList, pages);
    QFETCH(int, kind);
    QFETCH(QList<QStringList>, runRows);
    QSettings().clear();   // the columns proposed by their headers, not a last import's
    MessageRecorder messages;
    TMain w;
    PreviewRecorder preview(w.Report);
    const QString path = FDir.filePath(file);
    ModalSteps steps({
        [&](QDialog* d) {
            if (!qobject_cast<QFileDialog*>(d))
                return false;
            // The file's path typed into the name, as a user pastes it, then Return.
            pasteInto(control(d, "fileNameEdit"), path);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            return true;
        },
        [&](QDialog* d) {
            auto* input = qobject_cast<QInputDialog*>(d);
            if (!input)
                return false;
            // The label type picked from the list with the keyboard, then Return.
            auto* list = input->findChild<QComboBox*>();
            if (!list)
                qFatal("No list of label types in the dialog");
            list->setFocus();
            QTest::keyClick(list, Qt::Key_Home);
            for (int i = 0; i < list->count() && list->currentText() != type; ++i)
                QTest::keyClick(list, Qt::Key_Down);
            QTest::keyClick(list, Qt::Key_Return);
            return true;
        },
        [&](QDialog* d) {
            if (d->objectName() != QStringLiteral("ImportSchedule"))
                return false;
            enterAll(d, typed);
            control(d, "tbl_Preview")->setFocus();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            return true;
        },
    });
    QAction* act = w.action("act_ImportSchedule");
    QVERIFY(act && act->isEnabled());
    act->trigger();
    QCOMPARE(steps.done(), std::size_t(3));
    QCOMPARE(messages.texts(), QStringList{});

    // The preview: one label a row (two a cable), each with its texts.
    QCOMPARE(preview.shows(), 1);
    const auto shown = preview.last();
    QStringList texts;
    for (const auto& page : shown->pages)
        texts << QStringLiteral("%1 (%2)").arg(pageText(page), pageSize(page));
    QCOMPARE(texts, pages);

    // The job: the runs with the rows they were made of, showing the same labels again.
    const jobs::TJob& job = w.Job.job();
    QCOMPARE(qsizetype(job.runs.size()), runRows.size());
    std::vector<int> all;
    for (std::size_t i = 0; i < job.runs.size(); ++i) {
        QCOMPARE(int(job.runs[i].kind()), kind);
        QCOMPARE(rowsOf(job.runs[i].record), runRows[qsizetype(i)]);
        all.push_back(int(i));
    }
    const auto again = jobs::prepareRuns(job, all);
    QCOMPARE(again->pages.size(), shown->pages.size());
    for (std::size_t i = 0; i < shown->pages.size(); ++i) {
        QCOMPARE(pageSize(again->pages[i]), pageSize(shown->pages[i]));
        QCOMPARE(pageText(again->pages[i]), pageText(shown->pages[i]));
    }
}

void TestImportMain::cancelledMakesNothing_data()
{
    QTest::addColumn<int>("at");   // the dialog Escape leaves: 0 the file, 1 the type, 2 the columns
    QTest::newRow("the file") << 0;
    QTest::newRow("the label type") << 1;
    QTest::newRow("the columns") << 2;
}

// Escape at any of the three dialogs: no labels, no run, nothing said.
void TestImportMain::cancelledMakesNothing()
{
    QFETCH(int, at);
    MessageRecorder messages;
    TMain w;
    PreviewRecorder preview(w.Report);
    const QString path = FDir.filePath(QStringLiteral("flags.xlsx"));
    const auto escape = [](QDialog*) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        return true;
    };
    std::vector<ModalSteps::Step> steps = {
        [&](QDialog* d) {
            pasteInto(control(d, "fileNameEdit"), path);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            return true;
        },
        [](QDialog* d) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            return qobject_cast<QInputDialog*>(d) != nullptr;
        },
    };
    steps.resize(std::size_t(at));
    steps.push_back(escape);
    ModalSteps driver(std::move(steps));
    w.action("act_ImportSchedule")->trigger();
    QCOMPARE(driver.done(), std::size_t(at + 1));
    QCOMPARE(messages.texts(), QStringList{});
    QCOMPARE(preview.shows(), 0);
    QCOMPARE(w.Job.job().runs.size(), std::size_t(0));
}

// A dialog's own "Import..." makes its labels and their run joins the job too, as the dialog's
// OK would; the dialog stays open for more.
void TestImportMain::dialogImportJoinsTheJob()
{
    QSettings().clear();
    MessageRecorder messages;
    TMain w;
    PreviewRecorder preview(w.Report);
    const QString path = FDir.filePath(QStringLiteral("simple.csv"));
    QPointer<QDialog> simple;
    bool stillOpen = false;
    ModalSteps steps({
        [&](QDialog* d) {
            auto* import = d->findChild<QPushButton*>(QStringLiteral("btn_Import"));
            if (!import)
                return false;
            simple = d;
            // Its own modal loop: clicked once this step has returned.
            QTimer::singleShot(0, import, [import] { QTest::mouseClick(import, Qt::LeftButton); });
            return true;
        },
        [&](QDialog* d) {
            if (!qobject_cast<QFileDialog*>(d))
                return false;
            pasteInto(control(d, "fileNameEdit"), path);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            return true;
        },
        [&](QDialog* d) {
            if (d->objectName() != QStringLiteral("ImportSchedule"))
                return false;
            enterAll(d, Entries{{"edt_Text", R"(Rack+"-"+U)"}, {"edt_Copies", "Qty"}});
            control(d, "tbl_Preview")->setFocus();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            // Back in the label type's dialog, which the user then leaves.
            QTimer::singleShot(0, simple, [&] {
                stillOpen = simple->isVisible();
                simple->reject();
            });
            return true;
        },
    });
    w.action("act_SimpleLabels")->trigger();
    QCOMPARE(steps.done(), std::size_t(3));
    QVERIFY(stillOpen);
    QCOMPARE(messages.texts(), QStringList{});
    QCOMPARE(preview.shows(), 1);
    const jobs::TJob& job = w.Job.job();
    QCOMPARE(job.runs.size(), std::size_t(1));
    QCOMPARE(int(job.runs[0].kind()), int(jobs::TJobKind::SimpleLabels));
    QCOMPARE(rowsOf(job.runs[0].record), (QStringList{"R01-12", "R01", "R01", "R02-07"}));
    QVERIFY(w.Job.modified());
}

QTEST_MAIN(TestImportMain)
#include "test_import_main.moc"
