#pragma once

#include "ScheduleSheet.h"

#include <QChar>
#include <QString>

#include <optional>

// A schedule file read whole: CSV or TSV (by its content, a .tsv taking tabs), XLSX or ODS (by
// their archive), at most kMaxFileBytes, and only from a plain file (a device or a pipe could
// feed it without end).
namespace schedule {

struct ReadOptions {
    QChar delimiter;   // for CSV; null finds it (a tab for .tsv)
};

std::optional<Schedule> readScheduleFile(const QString& path, const ReadOptions& options, QString* error);

// The same from bytes already read; `name` gives the file's suffix.
std::optional<Schedule> readScheduleBytes(const QByteArray& bytes, const QString& name, const ReadOptions& options,
                                          QString* error);

} // namespace schedule
