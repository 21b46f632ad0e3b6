#include "UpdateCheckDialog.h"

#include "UpdateCheck.h"

#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <memory>

namespace updates {

UpdateCheckDialog::UpdateCheckDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Check for updates"));
    setFixedSize(360, 112);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);

    FStatus = new QLabel(QStringLiteral("Checking for updates..."), this);
    FStatus->setObjectName(QStringLiteral("lbl_Status"));
    FStatus->setAlignment(Qt::AlignCenter);
    FStatus->setAccessibleName(QStringLiteral("Status"));
    layout->addWidget(FStatus, 1);

    FProgress = new QProgressBar(this);
    FProgress->setObjectName(QStringLiteral("ProgressBar"));
    FProgress->setRange(0, 0);
    FProgress->setTextVisible(false);
    FProgress->setAccessibleName(QStringLiteral("Check progress"));
    layout->addWidget(FProgress);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    FCancel = new QPushButton(QStringLiteral("Cancel"), this);
    FCancel->setObjectName(QStringLiteral("btn_Cancel"));
    FCancel->setAccessibleName(QStringLiteral("Cancel"));
    buttons->addWidget(FCancel);
    layout->addLayout(buttons);

    connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);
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
