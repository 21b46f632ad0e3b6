#include "SafeFile.h"

#include "StagingFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>

#include <cerrno>
#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#ifdef Q_OS_UNIX
#include <csignal>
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

QString notWrittenTo(const QString& path, const QString& what)
{
    return QStringLiteral("\"%1\" is %2, so nothing was written to it.").arg(QDir::toNativeSeparators(path), what);
}

// The name's last link followed, kept as a path (the file itself need not exist).
QString finalTarget(const QString& path)
{
    QFileInfo info(path);
    for (int depth = 0; depth < 40 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.filePath();
}

#ifdef Q_OS_UNIX
QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// A writer to a pipe whose reader has gone gets EPIPE here instead of ending the program.
class SigpipeHeld {
public:
    SigpipeHeld()
    {
        sigemptyset(&FPipe);
        sigaddset(&FPipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &FPipe, &FOld);
        sigset_t pending;
        sigpending(&pending);
        FWasPending = sigismember(&pending, SIGPIPE) == 1;
    }
    ~SigpipeHeld()
    {
        sigset_t pending;
        sigpending(&pending);
        if (!FWasPending && sigismember(&pending, SIGPIPE) == 1) {
            const timespec now{};
            sigtimedwait(&FPipe, nullptr, &now);
        }
        pthread_sigmask(SIG_SETMASK, &FOld, nullptr);
    }
    SigpipeHeld(const SigpipeHeld&) = delete;
    SigpipeHeld& operator=(const SigpipeHeld&) = delete;

private:
    sigset_t FPipe{};
    sigset_t FOld{};
    bool FWasPending = false;
};

// What is at a name that is neither a regular file nor missing: a FIFO or character device
// is written through as a stream (what `> name` does), anything else is refused; none is
// ever replaced by a file. Sets *handled to false when the name turned out to be a regular
// file after all.
QString writeStream(const QString& path, const struct stat& named, const std::function<bool(QIODevice&)>& write,
                    bool* handled)
{
    *handled = true;
    if (S_ISBLK(named.st_mode))
        return notWrittenTo(path, QStringLiteral("a disk device"));
    if (S_ISSOCK(named.st_mode))
        return notWrittenTo(path, QStringLiteral("a socket"));
    if (!S_ISFIFO(named.st_mode) && !S_ISCHR(named.st_mode))
        return notWrittenTo(path, QStringLiteral("not a regular file"));
    // Non-blocking, so that a FIFO nobody reads is refused instead of waiting for ever.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == ENXIO && S_ISFIFO(named.st_mode))
            return QStringLiteral("Nothing reads from the pipe \"%1\", so nothing was written to it.")
                .arg(QDir::toNativeSeparators(path));
        return QStringLiteral("\"%1\" could not be opened (%2).").arg(QDir::toNativeSeparators(path), errnoText(error));
    }
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || S_ISREG(opened.st_mode)) {
        ::close(fd);
        *handled = false;
        return {};
    }
    if (::isatty(fd)) {
        ::close(fd);
        return notWrittenTo(path, QStringLiteral("a terminal"));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    QFile file;
    if (!file.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return QStringLiteral("\"%1\" could not be opened (%2).").arg(QDir::toNativeSeparators(path), file.errorString());
    }
    const SigpipeHeld held;
    if (!write(file) || file.error() != QFileDevice::NoError) {
        const QString why = file.error() != QFileDevice::NoError ? file.errorString() : errnoText(EIO);
        return QStringLiteral("\"%1\" could not be written (%2).").arg(QDir::toNativeSeparators(path), why);
    }
    return {};
}
#endif

} // namespace

