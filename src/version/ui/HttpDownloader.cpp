/*
 * Downloads a URL into a stream or file while a modal dialog shows the progress; the caller waits
 * until the transfer has ended and gets failures as updates::HttpError. DownloadToFile opens the
 * file and calls DownloadToStream, which starts a worker thread and runs the dialog. In the worker
 * the HTTP client writes to the stream proxy, which passes each block to the target and then waits
 * while the GUI thread shows the new count. Because the worker blocks on the GUI thread, that
 * thread must keep serving events until the worker has finished.
 */
#include "HttpDownloader.h"

#include "HttpClient.h"

#include <QApplication>
#include <QEventLoop>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

namespace {

// Shared by the client's options and the proxy, so a cancel reads the same whichever of them
// notices the stop first.
const char* const kTerminated = "Download terminated by user";
constexpr uint kWorkerStackSize = 4u * 1024u * 1024u;

} // namespace

THttpDownloader::THttpDownloader(QWidget* parent)
    : ProgressDialog({QSize(512, 128), QStringLiteral("pnl_Status"), QStringLiteral("Waiting for connection"), true,
                      QStringLiteral("Download progress")},
                     parent)
{
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

THttpDownloader::~THttpDownloader() = default;

void THttpDownloader::DownloadToStream(const QString& caption, const QString& url, QIODevice& target,
                                       const QString& caFile, std::int64_t maxBytes, int stallMs)
{
    THttpDownloader dialog;
    dialog.setWindowTitle(caption);
    THttpDownloaderThread worker(&dialog, url, &target, caFile, maxBytes, stallMs);
    worker.start();
    dialog.exec();

    // After a normal end this changes nothing; after Cancel it is what makes the worker give up.
    worker.requestStop();
    if (!worker.isFinished()) {
        // The worker may still hand over progress or its closing: serve them while waiting.
        QEventLoop loop;
        QObject::connect(&worker, &QThread::finished, &loop, &QEventLoop::quit);
        // Asked again after connecting: a worker that ended in between would have sent its signal
        // before the loop was listening, and the loop would never quit. A plain wait() here
        // instead could deadlock, with the worker blocked in a hand-over that this thread no
        // longer serves.
        if (!worker.isFinished())
            loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    worker.wait();

    // The result of exec is not used: the text left by CloseDialog alone decides between success
    // and failure.
    if (!dialog.ErrorMessage.isEmpty())
        throw updates::HttpError(dialog.ErrorMessage);
    if (dialog.isVisible())
        dialog.close();
}

THttpDownloaderThread::THttpDownloaderThread(THttpDownloader* dialog, const QString& url,
                                             QIODevice* target, const QString& caFile, std::int64_t maxBytes,
                                             int stallMs)
    : URL(url)
    , FCaFile(caFile)
    , FMaxBytes(maxBytes)
    , FStallMs(stallMs)
    , FTarget(target)
    , FDialog(dialog)
{
    setStackSize(kWorkerStackSize);
}

THttpDownloaderThread::~THttpDownloaderThread()
{
    requestStop();
    wait();
}

void THttpDownloaderThread::run()
{
    try {
        THttpDownloaderStreamProxy proxy(this, FTarget);
        proxy.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
        updates::HttpOptions options;
        options.caFile = FCaFile;
        options.followRedirects = true;
        options.maxBodyBytes = FMaxBytes;
        options.stallTimeoutMs = FStallMs;
        options.stop = &FStop;
        options.stopMessage = QString::fromLatin1(kTerminated);
        FClient = std::make_unique<updates::HttpClient>(options);
        FClient->Get(URL, proxy);
        FClient.reset();
    } catch (const updates::HttpError& e) {
        FError = e.message();
    } catch (const std::exception& e) {
        FError = QString::fromLocal8Bit(e.what());
    } catch (...) {
        FError = QStringLiteral("The download failed.");
    }
    // After an exception the reset inside the try was skipped, so the client is destroyed here,
    // still in the worker and before the dialog is told to close.
    FClient.reset();
    QMetaObject::invokeMethod(FDialog, [this] { CloseDialog(); }, Qt::BlockingQueuedConnection);
}

void THttpDownloaderThread::handOverProgress()
{
    QMetaObject::invokeMethod(FDialog, [this] { UpdateProgress(); }, Qt::BlockingQueuedConnection);
}

void THttpDownloaderThread::UpdateProgress()
{
    QProgressBar* bar = FDialog->FProgress;
    if (FDialog->FMarquee) {
        FDialog->FMarquee = false;
        bool ok = false;
        // A length that is missing, not a number or above 2147483647 fails to convert and counts
        // as unknown; the bar is then hidden and only the byte count is shown.
        const int announced = FClient ? FClient->responseHeader("content-length").toInt(&ok, 10) : 0;
        ContentLength = ok ? announced : 0;
        bar->setRange(0, ContentLength > 0 ? int(ContentLength) : 1);
        bar->setVisible(ContentLength > 0);
    }
    // isHidden looks at the bar's own flag and stays right after Cancel has closed the dialog,
    // when isVisible would be false. A bar that is not hidden also guarantees a length above zero
    // for the division: 524288 of 2097152 bytes gives 25%.
    if (!bar->isHidden()) {
        FDialog->FStatus->setText(QStringLiteral("Download @ %1% (%2 of %3 bytes)")
                                      .arg(Downloaded * 100 / ContentLength)
                                      .arg(Downloaded)
                                      .arg(ContentLength));
        bar->setValue(int(Downloaded));
    } else {
        FDialog->FStatus->setText(QStringLiteral("Downloaded %1 bytes").arg(Downloaded));
    }
    emit FDialog->progressUpdated();
}

void THttpDownloaderThread::CloseDialog()
{
    FDialog->ErrorMessage = FError;
    FDialog->done(QDialog::Accepted);
}

THttpDownloaderStreamProxy::THttpDownloaderStreamProxy(THttpDownloaderThread* thread, QIODevice* target)
    : FThread(thread)
    , FTarget(target)
{
}

qint64 THttpDownloaderStreamProxy::writeData(const char* data, qint64 count)
{
    FThread->Downloaded += count;
    if (FThread->stopRequested()) {
        setErrorString(QString::fromLatin1(kTerminated));
        return -1;
    }
    // A disk filling up takes part of a block first; the rest then fails with the reason.
    qint64 written = 0;
    while (written < count) {
        const qint64 n = FTarget->write(data + written, count - written);
        // Zero counts as a failure too, or a target that takes nothing would keep this loop
        // running forever.
        if (n <= 0) {
            setErrorString(FTarget->errorString());
            return -1;
        }
        written += n;
    }
    FThread->handOverProgress();
    return written;
}

void DownloadToFile(const QString& caption, const QString& url, const QString& fileName,
                    const QString& caFile, std::int64_t maxBytes, int stallMs)
{
    // Unbuffered: a write the disk cannot take fails with its block, not later at close.
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        throw updates::HttpError(QStringLiteral("The file %1 cannot be created: %2.")
                                     .arg(fileName, file.errorString()));
    try {
        THttpDownloader::DownloadToStream(caption, url, file, caFile, maxBytes, stallMs);
    } catch (const updates::HttpError&) {
        // The file is still open here, so its error state tells a full disk from a network
        // failure. The partial file is left in place; DownloadSetup removes it.
        if (file.error() == QFileDevice::ResourceError)
            throw updates::HttpError(QStringLiteral("The disk is full: there is no room for the setup in %1.")
                                         .arg(QDir::toNativeSeparators(QFileInfo(fileName).absolutePath())));
        throw;
    }
}
