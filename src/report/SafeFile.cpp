#include "SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>
#include <QTemporaryFile>

#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace report {
namespace {

QString noRoomMessage(const QString& path)
{
    return QStringLiteral("There is not enough room on the disk for \"%1\", so it was not written.")
        .arg(QDir::toNativeSeparators(path));
}

// Qt does not always say that a write failed for want of room; a disk that has (next to)
// nothing left while our unfinished file still holds its share tells.
bool diskIsFull(const QFileDevice& file, const QString& path)
{
    if (file.error() == QFileDevice::ResourceError)
        return true;
    QStorageInfo storage(QFileInfo(path).absolutePath());
    storage.refresh();
    constexpr qint64 kSlack = 256 * 1024;
    return storage.isValid() && storage.bytesAvailable() >= 0 && storage.bytesAvailable() < kSlack;
}

QString failureMessage(const QFileDevice& file, const QString& path)
{
    if (diskIsFull(file, path))
        return noRoomMessage(path);
    return QStringLiteral("\"%1\" could not be written (%2).")
        .arg(QDir::toNativeSeparators(path), file.errorString());
}

QString unwritableFolderMessage(const QString& path)
{
    return QStringLiteral("The folder \"%1\" cannot be written to; choose another folder.")
        .arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
}

// Where a chosen name cannot be written at all; empty when it can be tried.
QString unusableName(const QString& path)
{
    const QFileInfo info(path);
    if (!info.absoluteDir().exists())
        return QStringLiteral("The folder \"%1\" does not exist.").arg(QDir::toNativeSeparators(info.absolutePath()));
    if (info.isDir())
        return QStringLiteral("\"%1\" is a folder, not a file name.").arg(QDir::toNativeSeparators(path));
    return {};
}

std::filesystem::path fsPath(const QString& path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

bool renameOver(const QString& from, const QString& to)
{
    std::error_code error;
    std::filesystem::rename(fsPath(from), fsPath(to), error);
    return !error;
}

} // namespace

QString writeFileSafely(const QString& path, const std::function<bool(QIODevice&)>& write)
{
    if (const QString why = unusableName(path); !why.isEmpty())
        return why;

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (file.error() == QFileDevice::ResourceError)
            return noRoomMessage(path);
        return unwritableFolderMessage(path);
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

QString writeFilesTogether(const QStringList& paths, const std::function<bool(int index, QIODevice&)>& write)
{
    for (const QString& path : paths)
        if (const QString why = unusableName(path); !why.isEmpty())
            return why;

    // Every file into a temporary beside its name; none is held open while the next is
    // written, so any number of files can be staged.
    QStringList temps;
    const auto removeTemps = [&temps] {
        for (const QString& t : temps)
            QFile::remove(t);
    };
    for (int i = 0; i < paths.size(); ++i) {
        const QFileInfo info(paths[i]);
        QTemporaryFile file(info.absoluteDir().filePath(QLatin1Char('.') + info.fileName() + QStringLiteral(".XXXXXX")));
        file.setAutoRemove(false);
        if (!file.open()) {
            const bool full = file.error() == QFileDevice::ResourceError;
            removeTemps();
            return full ? noRoomMessage(paths[i]) : unwritableFolderMessage(paths[i]);
        }
        temps << file.fileName();
        // Flushing while the unfinished file still takes its room tells a full disk.
        if (!write(i, file) || !file.flush() || file.error() != QFileDevice::NoError) {
            const QString message = file.error() != QFileDevice::NoError || diskIsFull(file, paths[i])
                                        ? failureMessage(file, paths[i])
                                        : QStringLiteral("\"%1\" could not be written.")
                                              .arg(QDir::toNativeSeparators(paths[i]));
            file.close();
            removeTemps();
            return message;
        }
        file.close();
        if (file.error() != QFileDevice::NoError) {
            const QString message = failureMessage(file, paths[i]);
            removeTemps();
            return message;
        }
    }

    // Then the names: an old file steps aside before its new one takes the name, so that
    // a failure half-way can put every old file back. Renames within a folder need no room.
    struct Step {
        QString aside;   // where the old file went; empty when there was none
        bool placed = false;
    };
    std::vector<Step> steps(std::size_t(paths.size()));
    const auto undo = [&] {
        for (std::size_t i = 0; i < steps.size(); ++i) {
            if (steps[i].placed)
                QFile::remove(paths[int(i)]);
            if (!steps[i].aside.isEmpty())
                renameOver(steps[i].aside, paths[int(i)]);
        }
        removeTemps();
    };
    for (int i = 0; i < paths.size(); ++i) {
        Step& step = steps[std::size_t(i)];
        if (QFileInfo::exists(paths[i]) || QFileInfo(paths[i]).isSymLink()) {
            step.aside = temps[i] + QStringLiteral(".old");
            if (!renameOver(paths[i], step.aside)) {
                step.aside.clear();
                undo();
                return QStringLiteral("\"%1\" could not be replaced.").arg(QDir::toNativeSeparators(paths[i]));
            }
        }
        if (!renameOver(temps[i], paths[i])) {
            undo();
            return QStringLiteral("\"%1\" could not be replaced.").arg(QDir::toNativeSeparators(paths[i]));
        }
        step.placed = true;
    }
    for (const Step& step : steps)
        if (!step.aside.isEmpty())
            QFile::remove(step.aside);
    return {};
}

BoundedRead readFileBounded(const QString& path, qint64 maxBytes)
{
    using S = BoundedRead::Status;
    BoundedRead r;
    const QString shown = QDir::toNativeSeparators(path);
    const auto refuse = [&r](S status, const QString& message) {
        r.status = status;
        r.message = message;
        return r;
    };
    const QString notRegular =
        QStringLiteral("The file \"%1\" is not a regular file and was not opened.").arg(shown);
    const QString folder = QStringLiteral("\"%1\" is a folder, not a file.").arg(shown);
    const QString tooLarge = QStringLiteral("The file \"%1\" is too large to be opened.").arg(shown);
#ifdef Q_OS_UNIX
    // Non-blocking, so that opening a FIFO returns at once; what was opened is then looked
    // at through its descriptor, so a name swapped in between cannot pass.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return refuse(S::Unreadable, QStringLiteral("The file \"%1\" could not be opened (%2).")
                                         .arg(shown, QString::fromLocal8Bit(std::strerror(errno))));
    struct Close {
        int fd;
        ~Close() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return refuse(S::Unreadable, QStringLiteral("The file \"%1\" could not be opened (%2).")
                                         .arg(shown, QString::fromLocal8Bit(std::strerror(errno))));
    if (S_ISDIR(st.st_mode))
        return refuse(S::Folder, folder);
    if (!S_ISREG(st.st_mode))
        return refuse(S::NotRegular, notRegular);
    if (st.st_size > maxBytes)
        return refuse(S::TooLarge, tooLarge);
    // The file may grow while it is read: never more than one byte past the limit.
    QByteArray data(qsizetype(std::min<qint64>(st.st_size, maxBytes) + 1), Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        if (total == data.size()) {
            if (total > maxBytes)
                break;
            data.resize(qsizetype(std::min<qint64>(maxBytes + 1, std::max<qint64>(total * 2, 4096))));
        }
        const ssize_t n = ::read(fd, data.data() + total, std::size_t(data.size() - total));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return refuse(S::Unreadable, QStringLiteral("The file \"%1\" could not be read (%2).")
                                             .arg(shown, QString::fromLocal8Bit(std::strerror(errno))));
        if (n == 0)
            break;
        total += n;
    }
    if (total > maxBytes)
        return refuse(S::TooLarge, tooLarge);
    data.resize(qsizetype(total));
#else
    const QFileInfo info(path);
    if (info.isDir())
        return refuse(S::Folder, folder);
    if (info.exists() && !info.isFile())
        return refuse(S::NotRegular, notRegular);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(S::Unreadable, QStringLiteral("The file \"%1\" could not be opened (%2).").arg(shown, file.errorString()));
    if (file.size() > maxBytes)
        return refuse(S::TooLarge, tooLarge);
    QByteArray data = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return refuse(S::Unreadable, QStringLiteral("The file \"%1\" could not be read (%2).").arg(shown, file.errorString()));
    if (data.size() > maxBytes)
        return refuse(S::TooLarge, tooLarge);
#endif
    r.status = S::Read;
    r.data = std::move(data);
    return r;
}

} // namespace report
