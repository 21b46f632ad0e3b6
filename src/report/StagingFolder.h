#pragma once

#include <QString>

#include <functional>

namespace report {

// A hidden folder beside a set of files, where the set is written before any file of it
// takes its name, so that others see the old set or the new one, never half of each.
// While it exists it is locked; a run that finds an unlocked one (left by a run that was
// killed) removes it and what it holds, and only names of its own making.
class StagingFolder {
public:
    // Made in `folder`, after removing the leftovers of earlier runs there.
    explicit StagingFolder(const QString& folder);
    ~StagingFolder();   // removes the folder and whatever of the set it still holds
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;

    bool ok() const { return !FPath.isEmpty(); }
    int error() const { return FError; }   // errno when it could not be made
    QString path() const { return FPath; }

    // Where file `index` of the set is written, and where the file it replaces is kept
    // (as a second link) while the set takes its names.
    QString filePath(int index) const;
    QString asidePath(int index) const;

    // Files 0 to count - 1 may exist now (what a stop signal removes).
    void setStaged(int count);

    // Every staged file has taken its name: what is left is the old files' second links.
    void setPublished() { FPublished = true; }

    // From here until the folder is gone a stop signal waits, so the names are never left
    // half taken by SIGINT, SIGTERM or SIGHUP; it takes effect once the folder is removed.
    void beginPublishing();

private:
    QString FPath;
    int FLock = -1;
    int FError = 0;
    int FStaged = 0;
    bool FRegistered = false;
    bool FPublishing = false;
    bool FPublished = false;
};

// Leftovers of runs that were killed while writing a set into `folder`: removed.
void removeStagingLeftovers(const QString& folder);

// For a process without a window: SIGINT, SIGTERM and SIGHUP remove the set being written
// before the process ends as the signal says. What the handler does is async-signal-safe.
void cleanUpOnStopSignals();

// Test seam: called before file `index` of a set takes its name.
void setPublishStepForTesting(std::function<void(int index)> step);
void publishStep(int index);

} // namespace report
