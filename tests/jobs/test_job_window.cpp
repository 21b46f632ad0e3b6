// The job in the main window, as a user works it: a dialog's OK adds its run, the pane opens
// a run again in its dialog (OK replaces it), duplicates, moves and removes runs and previews
// them; unsaved changes are asked about; a killed program's job is offered back.
#include "DialogDriver.h"
#include "JobFixtures.h"
#include "JobPane.h"
#include "JobRuns.h"
#include "LabelCodes.h"
#include "TestFiles.h"
#include "uMain.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

class TestJobWindow : public QObject {
    Q_OBJECT
private slots:
    void runsAddedEditedAndArranged();
    void unsavedQuestion_data();
    void unsavedQuestion();
    void killedEditOfferedBack();
    void unreadableRecoveryKeptAside();
    void everyDialogShowsItsRun();
    void flagsAndTieRunsChanged();
    void printedOneMediumAtATime();
    void simpleLabelsMediumReopened();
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

// Rejects every modal dialog that opens while it lives (a file dialog the test does not
// work), counting them.
struct ModalWatch {
    QTimer timer;
    int seen = 0;
    ModalWatch()
    {
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                ++seen;
                d->reject();
            }
        });
        timer.start();
    }
};

// Sets the window's record to `record` and gives the navigator's action of its label type,
// so that the run is made through its dialog as a user makes it.
const char* loadWindowRecord(TMain& w, const jobs::TJobRecord& record)
{
    return std::visit(
        [&w](const auto& rec) -> const char* {
            using R = std::decay_t<decltype(rec)>;
            if constexpr (std::is_same_v<R, TRec_SimpleLabels>) {
                w.Rec_SimpleLabels = rec;
                return "act_SimpleLabels";
            } else if constexpr (std::is_same_v<R, TRec_CableWrap>) {
                w.Rec_CableWrap = rec;
                return "act_CableWrap";
            } else if constexpr (std::is_same_v<R, TRec_PatchPanel>) {
                w.Rec_PatchPanel = rec;
                return "act_PatchPanel";
            } else if constexpr (std::is_same_v<R, TCableFlagsRun>) {
                return "act_CableFlags";   // typed in, flag by flag
            } else if constexpr (std::is_same_v<R, TRec_E1sGeneral>) {
                w.Rec_E1sGeneral = rec;
                return "act_General_2Mbps";
            } else if constexpr (std::is_same_v<R, TTieCableRun>) {
                w.Rec_TieCable = rec.rec;   // the first tie is typed
                return "act_TieCable";
            } else if constexpr (std::is_same_v<R, TRec_MartisSubs>) {
                w.Rec_MartisSubs = rec;
                return "act_MartisSubs";
            } else if constexpr (std::is_same_v<R, TRec_3MDrawer>) {
                w.Rec_3MDrawer = rec;
                return "act_3mDrawer";
            } else if constexpr (std::is_same_v<R, TRec_IFC>) {
                w.Rec_IFC = rec;
                return "act_IfcCable";
            } else if constexpr (std::is_same_v<R, TRec_Tails>) {
                w.Rec_Tails = rec;
                return "act_Tails";
            } else if constexpr (std::is_same_v<R, TRec_ATN>) {
                w.Rec_ATN = rec;
                return "act_ATNShelf";
            } else if constexpr (std::is_same_v<R, TRec_NG>) {
                w.Rec_NG = rec;
                return "act_NGShelf";
            } else {
                static_assert(std::is_same_v<R, TRec_SASD>);
                w.Rec_SASD = rec;
                return "act_SASD";
            }
        },
        record);
}

// Types the run's values into its dialog where the window's record does not hold them.
void typeRunValues(QDialog* d, const jobs::TJobRecord& record)
{
    if (const auto* flags = std::get_if<TCableFlagsRun>(&record)) {
        for (const TCableLabel& e : flags->entries) {
            typeInto(d, "edt_PointA", e.PointA);
            typeInto(d, "edt_PointB", e.PointB);
            chooseItem(d, "cb_PrintEnds", e.Ends);
            typeInto(d, "spin_CableDiameter", QString::number(e.Diameter));
            typeInto(d, "spin_TextMargin", QString::number(e.Margin));
            control<QCheckBox>(d, "chbx_PrintBothSides")->setChecked(e.Sides);
            click(d, "btn_Add");
        }
        chooseItem(d, "cb_Code", control<QComboBox>(d, "cb_Code")->itemText(flags->code));
    } else if (const auto* tie = std::get_if<TTieCableRun>(&record)) {
        typeInto(d, "spin_FirstTie", QString::number(tie->firstTie));
    }
}

