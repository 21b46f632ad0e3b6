#include "UpdateSequence.h"

#include "HttpClient.h"
#include "HttpDownloader.h"
#include "Messages.h"
#include "UpdateCheck.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>

namespace updates {

void ShowNewVersionMessage()
{
    const QString text = QStringLiteral("New version found.\r\n")
                         + QStringLiteral("Your version = %1.%2.%3\r\n")
                               .arg(CurrentVersion.Major).arg(CurrentVersion.Minor).arg(CurrentVersion.Revision)
                         + QStringLiteral("New version = %1.%2.%3\r\n")
                               .arg(ServerVersion.Major).arg(ServerVersion.Minor).arg(ServerVersion.Revision)
                         + QStringLiteral("\r\nNew version will be downloaded and\r\nthe Setup will begin");
    Messages::ShowMessage(text);
}

bool DownloadSetup(const UpdateContext& ctx)
{
    if (SetupFileName.isEmpty())
        return false;
    // The name comes from the server: it must not reach outside the temporary folder.
    if (!IsBareFileName(SetupFileName)) {
        Messages::ShowMessage(QStringLiteral("The update server gave an invalid setup file name, so nothing was downloaded."));
        return false;
    }
    if (ctx.tempFolder.isEmpty() || !EnsurePrivateFolder(ctx.tempFolder)) {
        Messages::ShowMessage(QStringLiteral("There is no private temporary folder to download the setup into."));
        return false;
    }
    const QString url = SetupUrl(ctx.serverBase, SetupFileName);
    SetupPath = ctx.tempFolder + SetupFileName;
    try {
        DownloadToFile(QStringLiteral("Downloading New Setup"), url, SetupPath, ctx.caFile);
    } catch (const HttpError& e) {
        Messages::ShowMessage(e.message());
    } catch (const std::exception& e) {
        Messages::ShowMessage(QString::fromLocal8Bit(e.what()));
    }
    // An empty checksum matches nothing: an unreadable file must not pass as verified.
    return !ServerVersion.Checksum.isEmpty() && QFile::exists(SetupPath)
           && FileChecksum(SetupPath) == ServerVersion.Checksum;
}

void RunSetup(const UpdateContext& ctx)
{
#ifndef _WIN32
    QFile setup(SetupPath);
    if (!setup.setPermissions(setup.permissions() | QFileDevice::ExeOwner)) {
        Messages::ShowError(QStringLiteral("The setup could not be started: %1.").arg(setup.errorString()));
        return;
    }
#endif
    LaunchRequest request;
    request.program = QDir::toNativeSeparators(SetupPath);
    request.environment = QProcessEnvironment::systemEnvironment().toStringList();
    QString error;
    if (!ctx.launch || !ctx.launch(request, &error)) {
        if (error.isEmpty())
            error = QStringLiteral("no way to start a process");
        Messages::ShowError(QStringLiteral("The setup could not be started: %1.").arg(error));
    }
}

void RunUpdate(const UpdateContext& ctx)
{
    if (!CheckForUpdate(ctx))
        return;
    ShowNewVersionMessage();
    if (DownloadSetup(ctx))
        RunSetup(ctx);
}

} // namespace updates
