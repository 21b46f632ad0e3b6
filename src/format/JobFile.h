#pragma once

#include "CableLabel.h"
#include "Labels.Types.h"
#include "RunRecords.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

class QIODevice;

// The job file (.tgj): a site's runs as their dialogs accepted them, kept to be opened again,
// changed and printed. The format is described in JobFile.md beside this header. This part
// reads and writes the file and judges what its syntax and the field tables can judge; each
// label type's own check of a run is src/jobs' (JobChecks.h), which openJob applies.
namespace jobs {

inline constexpr int kJobFileVersion = 1;
inline constexpr const char* kJobFileFormat = "Tagwright job";
inline constexpr const char* kJobFileSuffix = "tgj";

// What a job may hold; the reader refuses more and the writer will not write it.
inline constexpr qsizetype kMaxJobRuns = 1000;
inline constexpr qint64 kMaxJobBytes = 64LL * 1024 * 1024;
inline constexpr qsizetype kMaxRunNameLength = 200;
inline constexpr qsizetype kMaxItems = 100000;   // lines, flags, schedule rows of one run

// The label types a run may be, in the navigator's order.
enum class TJobKind {
    SimpleLabels, CableWrap, PatchPanel, CableFlags, E1Blocks, TieCable, MartisSubs,
    FiberDrawer, FiberIfc, FiberTails, AtnShelf, NgShelf, SasdShelf
};
inline constexpr int kJobKindCount = 13;

// The records of Cable Flags and Tie Cable runs are their dialogs' (RunRecords.h).
using ::TCableFlagsRun;
using ::TTieCableRun;

// One alternative a kind, in TJobKind's order.
using TJobRecord = std::variant<TRec_SimpleLabels, TRec_CableWrap, TRec_PatchPanel, TCableFlagsRun, TRec_E1sGeneral,
                                TTieCableRun, TRec_MartisSubs, TRec_3MDrawer, TRec_IFC, TRec_Tails, TRec_ATN,
                                TRec_NG, TRec_SASD>;
static_assert(std::variant_size_v<TJobRecord> == kJobKindCount);

// A schedule's rows as they were imported, so that the job opens without the file, and which
// column filled which field (the field as its table names it).
struct TJobSchedule {
    struct Mapping {
        QString field;
        QString column;
        friend bool operator==(const Mapping&, const Mapping&) = default;
    };
    QStringList columns;
    std::vector<QStringList> rows;   // each as long as `columns`
    std::vector<Mapping> mapping;
    friend bool operator==(const TJobSchedule&, const TJobSchedule&) = default;
};

struct TJobRun {
    QString name;
    QDateTime made;   // UTC, whole seconds
    TJobRecord record;
    std::optional<TJobSchedule> schedule;
    TJobKind kind() const { return TJobKind(record.index()); }
    friend bool operator==(const TJobRun&, const TJobRun&) = default;
};

struct TJob {
    std::vector<TJobRun> runs;
    friend bool operator==(const TJob&, const TJob&) = default;
};

// The label type's name as the navigator shows it ("Simple Labels").
QString jobKindTitle(TJobKind kind);
// The run's first text (the first label, the first flag's point A, the system name), or empty.
QString firstText(const TJobRecord& record);
// The name a run gets when it is made: its type and its first text ("Simple Labels P01").
QString defaultRunName(const TJobRecord& record);
// A run made now, with its default name.
TJobRun makeRun(TJobRecord record);

struct TJobFileResult {
    enum class Problem { None, Unreadable, TooLarge, Foreign, Damaged, FutureVersion, Refused };
    std::optional<TJob> job;   // set only when the whole file was valid
    Problem problem = Problem::None;
    QString message;           // one sentence for the user
    bool ok() const { return problem == Problem::None; }
};

// The file's bytes; one job always gives the same bytes.
QByteArray serializeJob(const TJob& job);
bool writeJob(const TJob& job, QIODevice& out);
// Why the job cannot be saved (one sentence), by the limits the reader applies; empty when
// its file opens again.
[[nodiscard]] QString jobLimitProblem(const TJob& job);
// Reads the syntax, the kinds and the field limits the tables set; `name` is how sentences
// name the file. The label types' own checks are openJob's (JobChecks.h).
TJobFileResult parseJobSyntax(const QByteArray& data, const QString& name);

} // namespace jobs