// The flags list as the dialog shows it, a row a flag, its cells joined by tabs.
QStringList shownFlags(QDialog* d)
{
    auto* view = control<QAbstractItemView>(d, "vstLabels");
    QStringList rows;
    for (int r = 0; r < view->model()->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < view->model()->columnCount(); ++c)
            cells << view->model()->index(r, c).data().toString();
        rows << cells.join(u'\t');
    }
    return rows;
}

QStringList flagRows(const TCableFlagsRun& run)
{
    QStringList rows;
    for (const TCableLabel& e : run.entries)
        rows << QStringList{e.PointA, e.PointB, e.Ends, QString::number(e.Diameter), QString::number(e.Margin),
                            e.Sides ? QStringLiteral("Y") : QStringLiteral("N")}
                    .join(u'\t');
    return rows;
}

// Pages compared as the user sees them: each page's size and texts.
QStringList pageFacts(const report::PreparedPages& pages)
{
    QStringList out;
    for (const report::PreparedPage& page : pages) {
        QStringList texts;
        for (const auto& b : page.boxes)
            texts << b.box.Text;
        out << QStringLiteral("%1x%2 %3").arg(page.paperWidth.value()).arg(page.paperHeight.value()).arg(texts.join(u'|'));
    }
    return out;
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

void TestJobWindow::unsavedQuestion_data()
{
    using A = Messages::SaveAnswer;
    QTest::addColumn<QString>("action");   // new, open, recent, close
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("file");     // the job's own file: saved, never (no file yet), gone (its folder removed)
    QTest::addColumn<bool>("kept");        // the window, its job and the recovery file stay as they were
    QTest::addColumn<int>("savedRuns");    // the runs its file holds after; -1 for no file
    QTest::addColumn<int>("fileDialogs");
    QTest::newRow("new, cancel") << "new" << int(A::Cancel) << "saved" << true << 1 << 0;
    QTest::newRow("open, cancel") << "open" << int(A::Cancel) << "saved" << true << 1 << 0;
    QTest::newRow("recent, cancel") << "recent" << int(A::Cancel) << "saved" << true << 1 << 0;
    QTest::newRow("close, cancel") << "close" << int(A::Cancel) << "saved" << true << 1 << 0;
    QTest::newRow("new, discard") << "new" << int(A::Discard) << "saved" << false << 1 << 0;
    QTest::newRow("recent, discard") << "recent" << int(A::Discard) << "saved" << false << 1 << 0;
    QTest::newRow("close, discard") << "close" << int(A::Discard) << "saved" << false << 1 << 0;
    QTest::newRow("open, discard, no file chosen") << "open" << int(A::Discard) << "saved" << true << 1 << 1;
    QTest::newRow("new, save") << "new" << int(A::Save) << "saved" << false << 2 << 0;
    QTest::newRow("recent, save") << "recent" << int(A::Save) << "saved" << false << 2 << 0;
    QTest::newRow("close, save") << "close" << int(A::Save) << "saved" << false << 2 << 0;
    QTest::newRow("close, the save fails") << "close" << int(A::Save) << "gone" << true << -1 << 0;
    QTest::newRow("new, the save fails") << "new" << int(A::Save) << "gone" << true << -1 << 0;
    QTest::newRow("close, no file chosen to save to") << "close" << int(A::Save) << "never" << true << -1 << 1;
}

// Unsaved changes asked about before New, Open, a recent job and closing: Cancel steps back
// with everything as it was; Discard lets the changes and their recovery file go; Save saves
// first, and a save that fails or is not given a file keeps everything.
void TestJobWindow::unsavedQuestion()
{
    QFETCH(QString, action);
    QFETCH(int, answer);
    QFETCH(QString, file);
    QFETCH(bool, kept);
    QFETCH(int, savedRuns);
    QFETCH(int, fileDialogs);
    QFile::remove(TMain::recoveryPath());
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("site")));
    const QString site = dir.filePath(QStringLiteral("site/site.tgj"));
    const QString other = dir.filePath(QStringLiteral("other.tgj"));
    TRec_ATN atn;
    atn.NodeID = QStringLiteral("ATN9");
    atn.NodeIP = QStringLiteral("10.0.0.9");
    QCOMPARE(jobs::saveJob(jobs::TJob{{jobs::makeRun(atn)}}, other), QString());

    MessageRecorder messages;
    auto w = std::make_unique<TMain>();
    PreviewRecorder preview(w->Report);
    w->show();
    // Opened, the other job is a recent one; a job with nothing unsaved goes without a question.
    QCOMPARE(w->openJobFile(other), QString());
    w->action("act_NewJob")->trigger();
    QVERIFY2(messages.entries().isEmpty(), qPrintable(messages.texts().join(u'|')));
    addAtn(*w, QStringLiteral("ATN1"));
    if (file != QLatin1String("never"))
        QCOMPARE(w->Job.saveAs(site), QString());
    addAtn(*w, QStringLiteral("ATN2"));
    if (file == QLatin1String("gone"))
        QVERIFY(QDir(dir.filePath(QStringLiteral("site"))).removeRecursively());
    const jobs::TJob before = w->Job.job();
    QVERIFY(QFile::exists(TMain::recoveryPath()));

    messages.clear();
    messages.answerNextSave(Messages::SaveAnswer(answer));
    ModalWatch dialogs;
    if (action == QLatin1String("new")) {
        w->action("act_NewJob")->trigger();
    } else if (action == QLatin1String("open")) {
        w->action("act_OpenJob")->trigger();
    } else if (action == QLatin1String("recent")) {
        QAction* recent = nullptr;
        for (QAction* a : w->findChild<QMenu*>(QStringLiteral("mnu_RecentJobs"))->actions())
            if (a->text() == QDir::toNativeSeparators(other))
                recent = a;
        QVERIFY2(recent, qPrintable(other));
        recent->trigger();
    } else {
        w->close();
    }
    QTest::qWait(50);
    QCOMPARE(dialogs.seen, fileDialogs);
    QVERIFY2(messages.entries().size() >= 1 && messages.entries().front().saveQuestion, qPrintable(messages.texts().join(u'|')));
    QVERIFY(messages.entries().front().text.contains(QStringLiteral("not saved")));
    if (file == QLatin1String("gone")) {
        QCOMPARE(messages.entries().size(), 2);
        QCOMPARE(messages.entries().back().kind, Messages::Kind::Error);
    } else {
        QCOMPARE(messages.entries().size(), 1);
    }

    if (kept) {
        QVERIFY(w->isVisible());
        QVERIFY(w->Job.job() == before);
        QVERIFY(w->Job.modified());
        QCOMPARE(rowTexts(*w, 1), (QStringList{"ATN Shelf ATN1", "ATN Shelf ATN2"}));
        QVERIFY(QFile::exists(TMain::recoveryPath()));
    } else {
        QVERIFY(!QFile::exists(TMain::recoveryPath()));
        if (action == QLatin1String("close"))
            QVERIFY(!w->isVisible());
        else if (action == QLatin1String("new"))
            QCOMPARE(runList(*w)->topLevelItemCount(), 0);
        else
            QCOMPARE(rowTexts(*w, 1), QStringList{"ATN Shelf ATN9"});
    }
    if (savedRuns < 0)
        QVERIFY(!QFile::exists(site));
    else
        QCOMPARE(int(jobs::openJob(site).job->runs.size()), savedRuns);
    w.reset();
    QFile::remove(TMain::recoveryPath());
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

