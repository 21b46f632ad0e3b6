#pragma once

#include "JobFile.h"

#include <QString>

// The job the window edits: its runs, the file it came from, whether it changed since, and
// a recovery file that every change is written to, so that a crash or a kill loses nothing
// typed. No widgets: the window's pane shows it and asks the questions.
namespace jobs {

class TJobDocument {
public:
    // `recoveryPath` empty: no recovery file (as for a test that wants none).
    explicit TJobDocument(QString recoveryPath = {}) : FRecoveryPath(std::move(recoveryPath)) {}

    const TJob& job() const { return FJob; }
    const QString& path() const { return FPath; }   // empty for a job never saved
    bool modified() const { return FModified; }
    // The sentence of the last recovery file that could not be written; empty when it was.
    const QString& recoveryProblem() const { return FRecoveryProblem; }

    // Each change marks the job modified and writes the recovery file. Indices from 0; one
    // out of range changes nothing. A job already holding kMaxJobRuns runs takes no more
    // (the sentence says so).
    [[nodiscard]] QString add(TJobRecord record);
    // All of `records` in one change (one recovery file written, not one a run), as far as
    // the job has room; the sentence says where it stopped.
    [[nodiscard]] QString add(std::vector<TJobRecord> records);
    void replace(int index, TJobRecord record);
    [[nodiscard]] QString duplicate(int index);
    void remove(int index);
    void move(int from, int to);
    void rename(int index, const QString& name);

    // A new empty job; the recovery file goes.
    void clear();
    // Opens a file in place of the job: empty, or the sentence (the job stays as it was).
    [[nodiscard]] QString open(const QString& path);
    // Saves atomically; on success the job is no longer modified and the recovery file goes.
    [[nodiscard]] QString saveAs(const QString& path);
    // A job taken from a recovery file: unsaved, with no path of its own.
    void restore(TJob job);

    // What a recovery file holds, or nullopt when there is none that reads.
    static std::optional<TJob> readRecovery(const QString& recoveryPath, QString* error = nullptr);
    void dropRecovery();

private:
    void changed();

    TJob FJob;
    QString FPath;
    QString FRecoveryPath;
    QString FRecoveryProblem;
    bool FModified = false;
};

} // namespace jobs
