#pragma once

#include "ProgressDialog.h"

#include <QIODevice>
#include <QThread>

#include <atomic>
#include <cstdint>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

namespace updates { class HttpClient; }

// The modal progress dialog of a download, built in code: a status panel, a progress bar
// (a marquee until the first block arrives) and a Cancel button, which closes it.
class THttpDownloader : public updates::ProgressDialog {
    Q_OBJECT
public:
    explicit THttpDownloader(QWidget* parent = nullptr);
    ~THttpDownloader() override;

    // Downloads url into target while the dialog shows the progress; a worker thread does
    // the transfer. Throws updates::HttpError with the transfer's error text when it failed
    // or was cancelled ("Download terminated by user"). caFile, maxBytes, stallMs: see
    // updates::HttpOptions (maxBodyBytes, stallTimeoutMs).
    static void DownloadToStream(const QString& caption, const QString& url, QIODevice& target,
                                 const QString& caFile = QString(), std::int64_t maxBytes = 0, int stallMs = 0);

    bool isMarquee() const { return FMarquee; }

    // The text of the error that ended the transfer; empty when none.
    QString ErrorMessage;

signals:
    // After each block's progress has been shown.
    void progressUpdated();

private:
    friend class THttpDownloaderThread;

    bool FMarquee = true;
};

// The worker of one download. It touches the dialog only through blocking hand-overs to
// the GUI thread (UpdateProgress after every block, CloseDialog at the end), so the
// counters need no lock: each side writes them only while the other waits.
class THttpDownloaderThread : public QThread {
    Q_OBJECT
public:
    THttpDownloaderThread(THttpDownloader* dialog, const QString& url, QIODevice* target,
                          const QString& caFile, std::int64_t maxBytes = 0, int stallMs = 0);
    ~THttpDownloaderThread() override;

    // From the GUI thread: ends the transfer as soon as possible, even while no data arrives.
    void requestStop() { FStop.store(true); }
    bool stopRequested() const { return FStop.load(); }

    // Called by the counting stream after each block.
    void handOverProgress();

    std::int64_t ContentLength = 0;
    std::int64_t Downloaded = 0;

protected:
    void run() override;

private:
    void UpdateProgress();
    void CloseDialog();

    QString URL;
    QString FCaFile;
    std::int64_t FMaxBytes = 0;
    int FStallMs = 0;
    QIODevice* FTarget = nullptr;
    THttpDownloader* FDialog = nullptr;
    std::unique_ptr<updates::HttpClient> FClient;
    std::atomic<bool> FStop{false};
    QString FError;
};

// A write-only stream in front of the download's target: counts every block, refuses it
// once a stop was requested, passes it on and hands the progress to the GUI thread.
class THttpDownloaderStreamProxy : public QIODevice {
    Q_OBJECT
public:
    THttpDownloaderStreamProxy(THttpDownloaderThread* thread, QIODevice* target);

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 count) override;

private:
    THttpDownloaderThread* FThread = nullptr;
    QIODevice* FTarget = nullptr;
};

// Creates (or truncates) the file and downloads url into it; the file is closed whatever
// happens. Errors, the file's own included, are thrown as updates::HttpError; a disk that
// fills up is said as such.
void DownloadToFile(const QString& caption, const QString& url, const QString& fileName,
                    const QString& caFile = QString(), std::int64_t maxBytes = 0, int stallMs = 0);
