// The job in the main window, as a user works it: a dialog's OK adds its run, the pane opens
// a run again in its dialog (OK replaces it), duplicates, moves and removes runs and previews
// them; unsaved changes are asked about; a killed program's job is offered back.
#include "DialogDriver.h"
#include "JobFixtures.h"
#include "JobPane.h"
#include "JobRuns.h"
#include "uMain.h"

#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

class TestJobWindow : public QObject {
    Q_OBJECT
private slots:
    void runsAddedEditedAndArranged();
    void unsavedChangesAsked();
    void killedEditOfferedBack();
    void unreadableRecoveryKeptAside();
    void everyDialogShowsItsRun();
    void printedOneMediumAtATime();
};

namespace {

QTreeWidget* runList(TMain& w)
{
    return control<QTreeWidget>(w.jobPane(), "lb_Runs");
}

QStringList rowTexts(TMain& w, int column)
{
    QStringList out;
    QTreeWidget* list = runList(w);
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(column);
    return out;
}

void addAtn(TMain& w, const QString& node)
{
    executeWhile([&w] { w.action("act_ATNShelf")->trigger(); return 0; }, [&](QDialog* d) {
        typeInto(d, "edt_NodeID", node);
        typeInto(d, "edt_NodeIP", QStringLiteral("10.0.0.1"));
        click(d, "btn_Ok");
    });
}

void choose(TMain& w, int row)
{
    QTreeWidget* list = runList(w);
    list->clearSelection();
    list->setCurrentItem(list->topLevelItem(row));
}

} // namespace

void TestJobWindow::runsAddedEditedAndArranged()
{
    MessageRecorder messages;
    TMain w;
    PreviewRecorder preview(w.Report);
    w.show();
    addAtn(w, QStringLiteral("ATN1"));
    QApplication::clipboard()->setText(QStringLiteral("ODF 1\nODF 2\nODF 3\n"));
    executeWhile([&w] { w.action("act_SimpleLabels")->trigger(); return 0; }, [](QDialog* d) {
        click(d, "btn_Paste");
        click(d, "btn_Ok");
    });
    // Cancel adds nothing.
    executeWhile([&w] { w.action("act_SASD")->trigger(); return 0; }, [](QDialog* d) { click(d, "btn_Cancel"); });
    QCOMPARE(rowTexts(w, 0), (QStringList{"ATN Shelf", "Simple Labels"}));
    QCOMPARE(rowTexts(w, 1), (QStringList{"ATN Shelf ATN1", "Simple Labels ODF 1"}));
    QCOMPARE(rowTexts(w, 2), (QStringList{"3", "3"}));
    QVERIFY(w.Job.modified());

    // Opened again, the dialog shows the run's values; OK replaces the run.
    choose(w, 0);
    executeWhile([&w] { click(w.jobPane(), "btn_Edit"); return 0; }, [](QDialog* d) {
        QCOMPARE(control<QLineEdit>(d, "edt_NodeID")->text(), QStringLiteral("ATN1"));
        typeInto(d, "edt_NodeID", QStringLiteral("ATN2"));
        click(d, "btn_Ok");
    });
    QCOMPARE(rowTexts(w, 1), (QStringList{"ATN Shelf ATN2", "Simple Labels ODF 1"}));
    QCOMPARE(std::get<TRec_ATN>(w.Job.job().runs[0].record).NodeID, QStringLiteral("ATN2"));
    // Cancel keeps the run as it was.
    choose(w, 1);
    executeWhile([&w] { click(w.jobPane(), "btn_Edit"); return 0; }, [](QDialog* d) {
        QCOMPARE(control<QListWidget>(d, "lb_Labels")->count(), 3);
        click(d, "btn_Cancel");
    });
    QCOMPARE(std::get<TRec_SimpleLabels>(w.Job.job().runs[1].record).Lines.size(), 3);

    // A name typed in the list stays when the run changes.
    runList(w)->topLevelItem(1)->setText(1, QStringLiteral("Rack 4 ODFs"));
    QCOMPARE(w.Job.job().runs[1].name, QStringLiteral("Rack 4 ODFs"));

    choose(w, 0);
    click(w.jobPane(), "btn_Duplicate");
    QCOMPARE(rowTexts(w, 1), (QStringList{"ATN Shelf ATN2", "ATN Shelf ATN2", "Rack 4 ODFs"}));
    choose(w, 2);
    click(w.jobPane(), "btn_Up");
    QCOMPARE(rowTexts(w, 1), (QStringList{"ATN Shelf ATN2", "Rack 4 ODFs", "ATN Shelf ATN2"}));
    QVERIFY(control<QPushButton>(w.jobPane(), "btn_Down")->isEnabled());
    choose(w, 0);
    click(w.jobPane(), "btn_Remove");
    QCOMPARE(rowTexts(w, 1), (QStringList{"Rack 4 ODFs", "ATN Shelf ATN2"}));

    // The preview of the job: every run's pages, in the job's order.
    const int shown = preview.shows();
    runList(w)->clearSelection();
    click(w.jobPane(), "btn_PreviewJob");
    QCOMPARE(preview.shows(), shown + 1);
    QCOMPARE(preview.pageCount(), 6);
    QCOMPARE(preview.pageTexts(0).join(u' '), QStringLiteral("ODF 1"));
    // Only the chosen runs when some are chosen.
    runList(w)->topLevelItem(1)->setSelected(true);
    click(w.jobPane(), "btn_PreviewJob");
    QCOMPARE(preview.pageCount(), 3);
    QVERIFY((preview.pageTexts(0) + preview.pageTexts(1) + preview.pageTexts(2)).join(u' ').contains(QStringLiteral("ATN2")));
    QVERIFY(messages.entries().isEmpty());
}

