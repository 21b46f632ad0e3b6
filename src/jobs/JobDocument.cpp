/*
 * Keeps a job's list of runs in memory, with a copy on disk while it has unsaved changes. An edit
 * alters FJob first and then calls changed(), which sets the modified flag and writes the whole
 * job to the recovery path. clear, open and saveAs end the other way, by dropping the recovery
 * file, and the last two do so only once their file work has succeeded.
 */
#include "JobDocument.h"

#include "JobRuns.h"

#include <QFile>

namespace jobs {

QString TJobDocument::add(TJobRecord record)
{
    if (qsizetype(FJob.runs.size()) >= kMaxJobRuns)
        return QStringLiteral("A job holds at most %1 runs; save this one and start another").arg(kMaxJobRuns);
    FJob.runs.push_back(makeRun(std::move(record)));
    changed();
    return {};
}

QString TJobDocument::add(std::vector<TJobRecord> records)
{
    QString why;
    // Gives the number added for the sentence, and tells afterwards whether anything changed. With
    // room for two and five records given, two go in and the sentence says 2 of the 5.
    const std::size_t before = FJob.runs.size();
    for (TJobRecord& record : records) {
        if (qsizetype(FJob.runs.size()) >= kMaxJobRuns) {
            why = QStringLiteral("A job holds at most %1 runs; %2 of the %3 new runs were added")
                      .arg(kMaxJobRuns).arg(FJob.runs.size() - before).arg(records.size());
            break;
        }
        FJob.runs.push_back(makeRun(std::move(record)));
    }
    if (FJob.runs.size() != before)
        changed();
    return why;
}

void TJobDocument::replace(int index, TJobRecord record)
{
    if (index < 0 || std::size_t(index) >= FJob.runs.size())
        return;
    TJobRun& run = FJob.runs[std::size_t(index)];
    // A name the user gave stays; a default one follows the new first text.
    const bool defaultName = run.name == defaultRunName(run.record);
    // The name had to be compared before this, while the old record was still there to derive its
    // default from.
    run.record = std::move(record);
    if (defaultName)
        run.name = defaultRunName(run.record);
    changed();
}

QString TJobDocument::duplicate(int index)
{
    if (index < 0 || std::size_t(index) >= FJob.runs.size())
        return {};
    if (qsizetype(FJob.runs.size()) >= kMaxJobRuns)
        return QStringLiteral("A job holds at most %1 runs; save this one and start another").arg(kMaxJobRuns);
    TJobRun copy = FJob.runs[std::size_t(index)];
    // The copy keeps the name and the record, but takes `made` from a fresh run.
    copy.made = makeRun(copy.record).made;
    FJob.runs.insert(FJob.runs.begin() + index + 1, std::move(copy));
    changed();
    return {};
}

void TJobDocument::remove(int index)
{
    if (index < 0 || std::size_t(index) >= FJob.runs.size())
        return;
    FJob.runs.erase(FJob.runs.begin() + index);
    changed();
}

void TJobDocument::move(int from, int to)
{
    const int n = int(FJob.runs.size());
    if (from < 0 || from >= n || to < 0 || to >= n || from == to)
        return;
    TJobRun run = std::move(FJob.runs[std::size_t(from)]);
    FJob.runs.erase(FJob.runs.begin() + from);
    // `to` is the place in the finished list: moving 1 to 3 in A B C D leaves A C D, and inserting
    // at 3 gives A C D B.
    FJob.runs.insert(FJob.runs.begin() + to, std::move(run));
    changed();
}

void TJobDocument::rename(int index, const QString& name)
{
    if (index < 0 || std::size_t(index) >= FJob.runs.size())
        return;
    const QString bounded = name.left(kMaxRunNameLength);
    // Compared after the cut, so a name that differs only past the bound changes nothing.
    if (FJob.runs[std::size_t(index)].name == bounded)
        return;
    FJob.runs[std::size_t(index)].name = bounded;
    changed();
}

void TJobDocument::clear()
{
    FJob = {};
    FPath.clear();
    FModified = false;
    dropRecovery();
}

QString TJobDocument::open(const QString& path)
{
    TJobFileResult r = openJob(path);
    if (!r.ok())
        return r.message;
    FJob = std::move(*r.job);
    FPath = path;
    FModified = false;
    dropRecovery();
    return {};
}

QString TJobDocument::saveAs(const QString& path)
{
    // A failure returns before the path, the flag or the recovery file is touched.
    if (const QString why = saveJob(FJob, path); !why.isEmpty())
        return why;
    FPath = path;
    FModified = false;
    dropRecovery();
    return {};
}

void TJobDocument::restore(TJob job)
{
    FJob = std::move(job);
    FPath.clear();
    changed();
}

std::optional<TJob> TJobDocument::readRecovery(const QString& recoveryPath, QString* error)
{
    // A missing file is no error: `error` is filled only for a file that exists but does not open
    // as a job.
    if (recoveryPath.isEmpty() || !QFile::exists(recoveryPath))
        return std::nullopt;
    TJobFileResult r = openJob(recoveryPath);
    if (!r.ok()) {
        if (error)
            *error = r.message;
        return std::nullopt;
    }
    return std::move(r.job);
}

void TJobDocument::dropRecovery()
{
    if (!FRecoveryPath.isEmpty())
        QFile::remove(FRecoveryPath);
    FRecoveryProblem.clear();
}

void TJobDocument::changed()
{
    FModified = true;
    // A failed write does not undo the edit; its sentence stays until a later write replaces it.
    if (!FRecoveryPath.isEmpty())
        FRecoveryProblem = saveJob(FJob, FRecoveryPath);
}

} // namespace jobs