// A job of every label type made by hand, each run through its dialog from the navigator,
// saved, the window closed; in a new window the job opened again shows each run's values in
// its dialog (accepted as they stand, the run stays the same), and the job's preview gives
// the pages the runs gave when they were made.
void TestJobWindow::everyDialogShowsItsRun()
{
    QFile::remove(TMain::recoveryPath());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("every.tgj"));
    jobs::TJob job = everyKindJob();
    std::get<TCableFlagsRun>(job.runs[3].record).code = int(LabelLayout::TCodeKind::QR);
    MessageRecorder messages;
    QStringList handMade;
    std::vector<QStringList> handMadeRuns;
    {
        TMain w;
        PreviewRecorder preview(w.Report);
        w.show();
        for (const jobs::TJobRun& run : job.runs) {
            const char* act = loadWindowRecord(w, run.record);
            bool driven = false;
            executeWhile([&] { w.action(act)->trigger(); return 0; },
                         [&](QDialog* d) {
                             typeRunValues(d, run.record);
                             click(d, "btn_Ok");
                         },
                         &driven);
            QVERIFY2(driven, act);
            QVERIFY2(preview.last(), act);
            handMadeRuns.push_back(pageFacts(preview.last()->pages));
            handMade += handMadeRuns.back();
        }
        QCOMPARE(w.Job.job().runs.size(), job.runs.size());
        for (std::size_t i = 0; i < job.runs.size(); ++i)
            QVERIFY2(w.Job.job().runs[i].record == job.runs[i].record, qPrintable(job.runs[i].name));
        QCOMPARE(w.Job.saveAs(path), QString());
        QVERIFY(w.close());
    }

    TMain w;
    PreviewRecorder preview(w.Report);
    w.show();
    QCOMPARE(w.openJobFile(path), QString());
    QCOMPARE(runList(w)->topLevelItemCount(), int(job.runs.size()));
    for (int i = 0; i < int(job.runs.size()); ++i) {
        const jobs::TJobRecord& record = job.runs[std::size_t(i)].record;
        const QString name = job.runs[std::size_t(i)].name;
        choose(w, i);
        const int shown = preview.shows();
        bool driven = false;
        driveNextModal(
            [&](QDialog* d) {
                if (const auto* flags = std::get_if<TCableFlagsRun>(&record)) {
                    QCOMPARE(shownFlags(d), flagRows(*flags));
                    QCOMPARE(control<QComboBox>(d, "cb_Code")->currentIndex(), flags->code);
                } else if (const auto* tie = std::get_if<TTieCableRun>(&record)) {
                    QCOMPARE(control<QSpinBox>(d, "spin_FirstTie")->value(), tie->firstTie);
                    QCOMPARE(control<QLineEdit>(d, "edt_CableName")->text(), tie->rec.CableName);
                }
                click(d, "btn_Ok");
            },
            &driven);
        click(w.jobPane(), "btn_Edit");
        QVERIFY2(driven, qPrintable(name));
        QVERIFY2(w.Job.job().runs[std::size_t(i)].record == record, qPrintable(name));
        QCOMPARE(preview.shows(), shown + 1);
        QCOMPARE(pageFacts(preview.last()->pages), handMadeRuns[std::size_t(i)]);
    }
    runList(w)->clearSelection();
    click(w.jobPane(), "btn_PreviewJob");
    QCOMPARE(pageFacts(preview.last()->pages), handMade);
    QVERIFY2(messages.entries().isEmpty(), qPrintable(messages.texts().join(u'|')));
    w.Job.dropRecovery();
}

