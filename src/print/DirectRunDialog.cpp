/*
 * Shows a print run in a modal dialog while the run itself works in a second thread.
 * runWithProgress wraps the caller's hooks: progress is queued to the window's thread, questions
 * hold the worker until they are answered there, and Cancel sets an atomic flag that the run is
 * given a pointer to. The dialog closes when the thread's finished signal sets FFinished and
 * accepts it; until then closing it only asks for a stop.
 */
#include "DirectRunDialog.h"

#include <QInputDialog>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

namespace printing {

DirectRunDialog::DirectRunDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Printing"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetMinimumSize);   // grows with a pause's wrapped lines
    FLabel = new QLabel(tr("Connecting to the printer…"), this);
    FTape = new QLabel(this);
    FPause = new QLabel(this);
    FPause->setWordWrap(true);
    FPause->hide();
    FCancelButton = new QPushButton(tr("Cancel"), this);
    layout->addWidget(FLabel);
    layout->addWidget(FTape);
    layout->addWidget(FPause);
    layout->addWidget(FCancelButton, 0, Qt::AlignRight);
    connect(FCancelButton, &QPushButton::clicked, this, &DirectRunDialog::cancel);
    setMinimumWidth(360);
}

void DirectRunDialog::showProgress(const ptouch::RunProgress& p)
{
    FWaiting = !p.waiting.isEmpty();
    if (FWaiting) {
        // Nothing printed yet: what to load and what the printer says, until it is loaded.
        FLabel->setText(p.waiting);
        FTape->clear();
        FPause->hide();
        return;
    }
    const QString text = p.text.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(p.text);
    // The free text goes in last, so a "%1" inside it is not taken for a placeholder. Label 3 of
    // 12 with the text P03 reads "Printing label 3 of 12 (P03)".
    FLabel->setText(tr("Printing label %1 of %2%3").arg(p.label).arg(p.labels).arg(text));
    FTape->setText(tr("%1 of tape used").arg(ptouch::tapeUsedText(p.tapeMm)));
    FPause->setText(p.pause.isEmpty() ? QString() : tr("%1; printing goes on when it is done.").arg(ptouch::capitalised(p.pause)));
    // The dialog is resized only when the pause line appears or goes, not on every report.
    if (FPause->isVisible() != !p.pause.isEmpty()) {
        FPause->setVisible(!p.pause.isEmpty());
        adjustSize();
    }
}

QString DirectRunDialog::labelLine() const { return FLabel->text(); }
QString DirectRunDialog::waitLine() const { return FWaiting ? FLabel->text() : QString(); }
QString DirectRunDialog::tapeLine() const { return FTape->text(); }
QString DirectRunDialog::pauseLine() const { return FPause->isVisible() ? FPause->text() : QString(); }

// Only asks for the stop; the dialog stays open until the run returns. The wording follows
// FWaiting, since no label is being printed during the wait.
void DirectRunDialog::cancel()
{
    FCancel = true;
    FCancelButton->setEnabled(false);
    FCancelButton->setText(FWaiting ? tr("Stopping…") : tr("Stopping after this label…"));
}

void DirectRunDialog::reject()
{
    // The dialog closes when the run has stopped, never while it still talks to the printer.
    if (FFinished)
        QDialog::reject();
    else
        cancel();
}

PrintOutcome runWithProgress(QWidget* parent, const std::function<PrintOutcome(const ptouch::DirectRunHooks&)>& run,
                             ptouch::DirectRunHooks hooks)
{
    DirectRunDialog dialog(parent);
    ptouch::DirectRunHooks worker = hooks;
    worker.cancel = &dialog.FCancel;
    worker.idle = {};
    // The report is copied into the queued call, because the worker's reference may be gone when
    // the window's thread gets to it.
    worker.progress = [&dialog](const ptouch::RunProgress& p) {
        QMetaObject::invokeMethod(&dialog, [&dialog, p] { dialog.showProgress(p); }, Qt::QueuedConnection);
    };
    // Questions wait for the answer in the window's thread.
    if (hooks.confirm)
        worker.confirm = [&dialog, ask = hooks.confirm](const QString& question) {
            bool yes = false;
            // The worker stands still until the call returns, so yes can be captured by reference.
            // Called from the window's own thread, this would deadlock.
            QMetaObject::invokeMethod(&dialog, [&] { yes = ask(question); }, Qt::BlockingQueuedConnection);
            return yes;
        };
    if (hooks.offerResume)
        worker.offerResume = [&dialog, ask = hooks.offerResume](const QString& why, int from, int labels, const QString& text) {
            std::optional<int> answer;
            QMetaObject::invokeMethod(&dialog, [&] {
                // An earlier Cancel is cleared before asking; otherwise a resumed run would find
                // the old flag still set.
                dialog.FCancel = false;
                dialog.FCancelButton->setEnabled(true);
                dialog.FCancelButton->setText(DirectRunDialog::tr("Cancel"));
                answer = ask(why, from, labels, text);
            }, Qt::BlockingQueuedConnection);
            return answer;
        };
    PrintOutcome outcome;
    QThread* thread = QThread::create([&] { outcome = run(worker); });
    // With the dialog as context, this runs in the window's thread. If the run ends before exec
    // has started, the call waits in the event queue.
    QObject::connect(thread, &QThread::finished, &dialog, [&dialog] {
        dialog.FFinished = true;
        dialog.accept();
    });
    thread->start();
    dialog.exec();
    // The worker uses outcome and the dialog's flag by address, so it must have ended before
    // either goes out of scope and before the thread object is deleted.
    thread->wait();
    delete thread;
    return outcome;
}

std::optional<int> askResume(QWidget* parent, const QString& why, int from, int labels, const QString& text)
{
    QInputDialog ask(parent);
    ask.setWindowTitle(QObject::tr("Print"));
    ask.setInputMode(QInputDialog::IntInput);
    // The range is set before the value: a spin box starts out at 0 to 99 and would cut a start
    // label of 150 down to 99.
    ask.setIntRange(1, labels);
    ask.setIntValue(from);
    ask.setLabelText(why + QStringLiteral("\n\n")
                     + (text.isEmpty() ? QObject::tr("Print again from label %1?").arg(from)
                                       : QObject::tr("Print again from label %1 (%2)?").arg(from).arg(text)));
    ask.setOkButtonText(QObject::tr("Print again"));
    ask.setCancelButtonText(QObject::tr("No"));
    if (ask.exec() != QDialog::Accepted)
        return std::nullopt;
    return ask.intValue();
}

} // namespace printing
