/*
 * Finds out whether the server offers a newer revision, and holds the helpers for naming,
 * addressing, measuring and hashing a setup file. CheckForUpdate downloads a small INI file into
 * the temporary folder, has readVersionFile copy its values into the shared update state, and
 * compares revisions there.
 */
#include "UpdateCheck.h"

#include "HttpClient.h"
#include "IniReader.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <cmath>
#include <iterator>

namespace updates {

// Missing or malformed numbers become 0 and missing strings null, so a damaged file overwrites the
// earlier values in the state too.
void readVersionFile(const QString& fileName, UpdateState& state)
{
    TVersRec& server = state.ServerVersion;
    const IniReader ini(fileName);
    const QString info = QStringLiteral("VersInfo");
    server.Major = ini.ReadInteger(info, QStringLiteral("Major"), 0);
    server.Minor = ini.ReadInteger(info, QStringLiteral("Minor"), 0);
    server.Revision = ini.ReadInteger(info, QStringLiteral("Revision"), 0);
    server.Build = ini.ReadInteger(info, QStringLiteral("Build"), 0);
    const QString setup = QStringLiteral("Win64");
    state.SetupFileName = ini.readString(setup, QStringLiteral("FileName"), QString());
    server.Checksum = ini.readString(setup, QStringLiteral("Checksum"), QString());
    server.FileSize = ini.ReadInt64(setup, QStringLiteral("FileSize"), 0);
}

bool CheckForUpdate(const UpdateContext& ctx, const std::atomic<bool>* stop)
{
    UpdateState& state = *ctx.state;
    state.CurrentVersion = version::GetVersionRec();
    if (ctx.tempFolder.isEmpty())
        return false;
    const QString path = ctx.tempFolder + QLatin1String(kVersionFileName);
    state.VersionIniPath = path;
    // QFile::exists follows links and is false for a dangling one, so links are tested separately.
    // Removing a link leaves its target alone.
    if (QFile::exists(path) || QFileInfo(path).isSymLink()) {
        if (!QFile::remove(path))
            return false;
    }

    bool fetched = false;
    {
        // This scope closes the file before it is read or removed; Windows would refuse to remove
        // it while open.
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            HttpOptions options;
            options.caFile = ctx.caFile;
            options.followRedirects = false;
            options.totalTimeoutMs = ctx.checkTimeLimitMs;
            options.maxBodyBytes = kMaxVersionFileBytes;
            options.stop = stop;
            try {
                HttpClient client(options);
                client.Get(ctx.serverBase + QLatin1String(kVersionFileUrlPath), file);
                // Flushing brings out a write error still hidden by buffering, such as a full
                // disk.
                fetched = file.flush();
            } catch (const HttpError&) {
                fetched = false;
            }
        }
    }
    if (!fetched) {
        QFile::remove(path);
        return false;
    }
    if (!QFile::exists(path))
        return false;

    readVersionFile(path, state);
    return state.ServerVersion.Revision > state.CurrentVersion.Revision;
}

bool isBareFileName(const QString& name)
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
    // Only the part before the first dot counts, trimmed: "con .txt" is refused, "console.txt"
    // passes.
    return !device.match(name.section(QLatin1Char('.'), 0, 0).trimmed()).hasMatch();
}

QString setupUrl(const QString& serverBase, const QString& fileName)
{
    // Encoding keeps special characters inside the path: "a b#.exe" becomes "a%20b%23.exe".
    return serverBase + QLatin1String(kSetupUrlPath)
           + QString::fromLatin1(QUrl::toPercentEncoding(fileName));
}

QString SizeText(std::int64_t bytes)
{
    // Ten of a unit before the next one, so no size shows as a bare "1".
    static const char* const units[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
    // 10239 stays in bytes and 10240 becomes "10 KB". 12000000 is 11718.75 KB, which is past the
    // limit, so it is divided again and shown as "11 MB".
    if (bytes < 10 * 1024)
        return QStringLiteral("%1 bytes").arg(bytes);
    double value = double(bytes) / 1024;
    int unit = 0;
    while (value >= 10 * 1024 && unit + 1 < int(std::size(units))) {
        value /= 1024;
        ++unit;
    }
    return QStringLiteral("%1 %2").arg(qint64(std::llround(value))).arg(QLatin1String(units[unit]));
}

QString FileChecksum(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // A read error gives an empty string, never the hash of a part.
    if (!hash.addData(&file))
        return {};
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace updates