QString writeFileSafely(const QString& path, const std::function<bool(QIODevice&)>& write)
{
    if (const QString why = unusableName(path); !why.isEmpty())
        return why;
#ifdef Q_OS_UNIX
    struct stat named {};
    if (::stat(QFile::encodeName(path).constData(), &named) == 0 && !S_ISREG(named.st_mode)) {
        bool handled = false;
        const QString message = writeStream(path, named, write, &handled);
        if (handled)
            return message;
    }
#endif

    // A link keeps being a link: the file it leads to is the one replaced.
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
#ifdef Q_OS_UNIX
    // Something other than a file may have taken the name meanwhile; it is not replaced.
    if (::stat(QFile::encodeName(path).constData(), &named) == 0 && !S_ISREG(named.st_mode)) {
        file.cancelWriting();
        return notWrittenTo(path, QStringLiteral("no longer a regular file"));
    }
#endif
    if (!file.commit())
        return failureMessage(file, path);
    return {};
}

QString writeFilesTogether(const QStringList& paths, const std::function<bool(int index, QIODevice&)>& write)
{
    if (paths.isEmpty())
        return {};
    if (const QString why = unusableName(paths.front()); !why.isEmpty())
        return why;
    const QString folder = QFileInfo(paths.front()).absolutePath();
    const qsizetype folderEnd = paths.front().lastIndexOf(QLatin1Char('/'));

    // Each name takes its file by a rename from the staging folder; a link is followed to
    // the file it leads to, which is replaced and the link kept.
    struct Name {
        QString target;
        bool existed = false;
        int mode = -1;   // of the file replaced, which the new one keeps
    };
    std::vector<Name> names(std::size_t(paths.size()));
    for (int i = 0; i < paths.size(); ++i) {
        const QString& path = paths[i];
        if (path.lastIndexOf(QLatin1Char('/')) != folderEnd
            || QStringView(path).left(folderEnd) != QStringView(paths.front()).left(folderEnd))
            return QStringLiteral("The files of one export must share a folder.");
        Name& name = names[std::size_t(i)];
        name.target = path;
#ifdef Q_OS_UNIX
        struct stat st {};
        bool found = ::lstat(QFile::encodeName(path).constData(), &st) == 0;
        if (found && S_ISLNK(st.st_mode)) {
            name.target = QFileInfo(finalTarget(path)).absoluteFilePath();
            found = ::stat(QFile::encodeName(name.target).constData(), &st) == 0;
        }
        if (found && S_ISDIR(st.st_mode))
            return QStringLiteral("\"%1\" is a folder, not a file name.").arg(QDir::toNativeSeparators(path));
        if (found && !S_ISREG(st.st_mode))
            return notWrittenTo(path, QStringLiteral("not a regular file"));
        name.existed = found;
        name.mode = found ? int(st.st_mode & 07777) : -1;
#else
        const QFileInfo target(finalTarget(path));
        if (target.isDir())
            return QStringLiteral("\"%1\" is a folder, not a file name.").arg(QDir::toNativeSeparators(path));
        if (target.exists() && !target.isFile())
            return notWrittenTo(path, QStringLiteral("not a regular file"));
        name.target = target.absoluteFilePath();
        name.existed = target.exists();
#endif
    }

    StagingFolder staging(folder);
    if (!staging.ok())
        return staging.error() == ENOSPC ? noRoomMessage(paths.front()) : unwritableFolderMessage(paths.front());
#ifdef Q_OS_UNIX
    struct stat stagingInfo {};
    ::stat(QFile::encodeName(staging.path()).constData(), &stagingInfo);
    for (int i = 0; i < paths.size(); ++i) {
        struct stat parent {};
        if (names[std::size_t(i)].target != paths[i]
            && (::stat(QFile::encodeName(QFileInfo(names[std::size_t(i)].target).absolutePath()).constData(), &parent) != 0
                || parent.st_dev != stagingInfo.st_dev))
            return QStringLiteral("\"%1\" links to a file on another disk, so the labels were not written.")
                .arg(QDir::toNativeSeparators(paths[i]));
    }
#endif

    // Every file into the staging folder; none is held open while the next is written, so
    // any number of files can be staged.
    for (int i = 0; i < paths.size(); ++i) {
        staging.setStaged(i);
        QFile file(staging.filePath(i));
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            return file.error() == QFileDevice::ResourceError ? noRoomMessage(paths[i])
                                                               : unwritableFolderMessage(paths[i]);
        }
        // Flushing while the unfinished file still takes its room tells a full disk.
        if (!write(i, file) || !file.flush() || file.error() != QFileDevice::NoError) {
            return file.error() != QFileDevice::NoError || diskIsFull(file, paths[i])
                       ? failureMessage(file, paths[i])
                       : QStringLiteral("\"%1\" could not be written.").arg(QDir::toNativeSeparators(paths[i]));
        }
        // A file that is replaced keeps who may read it.
#ifdef Q_OS_UNIX
        if (names[std::size_t(i)].mode >= 0)
            ::fchmod(file.handle(), mode_t(names[std::size_t(i)].mode));
#else
        if (names[std::size_t(i)].existed)
            file.setPermissions(QFileInfo(names[std::size_t(i)].target).permissions());
#endif
        file.close();
        if (file.error() != QFileDevice::NoError)
            return failureMessage(file, paths[i]);
    }
    staging.setStaged(int(paths.size()));

    // Then the names. Each rename replaces one name at once, so no name is ever missing;
    // the old files stay reachable as second links until all are placed, so a failure half
    // way puts every old file back.
    staging.beginPublishing();
    enum Old : char { None, Kept, Lost };
    std::vector<Old> old(std::size_t(paths.size()), None);
    for (int i = 0; i < paths.size(); ++i) {
        const QString& target = names[std::size_t(i)].target;
#ifdef Q_OS_UNIX
        // The second link tells at once whether anything is there, and what it is now.
        const QByteArray aside = QFile::encodeName(staging.asidePath(i));
        if (::link(QFile::encodeName(target).constData(), aside.constData()) == 0) {
            struct stat st {};
            if (::lstat(aside.constData(), &st) != 0 || !S_ISREG(st.st_mode))
                return notWrittenTo(paths[i], QStringLiteral("no longer a regular file"));
            old[std::size_t(i)] = Kept;
        } else if (errno != ENOENT) {
            old[std::size_t(i)] = Lost;
        }
#else
        const QFileInfo there(target);
        if (there.exists() && !there.isFile())
            return notWrittenTo(paths[i], QStringLiteral("no longer a regular file"));
        if (there.exists()) {
            std::error_code error;
            std::filesystem::create_hard_link(fsPath(target), fsPath(staging.asidePath(i)), error);
            old[std::size_t(i)] = error ? Lost : Kept;
        }
#endif
    }
    for (int i = 0; i < paths.size(); ++i) {
        publishStep(i);
        if (!renameOver(staging.filePath(i), names[std::size_t(i)].target)) {
            for (int j = 0; j < i; ++j)
                if (old[std::size_t(j)] == Kept)
                    renameOver(staging.asidePath(j), names[std::size_t(j)].target);
                else if (old[std::size_t(j)] == None)
                    QFile::remove(names[std::size_t(j)].target);
            return QStringLiteral("\"%1\" could not be replaced.").arg(QDir::toNativeSeparators(paths[i]));
        }
    }
    staging.setPublished();
    return {};
}

bool sameFile(const QString& a, const QString& b)
{
#ifdef Q_OS_UNIX
    struct stat x {}, y {};
    return ::stat(QFile::encodeName(a).constData(), &x) == 0 && ::stat(QFile::encodeName(b).constData(), &y) == 0
           && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
#else
    std::error_code error;
    return std::filesystem::equivalent(fsPath(a), fsPath(b), error);
#endif
}

bool sameFile(const QString& a, int descriptor)
{
#ifdef Q_OS_UNIX
    struct stat x {}, y {};
    return ::stat(QFile::encodeName(a).constData(), &x) == 0 && ::fstat(descriptor, &y) == 0
           && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
#else
    Q_UNUSED(a);
    Q_UNUSED(descriptor);
    return false;
#endif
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