// A Cable Flags run and a Tie Cable run opened again and changed: OK replaces them with what
// the dialog then holds; Cancel leaves them.
void TestJobWindow::flagsAndTieRunsChanged()
{
    QFile::remove(TMain::recoveryPath());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("every.tgj"));
    const jobs::TJob job = everyKindJob();
    QCOMPARE(jobs::saveJob(job, path), QString());
    MessageRecorder messages;
    TMain w;
    PreviewRecorder preview(w.Report);
    w.show();
    QCOMPARE(w.openJobFile(path), QString());
    const int flagsRow = int(jobs::TJobKind::CableFlags);
    const int tieRow = int(jobs::TJobKind::TieCable);

    // Cable Flags opened from the navigator starts empty; OK on an empty list adds no run.
    whileModal([&] { w.action("act_CableFlags")->trigger(); }, [](QDialog* d) {
        QCOMPARE(shownFlags(d), QStringList());
        click(d, "btn_Ok");
    });
    QCOMPARE(w.Job.job().runs.size(), job.runs.size());

    choose(w, flagsRow);
    whileModal([&] { click(w.jobPane(), "btn_Edit"); }, [](QDialog* d) {
        auto* view = control<QAbstractItemView>(d, "vstLabels");
        view->setCurrentIndex(view->model()->index(1, 0));
        typeInto(d, "edt_PointA", QStringLiteral("ODF9-09"));
        click(d, "btn_Update");
        typeInto(d, "edt_PointA", QStringLiteral("ODF9-10"));
        click(d, "btn_Add");
        chooseItem(d, "cb_Code", QStringLiteral("Code 128"));
        click(d, "btn_Ok");
    });
    const auto& flags = std::get<TCableFlagsRun>(w.Job.job().runs[std::size_t(flagsRow)].record);
    QCOMPARE(flags.entries.size(), std::size_t(3));
    QCOMPARE(flags.entries[0], std::get<TCableFlagsRun>(job.runs[std::size_t(flagsRow)].record).entries[0]);
    QCOMPARE(flags.entries[1].PointA, QStringLiteral("ODF9-09"));
    QCOMPARE(flags.entries[1].PointB, QStringLiteral("SW2-47"));
    QCOMPARE(flags.entries[2].PointA, QStringLiteral("ODF9-10"));
    QCOMPARE(flags.code, int(LabelLayout::TCodeKind::Code128));
    QCOMPARE(preview.pageCount(), int(jobs::summarizeRun(w.Job.job().runs[std::size_t(flagsRow)]).labels));
    QCOMPARE(runList(w)->topLevelItem(flagsRow)->text(2), QString::number(preview.pageCount()));

    choose(w, tieRow);
    whileModal([&] { click(w.jobPane(), "btn_Edit"); }, [](QDialog* d) {
        typeInto(d, "spin_FirstTie", QStringLiteral("7"));
        typeInto(d, "edt_CableName", QStringLiteral("TC8"));
        click(d, "btn_Ok");
    });
    const auto& tie = std::get<TTieCableRun>(w.Job.job().runs[std::size_t(tieRow)].record);
    QCOMPARE(tie.firstTie, 7);
    QCOMPARE(tie.rec.CableName, QStringLiteral("TC8"));
    QCOMPARE(tie.rec.RackA, QStringLiteral("MDF"));
    // The window's own record is not the run's.
    QCOMPARE(w.Rec_TieCable, TRec_TieCable{});

    // Cancel leaves both as they were.
    const jobs::TJob changed = w.Job.job();
    for (int row : {flagsRow, tieRow}) {
        choose(w, row);
        whileModal([&] { click(w.jobPane(), "btn_Edit"); }, [](QDialog* d) {
            if (d->findChild<QWidget*>(QStringLiteral("btn_Delete"))) {
                control<QAbstractItemView>(d, "vstLabels")->setCurrentIndex(control<QAbstractItemView>(d, "vstLabels")->model()->index(0, 0));
                click(d, "btn_Delete");
            } else {
                typeInto(d, "spin_FirstTie", QStringLiteral("9"));
            }
            click(d, "btn_Cancel");
        });
    }
    QVERIFY(w.Job.job() == changed);
    QVERIFY2(messages.entries().isEmpty(), qPrintable(messages.texts().join(u'|')));
    QVERIFY(w.Job.modified());
    w.Job.dropRecovery();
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
    std::vector<QStringList> shownPages;
    std::vector<qsizetype> askedBefore;   // questions asked before each preview
    preview.onShow = [&](const report::PreparedReport& shown) {
        shownPages.push_back(pageFacts(shown.pages));
        askedBefore.push_back(messages.entries().size());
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
    // Each medium asked for once the last one's preview is done, and its preview the pages
    // of its runs alone.
    QCOMPARE(askedBefore, (std::vector<qsizetype>{0, 1, 2}));
    const std::vector<std::vector<int>> groups{{3, 7, 8, 9, 10, 11, 12}, {0, 1, 2}, {4, 5, 6}};
    for (std::size_t g = 0; g < groups.size(); ++g) {
        QStringList expected;
        for (int run : groups[g]) {
            report::Report own;
            jobs::addRunPages(own, w.Job.job().runs[std::size_t(run)]);
            expected += pageFacts(own.Prepare()->pages);
        }
        QCOMPARE(shownPages[g], expected);
    }

    // No at the cassette change: nothing more is printed.
    media.clear();
    messages.clear();
    messages.answerNext(false);
    click(w.jobPane(), "btn_PrintJob");
    QCOMPARE(media.size(), std::size_t(1));
    QCOMPARE(messages.entries().size(), 1);
}

