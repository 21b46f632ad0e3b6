#pragma once

#include "VersionInfo.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace updates {

// What starting the setup needs: the program, its arguments and its whole environment
// ("NAME=value").
struct LaunchRequest {
    QString program;
    QStringList arguments;
    QStringList environment;
};

// Starts a separate process and does not wait for it; false with the reason when it could
// not be started.
using Launcher = std::function<QString(const LaunchRequest& request)>;

// What one update sequence learns on its way: the check fills the versions, the version
// file's path and the setup's name; the download its local path.
struct UpdateState {
    TVersRec CurrentVersion;
    TVersRec ServerVersion;
    QString VersionIniPath;
    QString SetupFileName;
    QString SetupPath;
};

// The version file is a few hundred bytes; anything far beyond is not one.
inline constexpr std::int64_t kMaxVersionFileBytes = 64 * 1024;
// Long enough for a slow link to fetch a small file, short enough that a server trickling
// bytes cannot keep the check going (the user can cancel earlier).
inline constexpr int kCheckTimeLimitMs = 20000;
// No setup may be larger, whatever the version file says of its size: ten times any setup
// this program has had, and far from filling a disk.
inline constexpr std::int64_t kMaxSetupBytes = 512LL * 1024 * 1024;
// A setup download that receives nothing for this long is given up.
inline constexpr int kDownloadStallLimitMs = 30000;

// Everything the update sequence takes from outside. The program uses programContext();
// tests pass a local server, its CA, a scratch folder, a recorder and shorter limits.
struct UpdateContext {
    QString serverBase;   // https address ending in "/"
    QString caFile;       // empty: the system's trust store
    QString tempFolder;   // ends in "/"; empty when no safe folder is available
    Launcher launch;
    int checkTimeLimitMs = kCheckTimeLimitMs;         // the whole version check
    std::int64_t maxSetupBytes = kMaxSetupBytes;      // every setup, whatever its announced size
    int downloadStallLimitMs = kDownloadStallLimitMs;   // the download without a byte
    // Shared by the copies of a context, so the steps of one sequence see each other's results.
    std::shared_ptr<UpdateState> state = std::make_shared<UpdateState>();
};

// The build-time server, the system's trust store, the user's private temporary folder
// (verified now), the real process launcher and the program's one update state. A test
// context, when installed, instead.
UpdateContext programContext();
void setProgramContextForTesting(std::optional<UpdateContext> context);

// Starts the program detached with the given arguments and environment; its standard
// streams go to the null device rather than to ours.
[[nodiscard]] QString startDetachedProcess(const LaunchRequest& request);

// The user's temporary folder, ending in "/". Where the system's temporary folder is
// shared (Linux /tmp), a folder of the user's own: <cache>/Tagwright/tmp, created with mode
// 0700 and verified to be a real directory owned by the user that nobody else can write;
// empty when it cannot be made so.
QString UserTempFolder();

// Checks (and on Linux enforces) that a folder is private to the user; false when it is not
// a directory, is a symbolic link, or belongs to someone else.
bool ensurePrivateFolder(const QString& path);

} // namespace updates
