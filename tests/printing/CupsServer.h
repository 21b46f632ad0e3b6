#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

// A private CUPS scheduler for one test program: its own configuration, spool and log in a
// scratch folder, listening on a free loopback port, file devices allowed. It is stopped
// when the object goes, and dies with the test program should that crash.
class CupsServer {
public:
    CupsServer();
    ~CupsServer();
    CupsServer(const CupsServer&) = delete;
    CupsServer& operator=(const CupsServer&) = delete;

    // Starts the scheduler and points this process's libcups at it. On failure `why` says
    // what is missing or what went wrong.
    bool start(QString* why);
    void stop();
    // Ends the scheduler with a signal (SIGTERM, SIGKILL) and waits until it is gone.
    bool signal(int sig, QString* why);
    // Points this process's libcups (and programs it starts) at this scheduler again, after
    // another one was started.
    void use() const;

    // Adds an enabled queue writing into a file of the scratch folder, with a driver from
    // the scheduler's driver list and queue defaults ("PageSize=tz-9", ...).
    // `device` replaces the file when given.
    bool addQueue(const QString& name, const QString& model, const QStringList& defaults, QString* why,
                  const QString& device = {});
    // The same with a driver file of the test's own.
    bool addQueueWithPpd(const QString& name, const QString& ppdPath, const QStringList& defaults, QString* why);
    // Adds a 9 mm tape queue whose driver is a slow stand-in: it reads the job, then reports
    // `pages` pages done, one every `intervalMs`, then makes no progress for `stallMs`,
    // and writes a few bytes to the queue's file.
    bool addSlowQueue(const QString& name, int pages, int intervalMs, int stallMs, QString* why);
    // Runs one of the scheduler's command-line tools (cupsdisable, cupsenable, cupsreject ...)
    // against this scheduler.
    bool runTool(const QString& program, const QStringList& args, QString* why);
    // The driver file the scheduler's driver list has for a model.
    QByteArray driverFile(const QString& model, QString* why);
    // The file a queue writes its jobs to (each job replaces the last).
    QString outputFile(const QString& queue) const;
    // Waits until the job is done; false when it was stopped, aborted or took too long.
    bool waitForJob(const QString& queue, int jobId, QString* why);
    // A job's state (IPP job-state: 3 pending ... 5 processing ... 9 completed), 0 when the
    // scheduler does not say.
    int jobState(int jobId) const;
    // The value of a job's attribute as the scheduler keeps it ("PageSize" -> "tz-12"), empty
    // when it has none; `names` gets every attribute it has, for failure messages.
    QString jobAttribute(int jobId, const QByteArray& name, QStringList* names = nullptr) const;
    // The newest job of any queue, 0 when there is none.
    int lastJob() const;
    // The jobs of a queue newer than a job id, oldest first.
    std::vector<int> jobsAfter(const QString& queue, int afterId) const;

    QString server() const;      // host:port
    QString errorLog() const;    // the scheduler's log, for failure messages

private:

    std::unique_ptr<QTemporaryDir> FDir;
    QProcess FProcess;
    int FPort = 0;
};
