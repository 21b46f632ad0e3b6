#include "UpdateCheck.h"

#include "HttpClient.h"
#include "IniReader.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace updates {

TVersRec CurrentVersion;
TVersRec ServerVersion;
QString VersionIniPath;
QString SetupFileName;
QString SetupPath;

void ResetUpdateState()
{
    CurrentVersion = {};
    ServerVersion = {};
    VersionIniPath.clear();
    SetupFileName.clear();
    SetupPath.clear();
}

void ReadVersionFile(const QString& fileName)
{
    const IniReader ini(fileName);
    const QString info = QStringLiteral("VersInfo");
    ServerVersion.Major = ini.ReadInteger(info, QStringLiteral("Major"), 0);
    ServerVersion.Minor = ini.ReadInteger(info, QStringLiteral("Minor"), 0);
    ServerVersion.Revision = ini.ReadInteger(info, QStringLiteral("Revision"), 0);
    ServerVersion.Build = ini.ReadInteger(info, QStringLiteral("Build"), 0);
    const QString setup = QStringLiteral("Win64");
    SetupFileName = ini.ReadString(setup, QStringLiteral("FileName"), QString());
    ServerVersion.Checksum = ini.ReadString(setup, QStringLiteral("Checksum"), QString());
    ServerVersion.FileSize = ini.ReadInt64(setup, QStringLiteral("FileSize"), 0);
}

bool CheckForUpdate(const UpdateContext& ctx)
{
    CurrentVersion = version::GetVersionRec();
    if (ctx.tempFolder.isEmpty())
        return false;
    VersionIniPath = ctx.tempFolder + QLatin1String(kVersionFileName);
    if (QFile::exists(VersionIniPath) || QFileInfo(VersionIniPath).isSymLink()) {
        if (!QFile::remove(VersionIniPath))
            return false;
    }

    bool fetched = false;
    {
        QFile file(VersionIniPath);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            HttpOptions options;
            options.caFile = ctx.caFile;
            options.followRedirects = false;
            options.stallTimeoutSec = 30;
            try {
                HttpClient client(options);
                client.Get(ctx.serverBase + QLatin1String(kVersionFileUrlPath), file);
                fetched = file.flush();
            } catch (const HttpError&) {
                fetched = false;
            }
        }
    }
    if (!fetched) {
        QFile::remove(VersionIniPath);
        return false;
    }
    if (!QFile::exists(VersionIniPath))
        return false;

    ReadVersionFile(VersionIniPath);
    return ServerVersion.Revision > CurrentVersion.Revision;
}

bool IsBareFileName(const QString& name)
{
    if (name.isEmpty() || name.size() > 255 || name.contains(QLatin1String("..")))
        return false;
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || QStringLiteral("/\\:*?\"<>|").contains(c))
            return false;
    }
    if (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' ')) || name.startsWith(QLatin1Char(' ')))
        return false;
    // Windows opens a device for these whatever the extension.
    static const QRegularExpression device(
        QStringLiteral("^(CON|PRN|AUX|NUL|CONIN\\$|CONOUT\\$|COM[0-9¹²³]|LPT[0-9¹²³])$"),
        QRegularExpression::CaseInsensitiveOption);
    return !device.match(name.section(QLatin1Char('.'), 0, 0).trimmed()).hasMatch();
}

QString SetupUrl(const QString& serverBase, const QString& fileName)
{
    return serverBase + QLatin1String(kSetupUrlPath)
           + QString::fromLatin1(QUrl::toPercentEncoding(fileName));
}

QString FileChecksum(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return {};
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace updates