void TestJobWindow::unsavedChangesAsked()
{
    QTemporaryDir dir;
    MessageRecorder messages;
    TMain w;
    PreviewRecorder preview(w.Report);
    w.show();
    addAtn(w, QStringLiteral("ATN1"));
    // Saved, nothing is asked; changed again, a new job asks first.
    QCOMPARE(w.Job.saveAs(dir.filePath(QStringLiteral("site.tgj"))), QString());
    QVERIFY(!QFile::exists(TMain::recoveryPath()));
    w.action("act_NewJob")->trigger();
    QVERIFY(messages.entries().isEmpty());
    QCOMPARE(runList(w)->topLevelItemCount(), 0);

    addAtn(w, QStringLiteral("ATN2"));
    QVERIFY(QFile::exists(TMain::recoveryPath()));
    messages.answerNext(false);   // do not save: the changes go
    w.action("act_NewJob")->trigger();
    QCOMPARE(messages.entries().size(), 1);
    QVERIFY(messages.entries().front().question);
    QVERIFY(messages.entries().front().text.contains(QStringLiteral("not saved")));
    QCOMPARE(runList(w)->topLevelItemCount(), 0);
    QVERIFY(!QFile::exists(TMain::recoveryPath()));

    // Opening the saved job over unsaved changes asks too, then shows its runs.
    addAtn(w, QStringLiteral("ATN3"));
    messages.clear();
    messages.answerNext(false);
    QVERIFY(w.mayDropJob());
    QCOMPARE(w.openJobFile(dir.filePath(QStringLiteral("site.tgj"))), QString());
    QCOMPARE(messages.entries().size(), 1);
    QCOMPARE(rowTexts(w, 1), QStringList{"ATN Shelf ATN1"});
    QVERIFY(!w.Job.modified());
    // Closing a changed job asks; No closes without saving.
    addAtn(w, QStringLiteral("ATN4"));
    messages.clear();
    messages.answerNext(false);
    QVERIFY(w.close());
    QCOMPARE(messages.entries().size(), 1);
    QCOMPARE(jobs::openJob(dir.filePath(QStringLiteral("site.tgj"))).job->runs.size(), std::size_t(1));
}

void TestJobWindow::killedEditOfferedBack()
{
    QVERIFY(!QFile::exists(TMain::recoveryPath()));
    QProcess probe;
    probe.setProgram(QStringLiteral(JOB_EDIT_PROBE));
    probe.setArguments({QCoreApplication::organizationName(), QCoreApplication::applicationName()});
    probe.start();
    QVERIFY(probe.waitForStarted(10000));
    QByteArray said;
    for (int i = 0; i < 100 && !said.contains('\n'); ++i) {
        probe.waitForReadyRead(200);
        said += probe.readAllStandardOutput();
    }
    QCOMPARE(said.trimmed(), QByteArray("edited 1"));
    probe.kill();   // SIGKILL: nothing of the program runs after it
    QVERIFY(probe.waitForFinished(10000));
    QVERIFY(QFile::exists(TMain::recoveryPath()));

    MessageRecorder messages;
    TMain w;
    PreviewRecorder preview(w.Report);
    messages.answerNext(true);
    w.show();
    QTRY_COMPARE(messages.entries().size(), 1);
    QVERIFY(messages.entries().front().question);
    QCOMPARE(rowTexts(w, 1), QStringList{"ATN Shelf ATN7"});
    QVERIFY(w.Job.modified());
    QVERIFY(w.Job.path().isEmpty());
}

