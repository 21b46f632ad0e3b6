#include "SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>
#include <QTemporaryFile>

#include <algorithm>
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

BoundedFile::BoundedFile(const QString& path, qint64 maxBytes)
    : FShown(QDir::toNativeSeparators(path)), FMax(maxBytes)
{
    using S = Status;
    const QString notRegular =
        QStringLiteral("The file \"%1\" is not a regular file and was not opened.").arg(FShown);
    const QString folder = QStringLiteral("\"%1\" is a folder, not a file.").arg(FShown);
#ifdef Q_OS_UNIX
    // Non-blocking, so that opening a FIFO returns at once; what was opened is then looked
    // at through its descriptor, so a name swapped in between cannot pass.
    FFd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (FFd < 0) {
        refuse(S::Unreadable, QStringLiteral("The file \"%1\" could not be opened (%2).")
                                         .arg(FShown, QString::fromLocal8Bit(std::strerror(errno))));
        return;
    }
    struct stat st {};
    if (::fstat(FFd, &st) != 0) {
        refuse(S::Unreadable, QStringLiteral("The file \"%1\" could not be opened (%2).")
                                         .arg(FShown, QString::fromLocal8Bit(std::strerror(errno))));
        return;
    }
    if (S_ISDIR(st.st_mode)) {
        refuse(S::Folder, folder);
        return;
    }
    if (!S_ISREG(st.st_mode)) {
        refuse(S::NotRegular, notRegular);
        return;
    }
    if (st.st_size > maxBytes) {
        refuse(S::TooLarge, QStringLiteral("The file \"%1\" is too large to be opened.").arg(FShown));
        return;
    }
#else
    const QFileInfo info(path);
    if (info.isDir()) {
        refuse(S::Folder, folder);
        return;
    }
    if (info.exists() && !info.isFile()) {
        refuse(S::NotRegular, notRegular);
        return;
    }
    FFile = new QFile(path);
    if (!FFile->open(QIODevice::ReadOnly)) {
        refuse(S::Unreadable, QStringLiteral("The file \"%1\" could not be opened (%2).").arg(FShown, FFile->errorString()));
        return;
    }
    if (FFile->size() > maxBytes) {
        refuse(S::TooLarge, QStringLiteral("The file \"%1\" is too large to be opened.").arg(FShown));
        return;
    }
#endif
    FStatus = S::Read;
}

BoundedFile::~BoundedFile()
{
#ifdef Q_OS_UNIX
    if (FFd >= 0)
        ::close(FFd);
#else
    delete FFile;
#endif
}

void BoundedFile::refuse(Status status, const QString& message)
{
    FStatus = status;
    FMessage = message;
}

bool BoundedFile::rewind()
{
    if (FStatus != Status::Read)
        return false;
    FDone = 0;
#ifdef Q_OS_UNIX
    if (::lseek(FFd, 0, SEEK_SET) != 0) {
        refuse(Status::Unreadable, QStringLiteral("The file \"%1\" could not be read (%2).")
                                       .arg(FShown, QString::fromLocal8Bit(std::strerror(errno))));
        return false;
    }
    return true;
#else
    if (!FFile->seek(0)) {
        refuse(Status::Unreadable, QStringLiteral("The file \"%1\" could not be read (%2).").arg(FShown, FFile->errorString()));
        return false;
    }
    return true;
#endif
}

qsizetype BoundedFile::read(char* to, qsizetype n)
{
    if (FStatus != Status::Read || n <= 0)
        return 0;
    // The file may grow while it is read: never more than one byte past the limit.
    n = qsizetype(std::min<qint64>(n, FMax + 1 - FDone));
    if (n <= 0)
        return 0;
#ifdef Q_OS_UNIX
    ssize_t got = 0;
    do
        got = ::read(FFd, to, std::size_t(n));
    while (got < 0 && errno == EINTR);
    if (got < 0) {
        refuse(Status::Unreadable, QStringLiteral("The file \"%1\" could not be read (%2).")
                                       .arg(FShown, QString::fromLocal8Bit(std::strerror(errno))));
        return 0;
    }
#else
    const qint64 got = FFile->read(to, n);
    if (got < 0) {
        refuse(Status::Unreadable, QStringLiteral("The file \"%1\" could not be read (%2).").arg(FShown, FFile->errorString()));
        return 0;
    }
#endif
    FDone += got;
    if (FDone > FMax) {
        refuse(Status::TooLarge, QStringLiteral("The file \"%1\" is too large to be opened.").arg(FShown));
        return 0;
    }
    return qsizetype(got);
}

BoundedRead readFileBounded(const QString& path, qint64 maxBytes)
{
    BoundedRead r;
    BoundedFile file(path, maxBytes);
    QByteArray data;
    qsizetype total = 0;
    while (file.status() == BoundedFile::Status::Read) {
        if (total == data.size())
            data.resize(qsizetype(std::min<qint64>(maxBytes + 1, std::max<qint64>(qint64(total) * 2, 64 * 1024))));
        const qsizetype n = file.read(data.data() + total, data.size() - total);
        if (n == 0)
            break;
        total += n;
    }
    r.status = file.status();
    r.message = file.message();
    if (r.status == BoundedRead::Status::Read) {
        data.resize(total);
        r.data = std::move(data);
    }
    return r;
}

} // namespace report
