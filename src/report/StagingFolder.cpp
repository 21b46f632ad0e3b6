/*
 * Gives a set of files a private folder to be written in and removes it again from the destructor,
 * the stop-signal handler or a later run's clean-up. The constructor clears unlocked leftovers,
 * makes and locks a new folder and, if the handlers were installed before, registers its path in
 * the shared state `g`. The caller then reports progress with setStaged, calls beginPublishing
 * before the renames and setPublished after them. The destructor goes by these flags to choose
 * what to delete, and lets a deferred signal act last.
 */
#include "StagingFolder.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <atomic>
#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace report {
namespace {

constexpr char kPrefix[] = ".tagwright-set-";
constexpr int kRandomLetters = 6;   // mkdtemp's
constexpr char kAside[] = ".old";

std::function<void(int)>& publishHook()
{
    static std::function<void(int)> hook;
    return hook;
}

#ifdef Q_OS_UNIX
// Whether a name inside a staging folder is one we give: a file index, maybe with kAside.
bool ourFileName(const char* name)
{
    // Digits alone or digits plus the suffix pass: "12" and "12.old" do, "" and "12.txt" do not,
    // so foreign files are kept.
    const char* p = name;
    if (*p < '0' || *p > '9')
        return false;
    while (*p >= '0' && *p <= '9')
        ++p;
    return *p == '\0' || std::strcmp(p, kAside) == 0;
}

bool ourFolderName(const QString& name)
{
    // sizeof counts the terminating null, hence the - 1: 15 prefix characters and 6 letters make
    // 21.
    return name.size() == int(sizeof kPrefix - 1) + kRandomLetters && name.startsWith(QLatin1String(kPrefix));
}

// What a stop signal finds: the one set being written (a process without a window writes one
// set at a time). Plain storage and lock-free atomics only, read by the handler.
struct SignalState {
    std::atomic<bool> installed{false};
    std::atomic<bool> active{false};
    std::atomic<bool> publishing{false};
    std::atomic<int> staged{0};
    std::atomic<int> deferred{0};
    char folder[4096] = {};
};
SignalState g;
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

// Async-signal-safe: unlink and rmdir on names built in a local buffer.
void removeStagedNow() noexcept
{
    if (!g.active.load())
        return;
    char path[sizeof g.folder + 32];
    const std::size_t n = std::strlen(g.folder);
    std::memcpy(path, g.folder, n);
    path[n] = '/';
    const int count = g.staged.load();
    // With a count of 2, files 0 and 1 are staged and 2 may be half written; unlinking a name that
    // does not exist does no harm.
    for (int i = 0; i <= count; ++i) {   // the one being written too
        char digits[16];
        int d = 0;
        // Digits come out last first, so 12 is stored as '2', '1' and copied back in reverse; d ==
        // 0 makes index 0 still give one digit.
        for (int v = i; d == 0 || v > 0; v /= 10)
            digits[d++] = char('0' + v % 10);
        std::size_t at = n + 1;
        while (d > 0)
            path[at++] = digits[--d];
        path[at] = '\0';
        ::unlink(path);
        std::memcpy(path + at, kAside, sizeof kAside);
        ::unlink(path);
    }
    ::rmdir(g.folder);
}

extern "C" void onStopSignal(int sig)
{
    // Only noted while names are being taken; the destructor calls this function again with the
    // signal once the folder is gone.
    if (g.publishing.load()) {
        g.deferred.store(sig);
        return;
    }
    removeStagedNow();
    // Back to the default action before raising, so the process ends by this signal instead of
    // entering the handler again.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// Removes a leftover folder's files through its descriptor, so a name swapped for a link
// meanwhile leads nowhere else.
void emptyFolder(int fd)
{
    // closedir closes the descriptor it was given, so it gets a duplicate; `fd` stays open for
    // unlinkat and goes on holding the caller's lock.
    const int listing = ::dup(fd);
    if (listing < 0)
        return;
    DIR* dir = ::fdopendir(listing);
    if (!dir) {
        ::close(listing);
        return;
    }
    while (const dirent* e = ::readdir(dir))
        if (ourFileName(e->d_name))
            ::unlinkat(fd, e->d_name, 0);
    ::closedir(dir);
}
#endif

} // namespace

void setPublishStepForTesting(std::function<void(int index)> step)
{
    publishHook() = std::move(step);
}

void publishStep(int index)
{
    if (publishHook())
        publishHook()(index);
}

void removeStagingLeftovers(const QString& folder)
{
#ifdef Q_OS_UNIX
    const QStringList names = QDir(folder).entryList({QLatin1String(kPrefix) + QLatin1Char('*')},
                                                     QDir::Dirs | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        if (!ourFolderName(name))
            continue;
        const QByteArray path = QFile::encodeName(QDir(folder).filePath(name));
        // O_NOFOLLOW makes the open fail if the name has become a link since the listing.
        const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        // Held by a run that is still writing: not a leftover.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            emptyFolder(fd);
            ::rmdir(path.constData());   // fails, and keeps it, if anyone else put a file there
        }
        ::close(fd);
    }
#else
    Q_UNUSED(folder);
#endif
}