void TestJobWindow::unreadableRecoveryKeptAside()
{
    QDir().mkpath(QFileInfo(TMain::recoveryPath()).path());
    QFile f(TMain::recoveryPath());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("{\"format\":\"Tagwright job\",\"version\":1,\"runs\":[{\"type\":");   // cut off by the crash
    f.close();
    {
        MessageRecorder messages;
        TMain w;
        w.show();
        QTRY_COMPARE(messages.entries().size(), 1);
        QVERIFY(!messages.entries().front().question);
        QVERIFY2(messages.last().contains(QStringLiteral("cannot be restored")), qPrintable(messages.last()));
        QCOMPARE(runList(w)->topLevelItemCount(), 0);
    }
    QVERIFY(QFile::exists(TMain::recoveryPath() + QStringLiteral(".unreadable")));
    MessageRecorder messages;
    TMain w;
    w.show();
    QTest::qWait(50);
    QVERIFY(messages.entries().isEmpty());
    QFile::remove(TMain::recoveryPath() + QStringLiteral(".unreadable"));
}

// A job of every label type, saved and opened again: each run opened in its dialog and
// accepted as it stands keeps its values, and its preview gives the pages the run makes.
void TestJobWindow::everyDialogShowsItsRun()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("every.tgj"));
    const jobs::TJob job = everyKindJob();
    QCOMPARE(jobs::saveJob(job, path), QString());
    MessageRecorder messages;
    TMain w;
    PreviewRecorder preview(w.Report);
    w.show();
    QCOMPARE(w.openJobFile(path), QString());
    QCOMPARE(runList(w)->topLevelItemCount(), int(job.runs.size()));
    for (int i = 0; i < int(job.runs.size()); ++i) {
        const jobs::TJobKind kind = job.runs[std::size_t(i)].kind();
        choose(w, i);
        const int shown = preview.shows();
        if (kind == jobs::TJobKind::CableFlags || kind == jobs::TJobKind::TieCable) {
            // Their dialogs take no run from outside: the run is previewed instead.
            click(w.jobPane(), "btn_Edit");
        } else {
            bool driven = false;
            driveNextModal([](QDialog* d) { click(d, "btn_Ok"); }, &driven);
            click(w.jobPane(), "btn_Edit");
            QVERIFY2(driven, qPrintable(job.runs[std::size_t(i)].name));
        }
        QVERIFY2(w.Job.job().runs[std::size_t(i)] == job.runs[std::size_t(i)], qPrintable(job.runs[std::size_t(i)].name));
        QCOMPARE(preview.shows(), shown + 1);
        report::Report own;
        jobs::addRunPages(own, job.runs[std::size_t(i)]);
        const auto expected = own.Prepare();
        QCOMPARE(preview.pageCount(), int(expected->pages.size()));
        for (std::size_t p = 0; p < expected->pages.size(); ++p) {
            QCOMPARE(preview.last()->pages[p].paperWidth, expected->pages[p].paperWidth);
            QCOMPARE(preview.last()->pages[p].paperHeight, expected->pages[p].paperHeight);
        }
    }
    QVERIFY2(messages.entries().isEmpty(), qPrintable(messages.texts().join(u'|')));
}

// Printing a job of two tape widths and sheets: the 9 mm runs together, then the 12 mm ones
// after the cassette change is asked, then the sheets; No stops before the next medium.
void TestJobWindow::printedOneMediumAtATime()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("every.tgj"));
    QCOMPARE(jobs::saveJob(everyKindJob(), path), QString());
    MessageRecorder messages;
    TMain w;
    PreviewRecorder preview(w.Report);
    w.show();
    QCOMPARE(w.openJobFile(path), QString());
    std::vector<QString> media;
    preview.onShow = [&](const report::PreparedReport& shown) {
        QString m;
        for (const report::PreparedPage& page : shown.pages) {
            const QString one = std::min(page.paperWidth.value(), page.paperHeight.value()) > 40
                                    ? QStringLiteral("sheet")
                                    : QString::number(std::min(page.paperWidth.value(), page.paperHeight.value()));
            if (m.isEmpty())
                m = one;
            QCOMPARE(one, m);   // one medium a print
        }
        media.push_back(m);
    };
    click(w.jobPane(), "btn_PrintJob");
    QCOMPARE(media.size(), std::size_t(3));
    QCOMPARE(media.back(), QStringLiteral("sheet"));
    QVERIFY(media[0].toDouble() < media[1].toDouble());
    QCOMPARE(messages.entries().size(), 2);
    QVERIFY2(messages.entries()[0].text.startsWith(QStringLiteral("Load the 12 mm tape cassette for run(s) 1, 2, 3")),
             qPrintable(messages.entries()[0].text));
    QVERIFY(messages.entries()[1].text.startsWith(QStringLiteral("Put A4 sheets in the printer for run(s) 5, 6, 7")));

    // No at the cassette change: nothing more is printed.
    media.clear();
    messages.clear();
    messages.answerNext(false);
    click(w.jobPane(), "btn_PrintJob");
    QCOMPARE(media.size(), std::size_t(1));
    QCOMPARE(messages.entries().size(), 1);
}

QTEST_MAIN(TestJobWindow)
#include "test_job_window.moc"
