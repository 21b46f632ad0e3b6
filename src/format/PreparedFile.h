#pragma once

#include "PreparedReport.h"

#include <QByteArray>
#include <QString>

#include <memory>

class QIODevice;

// The prepared-output file: a report as it was laid out, saved so that it can be opened,
// printed and exported later without the dialog that made it. The format is described in
// PreparedFile.md beside this header.
namespace report {

// The newest format this program reads and writes. A file without codes is written as
// format 1, byte for byte as before codes came, so that earlier versions still open it.
inline constexpr int kPreparedFileVersion = 2;
inline constexpr int kPreparedFileVersionWithoutCodes = 1;
inline constexpr const char* kPreparedFileFormat = "Tagwright prepared output";
inline constexpr const char* kPreparedFileSuffix = "tgp";

struct PreparedFileResult {
    enum class Problem { None, Unreadable, TooLarge, Foreign, Damaged, FutureVersion };
    std::shared_ptr<PreparedReport> report;   // set only when the whole file was valid
    Problem problem = Problem::None;
    QString message;                          // one sentence for the user
    bool ok() const { return problem == Problem::None; }
};

// The file's bytes for a report; the same report always gives the same bytes.
QByteArray serializePrepared(const PreparedReport& report);
// Writes the file's bytes to a device as they are made; false when the device refused them.
bool writePrepared(const PreparedReport& report, QIODevice& out);
qint64 preparedFileSize(const PreparedReport& report);
// Why the report cannot be saved (one sentence), checked against the limits that opening
// applies (OutputLimits.h); empty when its file would open again.
[[nodiscard]] QString preparedLimitProblem(const PreparedReport& report);
// Reads and validates everything; `name` is how the message refers to the file.
PreparedFileResult parsePrepared(const QByteArray& data, const QString& name);

// Saves safely (see writeFileSafely) what preparedLimitProblem lets through: empty on
// success, otherwise one sentence.
[[nodiscard]] QString savePreparedFile(const PreparedReport& report, const QString& path);
PreparedFileResult openPreparedFile(const QString& path);

} // namespace report