// Simple Labels runs on 24 mm tape and on a tube: the pane names each medium as it is, the job
// saved and opened again gives each run back to the dialog on its medium; a job saved when 9
// and 12 mm were the only sizes opens its 12 mm run on 12 mm tape.
void TestJobWindow::simpleLabelsMediumReopened()
{
    QFile::remove(TMain::recoveryPath());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("media.tgj"));
    MessageRecorder messages;
    const auto addRun = [](TMain& w, const QString& lines, const QString& size) {
        w.Rec_SimpleLabels = TRec_SimpleLabels{};
        QApplication::clipboard()->setText(lines);
        bool driven = false;
        executeWhile([&w] { w.action("act_SimpleLabels")->trigger(); return 0; },
                     [&](QDialog* d) {
                         click(d, "btn_Paste");
                         chooseItem(d, "cb_PrintEnds", size);
                         click(d, "btn_Ok");
                     },
                     &driven);
        QVERIFY(driven);
    };
    const auto shownSize = [](TMain& w, int row) {
        choose(w, row);
        QString size;
        bool driven = false;
        driveNextModal(
            [&](QDialog* d) {
                size = control<QComboBox>(d, "cb_PrintEnds")->currentText();
                click(d, "btn_Ok");
            },
            &driven);
        click(w.jobPane(), "btn_Edit");
        return driven ? size : QStringLiteral("no dialog opened");
    };
    {
        TMain w;
        PreviewRecorder preview(w.Report);
        w.show();
        addRun(w, QStringLiteral("RACK 24\nRACK 25\n"), QStringLiteral("24mm"));
        addRun(w, QStringLiteral("C0124\n"), QStringLiteral("5.8mm heat-shrink 2:1 tube"));
        addRun(w, QStringLiteral("C0125\n"), QStringLiteral("9mm heat-shrink 3:1 tube"));
        QCOMPARE(runList(w)->topLevelItemCount(), 3);
        QCOMPARE(runList(w)->topLevelItem(0)->toolTip(2), QStringLiteral("24 mm tape"));
        QCOMPARE(runList(w)->topLevelItem(1)->toolTip(2), QStringLiteral("5.8 mm heat-shrink 2:1 tube"));
        // Its pages as high as 9 mm tape's, the tube is still a tube.
        QCOMPARE(runList(w)->topLevelItem(2)->toolTip(2), QStringLiteral("9 mm heat-shrink 3:1 tube"));
        QCOMPARE(w.Job.saveAs(path), QString());
        QVERIFY(w.close());
    }
    QVERIFY(readFile(path).contains("\"labelSize\":\"24 mm\""));
    {
        TMain w;
        PreviewRecorder preview(w.Report);
        w.show();
        QCOMPARE(w.openJobFile(path), QString());
        QCOMPARE(shownSize(w, 0), QStringLiteral("24mm"));
        QVERIFY(preview.last());
        QCOMPARE(preview.last()->pages.front().paperHeight.value(), 24.0);
        QCOMPARE(shownSize(w, 1), QStringLiteral("5.8mm heat-shrink 2:1 tube"));
        QCOMPARE(shownSize(w, 2), QStringLiteral("9mm heat-shrink 3:1 tube"));
        QVERIFY2(messages.entries().isEmpty(), qPrintable(messages.texts().join(u'\n')));
        // The runs OK replaced are changes not saved: closing asks, and Discard lets them go.
        messages.answerNextSave(Messages::SaveAnswer::Discard);
        QVERIFY(w.close());
        QCOMPARE(messages.entries().size(), 1);
        messages.clear();
    }

    // As the job file was written with a 12 mm Simple Labels run before there were more sizes.
    const QString old = dir.filePath(QStringLiteral("old.tgj"));
    writeFile(old, QByteArrayLiteral(
                       "{\"format\":\"Tagwright job\",\"version\":1,\"runs\":[{\"type\":\"simpleLabels\","
                       "\"made\":\"2026-03-04T05:06:07Z\",\"name\":\"Simple Labels P01\",\"record\":{\"labels\":[\"P01\",\"P02\"],"
                       "\"labelSize\":\"12 mm\",\"textMargin\":1,\"code\":\"None\",\"series\":{\"count\":10,\"first\":\"P01\",\"step\":1}}}]}"));
    TMain w;
    PreviewRecorder preview(w.Report);
    w.show();
    QCOMPARE(w.openJobFile(old), QString());
    QCOMPARE(std::get<TRec_SimpleLabels>(w.Job.job().runs[0].record).PrintEnds, 1);
    QCOMPARE(runList(w)->topLevelItem(0)->toolTip(2), QStringLiteral("12 mm tape"));
    QCOMPARE(shownSize(w, 0), QStringLiteral("12mm"));
    QVERIFY(preview.last());
    QCOMPARE(preview.last()->pages.size(), std::size_t(2));
    QCOMPARE(preview.last()->pages.front().paperHeight.value(), 12.0);
    QVERIFY2(messages.entries().isEmpty(), qPrintable(messages.texts().join(u'\n')));
}

QTEST_MAIN(TestJobWindow)
#include "test_job_window.moc"
