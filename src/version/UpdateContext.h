#pragma once

#include <QString>
#include <QStringList>

#include <functional>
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
using Launcher = std::function<bool(const LaunchRequest& request, QString* error)>;

// Everything the update sequence takes from outside. The program uses ProgramContext();
// tests pass a local server, its CA, a scratch folder and a recorder.
struct UpdateContext {
    QString serverBase;   // https address ending in "/"
    QString caFile;       // empty: the system's trust store
    QString tempFolder;   // ends in "/"; empty when no safe folder is available
    Launcher launch;
};

// The build-time server, the system's trust store, the user's private temporary folder
// (verified now) and the real process launcher. A test context, when installed, instead.
UpdateContext ProgramContext();
void setProgramContextForTesting(std::optional<UpdateContext> context);

// Starts the program detached with the given arguments and environment; its standard
// streams go to the null device rather than to ours.
bool StartDetachedProcess(const LaunchRequest& request, QString* error);

// The user's temporary folder, ending in "/". Where the system's temporary folder is
// shared (Linux /tmp), a folder of the user's own: <cache>/Tagwright/tmp, created with mode
// 0700 and verified to be a real directory owned by the user that nobody else can write;
// empty when it cannot be made so.
QString UserTempFolder();

// Checks (and on Linux enforces) that a folder is private to the user; false when it is not
// a directory, is a symbolic link, or belongs to someone else.
bool EnsurePrivateFolder(const QString& path);

} // namespace updates
