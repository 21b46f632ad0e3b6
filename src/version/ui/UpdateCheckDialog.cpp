#include "UpdateCheckDialog.h"

#include "UpdateCheck.h"

#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>

namespace updates {

UpdateCheckDialog::UpdateCheckDialog(QWidget* parent)
    : ProgressDialog({QSize(360, 112), QStringLiteral("lbl_Status"), QStringLiteral("Checking for updates..."), false,
                      QStringLiteral("Check progress")},
                     parent)
{
    setWindowTitle(QStringLiteral("Check for updates"));
}

bool UpdateCheckDialog::Check(const UpdateContext& ctx)
{
    std::atomic<bool> stop{false};
    bool newer = false;
    // Set on this thread when the worker's finished signal arrives, so that the dialog is
    // run only while that signal is still to come and is certain to close it.
    bool ended = false;
    UpdateCheckDialog dialog;
    QEventLoop pause;
    std::unique_ptr<QThread> worker(QThread::create([&] { newer = CheckForUpdate(ctx, &stop); }));
    QObject::connect(worker.get(), &QThread::finished, &dialog, [&] {
        ended = true;
        pause.quit();
        dialog.done(QDialog::Accepted);
    });
    worker->start();

    // Most checks end within a moment; only a slow one shows the dialog.
    QTimer::singleShot(kShowDelayMs, &pause, &QEventLoop::quit);
    pause.exec(QEventLoop::ExcludeUserInputEvents);
    bool cancelled = false;
    if (!ended)
        cancelled = dialog.exec() == QDialog::Rejected && !ended;

    stop.store(true);
    worker->wait();
    return newer && !cancelled;
}

} // namespace updates
