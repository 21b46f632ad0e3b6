#include "SafeFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>

namespace report {
namespace {

QString noRoomMessage(const QString& path)
{
    return QStringLiteral("There is not enough room on the disk for \"%1\", so it was not written.")
        .arg(QDir::toNativeSeparators(path));
}

// Qt does not always say that a write failed for want of room; a disk that has (next to)
// nothing left while our unfinished file still holds its share tells.
bool diskIsFull(const QSaveFile& file, const QString& path)
{
    if (file.error() == QFileDevice::ResourceError)
        return true;
    QStorageInfo storage(QFileInfo(path).absolutePath());
    storage.refresh();
    constexpr qint64 kSlack = 256 * 1024;
    return storage.isValid() && storage.bytesAvailable() >= 0 && storage.bytesAvailable() < kSlack;
}

QString failureMessage(const QSaveFile& file, const QString& path)
{
    if (diskIsFull(file, path))
        return noRoomMessage(path);
    return QStringLiteral("\"%1\" could not be written (%2).")
        .arg(QDir::toNativeSeparators(path), file.errorString());
}

} // namespace

QString writeFileSafely(const QString& path, const std::function<bool(QIODevice&)>& write)
{
    const QFileInfo info(path);
    const QString folder = QDir::toNativeSeparators(info.absolutePath());
    if (!info.absoluteDir().exists())
        return QStringLiteral("The folder \"%1\" does not exist.").arg(folder);
    if (info.isDir())
        return QStringLiteral("\"%1\" is a folder, not a file name.").arg(QDir::toNativeSeparators(path));

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (file.error() == QFileDevice::ResourceError)
            return noRoomMessage(path);
        return QStringLiteral("The folder \"%1\" cannot be written to; choose another folder.").arg(folder);
    }
    if (!write(file)) {
        const QString message = file.error() != QFileDevice::NoError || diskIsFull(file, path)
                                    ? failureMessage(file, path)
                                    : QStringLiteral("\"%1\" could not be written.")
                                          .arg(QDir::toNativeSeparators(path));
        file.cancelWriting();
        return message;
    }
    // Flushing here, while the unfinished file still takes its room, tells a full disk.
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        const QString message = failureMessage(file, path);
        file.cancelWriting();
        return message;
    }
    if (!file.commit())
        return failureMessage(file, path);
    return {};
}

} // namespace report