StagingFolder::StagingFolder(const QString& folder)
{
    removeStagingLeftovers(folder);
#ifdef Q_OS_UNIX
    for (int attempt = 0; attempt < 5 && FPath.isEmpty(); ++attempt) {
        QByteArray name = QFile::encodeName(QDir(folder).filePath(QLatin1String(kPrefix) + QStringLiteral("XXXXXX")));
        // mkdtemp replaces the six X in place, so `name` holds the real path from here on.
        if (!::mkdtemp(name.data())) {
            FError = errno;
            return;
        }
        const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            FError = errno;
            ::rmdir(name.constData());
            return;
        }
        ::flock(fd, LOCK_EX | LOCK_NB);
        // Another run's clean-up may have taken it for a leftover before the lock was held.
        struct stat st {};
        // No links left means the folder was already removed under the open descriptor; another
        // one is tried.
        if (::fstat(fd, &st) != 0 || st.st_nlink == 0) {
            ::close(fd);
            continue;
        }
        FLock = fd;
        FPath = QFile::decodeName(name);
        // The handler reads the path only while `active` is set, so path and count are stored
        // first. The strict size check leaves room for the terminating null.
        if (g.installed.load() && !g.active.load() && std::size_t(name.size()) < sizeof g.folder) {
            std::memcpy(g.folder, name.constData(), std::size_t(name.size()) + 1);
            g.staged.store(0);
            g.active.store(true);
            FRegistered = true;
        }
    }
#else
    for (int attempt = 0; attempt < 5 && FPath.isEmpty(); ++attempt) {
        QString letters;
        for (int i = 0; i < kRandomLetters; ++i)
            letters += QLatin1Char("abcdefghijklmnopqrstuvwxyz0123456789"[QRandomGenerator::global()->bounded(36)]);
        const QString name = QDir(folder).filePath(QLatin1String(kPrefix) + letters);
        // mkdir fails on a name that exists, so another random one is tried, five at most.
        if (QDir().mkdir(name))
            FPath = name;
    }
    if (FPath.isEmpty())
        FError = EACCES;
#endif
}

StagingFolder::~StagingFolder()
{
    if (FPath.isEmpty())
        return;
    // Runs to FStaged inclusive, as the file after the counted ones may be partly written. Once
    // published, the numbered files have moved to their final names and only the second links are
    // left to delete.
    for (int i = 0; i <= FStaged; ++i) {
        if (!FPublished)
            QFile::remove(filePath(i));
        if (FPublishing)
            QFile::remove(asidePath(i));
    }
    QDir().rmdir(FPath);
#ifdef Q_OS_UNIX
    if (FRegistered)
        g.active.store(false);
    // The lock goes only after the folder is removed, or another run could take it for a leftover
    // in between.
    if (FLock >= 0)
        ::close(FLock);
    if (FPublishing) {
        // Cleared before the deferred signal is fetched: one arriving in between is handled at
        // once, and onStopSignal would otherwise just defer the fetched one again.
        g.publishing.store(false);
        if (const int sig = g.deferred.exchange(0); sig != 0)
            onStopSignal(sig);
    }
#endif
}

QString StagingFolder::filePath(int index) const
{
    return FPath + QLatin1Char('/') + QString::number(index);
}

QString StagingFolder::asidePath(int index) const
{
    return filePath(index) + QLatin1String(kAside);
}

void StagingFolder::setStaged(int count)
{
    FStaged = count;
#ifdef Q_OS_UNIX
    if (FRegistered)
        g.staged.store(count);
#endif
}

void StagingFolder::beginPublishing()
{
    FPublishing = true;
#ifdef Q_OS_UNIX
    g.publishing.store(true);
#endif
}

void cleanUpOnStopSignals()
{
#ifdef Q_OS_UNIX
    struct sigaction action {};
    action.sa_handler = &onStopSignal;
    // Lets interrupted system calls that can be restarted go on when the handler returns after
    // deferring a signal.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int sig : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(sig, &action, nullptr);
    // Set last, once the handlers are in place; a folder made before this is never registered for
    // them.
    g.installed.store(true);
#endif
}

} // namespace report
