#include "UpdateSequence.h"

#include "HttpClient.h"
#include "HttpDownloader.h"
#include "Messages.h"
#include "UpdateCheck.h"
#include "UpdateCheckDialog.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>

namespace updates {

void ShowNewVersionMessage(const UpdateContext& ctx)
{
    const TVersRec& current = ctx.state->CurrentVersion;
    const TVersRec& server = ctx.state->ServerVersion;
    const QString text = QStringLiteral("New version found.\r\n")
                         + QStringLiteral("Your version = %1.%2.%3\r\n")
                               .arg(current.Major).arg(current.Minor).arg(current.Revision)
                         + QStringLiteral("New version = %1.%2.%3\r\n")
                               .arg(server.Major).arg(server.Minor).arg(server.Revision)
                         + QStringLiteral("\r\nNew version will be downloaded and\r\nthe Setup will begin");
    Messages::ShowMessage(text);
}

bool DownloadSetup(const UpdateContext& ctx)
{
    UpdateState& state = *ctx.state;
    if (state.SetupFileName.isEmpty())
        return false;
    // The name comes from the server: it must not reach outside the temporary folder.
    if (!isBareFileName(state.SetupFileName)) {
        Messages::ShowMessage(QStringLiteral("The update server gave an invalid setup file name, so nothing was downloaded."));
        return false;
    }
    if (ctx.tempFolder.isEmpty() || !ensurePrivateFolder(ctx.tempFolder)) {
        Messages::ShowMessage(QStringLiteral("There is no private temporary folder to download the setup into."));
        return false;
    }
    // Our own cap holds whatever the server claims; a claim beyond it is refused before any
    // byte is fetched.
    const std::int64_t claimed = state.ServerVersion.FileSize;
    if (claimed > ctx.maxSetupBytes) {
        Messages::ShowMessage(QStringLiteral("The update server announces a setup of %1, more than the %2 a setup may have, "
                                             "so nothing was downloaded.")
                                  .arg(SizeText(claimed), SizeText(ctx.maxSetupBytes)));
        return false;
    }
    const QString url = setupUrl(ctx.serverBase, state.SetupFileName);
    state.SetupPath = ctx.tempFolder + state.SetupFileName;
    // A body beyond the size the version file gives is not the setup it describes.
    const std::int64_t limit = claimed > 0 ? claimed : ctx.maxSetupBytes;
    QString error;
    try {
        DownloadToFile(QStringLiteral("Downloading New Setup"), url, state.SetupPath, ctx.caFile, limit,
                       ctx.downloadStallLimitMs);
    } catch (const HttpError& e) {
        error = e.message();
    } catch (const std::exception& e) {
        error = QString::fromLocal8Bit(e.what());
    }
    if (error.isEmpty()) {
        // An empty checksum matches nothing: an unreadable file must not pass as verified.
        if (!state.ServerVersion.Checksum.isEmpty() && FileChecksum(state.SetupPath) == state.ServerVersion.Checksum)
            return true;
        error = QStringLiteral("The downloaded setup did not match its checksum, so it was not started.");
    }
    // Partial or unverified: nothing that could be mistaken for the setup stays behind.
    QFile::remove(state.SetupPath);
    Messages::ShowMessage(error);
    return false;
}

void RunSetup(const UpdateContext& ctx)
{
    const QString& setupPath = ctx.state->SetupPath;
#ifndef _WIN32
    QFile setup(setupPath);
    if (!setup.setPermissions(setup.permissions() | QFileDevice::ExeOwner)) {
        Messages::ShowError(QStringLiteral("The setup could not be started: %1.").arg(setup.errorString()));
        return;
    }
#endif
    LaunchRequest request;
    request.program = QDir::toNativeSeparators(setupPath);
    request.environment = QProcessEnvironment::systemEnvironment().toStringList();
    const QString error = ctx.launch ? ctx.launch(request) : QStringLiteral("no way to start a process");
    if (!error.isEmpty()) {
        Messages::ShowError(QStringLiteral("The setup could not be started: %1.").arg(error));
    }
}

void runUpdate(const UpdateContext& ctx)
{
    if (!UpdateCheckDialog::Check(ctx))
        return;
    ShowNewVersionMessage(ctx);
    if (DownloadSetup(ctx))
        RunSetup(ctx);
}

} // namespace updates
