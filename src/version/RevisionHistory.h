#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace version {

// One revision of the embedded history; absent values are null strings and an invalid
// date-time.
struct HistoryRow {
    QString Hash;
    QString Rev;
    QString Author;
    QDateTime DateTime;   // wall-clock time of the commit (carried as UTC, no zone applied)
    QString Notes;
};

struct RevisionHistory {
    QList<HistoryRow> rows;   // stored order, newest first
    QString error;            // one sentence when the history cannot be read; rows then empty
};

// Reads a history table stream; never throws.
RevisionHistory parseRevisionHistory(const QByteArray& stream);

// The history embedded in the program (resource GITHIS).
RevisionHistory loadRevisionHistory();

// Tests stand in another stream; nullopt restores the embedded one.
void setHistoryStreamForTesting(std::optional<QByteArray> stream);

} // namespace version
