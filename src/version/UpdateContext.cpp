/*
 * Assembles the surroundings of an update: server address, temporary folder, process launcher and
 * shared state. programContext returns an installed test context if there is one, and otherwise
 * builds a fresh context around a single state object. Its folder comes from UserTempFolder, which
 * outside Windows relies on ensurePrivateFolder to create and check it.
 */
#include "UpdateContext.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#ifndef _WIN32
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifndef TW_UPDATE_SERVER_BASE
#define TW_UPDATE_SERVER_BASE ""
#endif

namespace updates {
namespace {

std::optional<UpdateContext>& testContext()
{
    static std::optional<UpdateContext> context;
    return context;
}

} // namespace

UpdateContext programContext()
{
    if (testContext())
        return *testContext();
    // Static, so contexts from separate calls point to the same state and later steps find earlier
    // results.
    static const std::shared_ptr<UpdateState> programState = std::make_shared<UpdateState>();
    UpdateContext ctx;
    ctx.state = programState;
    ctx.serverBase = QString::fromUtf8(TW_UPDATE_SERVER_BASE);
    ctx.tempFolder = UserTempFolder();
    ctx.launch = &startDetachedProcess;
    return ctx;
}

void setProgramContextForTesting(std::optional<UpdateContext> context)
{
    testContext() = std::move(context);
}

QString startDetachedProcess(const LaunchRequest& request)
{
    QProcess process;
    process.setProgram(request.program);
    process.setArguments(request.arguments);
    process.setEnvironment(request.environment);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    if (process.startDetached())
        return {};
    const QString why = process.errorString();
    // An empty result means success, so a failure without a message needs a text of its own.
    return why.isEmpty() ? QStringLiteral("no way to start a process") : why;
}

bool ensurePrivateFolder(const QString& path)
{
#ifdef _WIN32
    return QFileInfo(path).isDir();
#else
    // Without a trailing slash, so that lstat sees a link itself rather than its target.
    QString folder = path;
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    const QByteArray native = QFile::encodeName(folder);
    // An existing entry is accepted here because lstat then judges what it is and who owns it.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    if ((st.st_mode & 0777) != 0700) {
        // The mode is read again because some file systems accept chmod without applying it.
        if (::chmod(native.constData(), 0700) != 0 || ::lstat(native.constData(), &st) != 0
            || !S_ISDIR(st.st_mode) || (st.st_mode & 0777) != 0700)
            return false;
    }
    return true;
#endif
}

QString UserTempFolder()
{
#ifdef _WIN32
    // %TEMP% is the user's own on Windows.
    QString folder = QDir::tempPath();
    // Callers append the file name directly, so the slash must be there.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
#else
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    // mkdir creates one level only, so the parent folders must exist first.
    if (cache.isEmpty() || !QDir().mkpath(cache + QStringLiteral("/Tagwright")))
        return {};
    const QString folder = cache + QStringLiteral("/Tagwright/tmp");
    return ensurePrivateFolder(folder) ? folder + QLatin1Char('/') : QString();
#endif
}

} // namespace updates
