#include "PtouchTcp.h"

#include <QElapsedTimer>
#include <QUrl>

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace printing::ptouch {
namespace {
// Kept small so that a printer that stops taking data is noticed while the job is still
// being sent, not after megabytes have vanished into the operating system's buffers.
constexpr int kSendBuffer = 64 * 1024;
// What is read back in one go; it is dropped at once, so this is all that is ever held.
constexpr int kDropChunk = 16 * 1024;
// How often the end of a job looks at what the printer acknowledged: the system gives no
// event for an acknowledgement.
constexpr int kAckPollMs = 5;
// The slowest a printer that is still printing takes data; the wait for the last bytes is
// allowed this rate on top of the stall bound (a P-touch prints a few kilobytes a second).
constexpr qint64 kSlowestBytesPerSecond = 1024;
constexpr qsizetype kMaxHostName = 253;
// How long a printer that talks is given to read the rest and close its side once it has
// acknowledged everything.
constexpr int kEndGraceMs = 500;

QString seconds(qint64 ms)
{
    return QString::number(double(ms) / 1000.0);
}

constexpr qint64 kLongestWaitMs = 60 * 60 * 1000;

int remainingMs(const QDeadlineTimer& deadline)
{
    if (deadline.isForever())
        return int(kLongestWaitMs);
    return int(std::clamp<qint64>(deadline.remainingTime(), 0, kLongestWaitMs));
}

// A bound given in milliseconds; a negative one is spent already, never "for ever".
QDeadlineTimer within(qint64 ms)
{
    return QDeadlineTimer(std::max<qint64>(0, ms));
}

// One lookup of a name, shared by everyone waiting for it. The thread that does it owns a
// share and leaves when the system's resolver gives up, whether anyone still waits or not.
struct Lookup {
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
    QList<QHostAddress> addresses;
    QString error;
};

// Never destroyed, like the lookups: a lookup thread may outlive main().
std::mutex& lookupsLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}

// Lookups under way, by name.
std::map<QByteArray, std::shared_ptr<Lookup>>& lookupsUnderWay()
{
    static auto* underWay = new std::map<QByteArray, std::shared_ptr<Lookup>>;
    return *underWay;
}

void resolve(const QByteArray& name, const std::shared_ptr<Lookup>& lookup)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int rc = ::getaddrinfo(name.constData(), nullptr, &hints, &found);
    QList<QHostAddress> addresses;
    for (addrinfo* a = rc == 0 ? found : nullptr; a; a = a->ai_next) {
        const QHostAddress address(a->ai_addr);
        if (!address.isNull() && !addresses.contains(address))
            addresses.append(address);
    }
    if (found)
        ::freeaddrinfo(found);
    {
        std::lock_guard registry(lookupsLock());
        auto& underWay = lookupsUnderWay();
        if (auto it = underWay.find(name); it != underWay.end() && it->second == lookup)
            underWay.erase(it);
    }
    std::lock_guard hold(lookup->lock);
    lookup->done = true;
    lookup->addresses = addresses;
    if (addresses.isEmpty())
        lookup->error = rc == 0 ? QStringLiteral("it has no address") : QString::fromLocal8Bit(::gai_strerror(rc));
    lookup->ended.notify_all();
}

std::mutex& connectTimesLock()
{
    static std::mutex lock;
    return lock;
}

std::map<QString, int>& connectTimes()
{
    static std::map<QString, int> times;
    return times;
}

void rememberConnectMs(const QString& host, int ms)
{
    std::lock_guard hold(connectTimesLock());
    auto& times = connectTimes();
    if (times.size() >= 256 && !times.count(host))
        times.clear();   // more printers than anyone has: start again
    times[host.toLower()] = ms;
}

socklen_t toSockaddr(const QHostAddress& address, quint16 port, sockaddr_storage* out)
{
    std::memset(out, 0, sizeof *out);
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        auto* in = reinterpret_cast<sockaddr_in*>(out);
        in->sin_family = AF_INET;
        in->sin_port = htons(port);
        in->sin_addr.s_addr = htonl(address.toIPv4Address());
        return sizeof *in;
    }
    auto* in6 = reinterpret_cast<sockaddr_in6*>(out);
    in6->sin6_family = AF_INET6;
    in6->sin6_port = htons(port);
    const Q_IPV6ADDR bytes = address.toIPv6Address();
    std::memcpy(&in6->sin6_addr, bytes.c, 16);
    // A link-local address names its interface ("fe80::1%eth0") or its number.
    const QString scope = address.scopeId();
    bool numeric = false;
    const uint index = scope.toUInt(&numeric);
    in6->sin6_scope_id = numeric ? index : ::if_nametoindex(scope.toLocal8Bit().constData());
    return sizeof *in6;
}

int socketError(int fd)
{
    int error = 0;
    socklen_t len = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0)
        return errno;
    return error;
}

} // namespace

std::optional<QList<QHostAddress>> lookupHost(const QString& host, QDeadlineTimer deadline, QString* error)
{
    QString bare = host;
    if (bare.startsWith(u'[') && bare.endsWith(u']'))
        bare = bare.mid(1, bare.size() - 2);
    if (QHostAddress literal; literal.setAddress(bare))
        return QList<QHostAddress>{literal};
    const QByteArray name = QUrl::toAce(host);
    if (name.isEmpty() || name.size() > kMaxHostName || name.contains('\0')) {
        *error = QStringLiteral("it is not a host name");
        return std::nullopt;
    }
    std::shared_ptr<Lookup> lookup;
    {
        std::lock_guard registry(lookupsLock());
        auto& underWay = lookupsUnderWay();
        if (auto it = underWay.find(name); it != underWay.end()) {
            lookup = it->second;
        } else {
            lookup = std::make_shared<Lookup>();
            try {
                std::thread([name, lookup] { resolve(name, lookup); }).detach();
            } catch (const std::system_error& e) {
                *error = QString::fromLocal8Bit(e.what());
                return std::nullopt;
            }
            underWay.emplace(name, lookup);
        }
    }
    std::unique_lock hold(lookup->lock);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(remainingMs(deadline));
    if (!lookup->ended.wait_until(hold, until, [&] { return lookup->done; })) {
        *error = QStringLiteral("no name server answered in time");
        return std::nullopt;
    }
    if (lookup->addresses.isEmpty()) {
        *error = lookup->error;
        return std::nullopt;
    }
    return lookup->addresses;
}

std::optional<int> lastConnectMs(const QString& host)
{
    std::lock_guard hold(connectTimesLock());
    const auto& times = connectTimes();
    if (const auto it = times.find(host.toLower()); it != times.end())
        return it->second;
    return std::nullopt;
}

TcpTransport::TcpTransport(QString host, quint16 port, QString printerName)
    : FHost(std::move(host)), FPort(port), FPrinterName(std::move(printerName))
{
}

TcpTransport::~TcpTransport()
{
    if (FSocket < 0)
        return;
    if (FDelivered) {
        // What the printer said last, read, so that closing ends the connection rather than resets it.
        QString ignored;
        for (int i = 0; i < 16 && !FPeerEnded; ++i)
            if (!drain(&ignored))
                break;
    } else {
        // Abandoned: reset rather than leave the system to push the rest for minutes.
        linger off{1, 0};
        ::setsockopt(FSocket, SOL_SOCKET, SO_LINGER, &off, sizeof off);
    }
    ::close(FSocket);
}

QString TcpTransport::name() const
{
    const QString where = FPort == kRawPort ? FHost : QStringLiteral("%1:%2").arg(FHost).arg(FPort);
    return FPrinterName.isEmpty() ? QStringLiteral("the printer at %1").arg(where)
                                  : QStringLiteral("the %1 at %2").arg(FPrinterName, where);
}

QString TcpTransport::lost(int error) const
{
    return QStringLiteral("the connection was lost (%1)").arg(QString::fromLocal8Bit(std::strerror(error)));
}

QString TcpTransport::socketProblem() const
{
    if (FSocket < 0)
        return QStringLiteral("the connection was lost (not connected)");
    const int e = socketError(FSocket);
    return lost(e ? e : ECONNRESET);
}

bool TcpTransport::open(int timeoutMs, QString* error)
{
    if (FSocket >= 0) {
        // Opened again: a new job on a new connection.
        linger off{1, 0};
        ::setsockopt(FSocket, SOL_SOCKET, SO_LINGER, &off, sizeof off);
        ::close(FSocket);
        FSocket = -1;
    }
    FWritten = FDropped = 0;
    FEndSent = FPeerEnded = FDelivered = false;
    FFailure.clear();
    QString who = name();
    who[0] = who[0].toUpper();
    const QDeadlineTimer deadline = within(timeoutMs);
    QString why;
    const auto addresses = lookupHost(FHost, deadline, &why);
    if (!addresses) {
        *error = deadline.hasExpired() ? QStringLiteral("%1 could not be found: no name server answered within %2 s.").arg(who, seconds(timeoutMs))
                                       : QStringLiteral("%1 could not be found (%2).").arg(who, why);
        return false;
    }
    int lastError = ETIMEDOUT;
    QElapsedTimer clock;
    clock.start();
    for (const QHostAddress& address : *addresses) {
        if (deadline.hasExpired())
            break;
        sockaddr_storage to{};
        const socklen_t toLen = toSockaddr(address, FPort, &to);
        const int fd = ::socket(to.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            lastError = errno;
            continue;
        }
        const int buffer = kSendBuffer;
        ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        int rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&to), toLen);
        if (rc != 0 && errno == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            do
                rc = ::poll(&p, 1, remainingMs(deadline));
            while (rc < 0 && errno == EINTR);
            rc = rc > 0 ? socketError(fd) : -1;
            lastError = rc > 0 ? rc : ETIMEDOUT;
        } else if (rc != 0) {
            lastError = errno;
        }
        if (rc == 0) {
            FSocket = fd;
            rememberConnectMs(FHost, int(clock.elapsed()));
            return true;
        }
        ::close(fd);
    }
    *error = lastError == ETIMEDOUT ? QStringLiteral("%1 did not answer within %2 s.").arg(who, seconds(timeoutMs))
                                    : QStringLiteral("%1 could not be reached (%2).").arg(who, QString::fromLocal8Bit(std::strerror(lastError)));
    return false;
}

bool TcpTransport::drain(QString* error)
{
    char scratch[kDropChunk];
    const ssize_t n = ::recv(FSocket, scratch, sizeof scratch, MSG_DONTWAIT);
    if (n > 0) {
        FDropped += n;
    } else if (n == 0) {
        FPeerEnded = true;
    } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        *error = lost(errno);
        return false;
    }
    return true;
}

bool TcpTransport::failed(const QString& why, QString* error)
{
    // The system tells a socket's error once; later calls are told the same.
    if (FFailure.isEmpty())
        FFailure = why;
    *error = FFailure;
    return false;
}

bool TcpTransport::write(const QByteArray& data, int stallMs, QString* error)
{
    if (!FFailure.isEmpty())
        return failed(FFailure, error);
    if (FSocket < 0 || FEndSent)
        return failed(QStringLiteral("the connection was lost (not connected)"), error);
    qsizetype at = 0;
    QDeadlineTimer stall = within(stallMs);
    while (at < data.size()) {
        pollfd p{FSocket, short(POLLOUT | (FPeerEnded ? 0 : POLLIN)), 0};
        const int rc = ::poll(&p, 1, remainingMs(stall));
        if (rc < 0 && errno != EINTR)
            return failed(lost(errno), error);
        QString why;
        if ((p.revents & POLLIN) && !drain(&why))
            return failed(why, error);
        if (p.revents & (POLLERR | POLLHUP))
            return failed(socketProblem(), error);
        if (p.revents & POLLOUT) {
            const ssize_t n = ::send(FSocket, data.constData() + at, size_t(data.size() - at), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                at += n;
                FWritten += n;
                stall = within(stallMs);
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                return failed(lost(errno), error);
        }
        if (stall.hasExpired()) {
            *error = QStringLiteral("it took no data for %1 s").arg(seconds(stallMs));
            return false;
        }
    }
    return true;
}

QByteArray TcpTransport::read(int maxBytes, int timeoutMs, QString* error)
{
    if (FSocket < 0 || FPeerEnded || maxBytes <= 0 || !FFailure.isEmpty())
        return {};
    pollfd p{FSocket, POLLIN, 0};
    if (::poll(&p, 1, std::max(0, timeoutMs)) <= 0)
        return {};
    QByteArray out(std::min(maxBytes, kDropChunk), Qt::Uninitialized);
    const ssize_t n = ::recv(FSocket, out.data(), size_t(out.size()), MSG_DONTWAIT);
    if (n > 0) {
        out.truncate(n);
        return out;
    }
    if (n == 0) {
        FPeerEnded = true;
        *error = QStringLiteral("the connection was closed by the printer");
    } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        *error = lost(errno);
    }
    return {};
}

qint64 TcpTransport::unacknowledged() const
{
    int queued = 0;
    if (FSocket < 0 || ::ioctl(FSocket, SIOCOUTQ, &queued) != 0)
        return FWritten;   // nothing known: nothing taken
    // Once the end is sent it holds a place in the queue until acknowledged.
    return std::clamp<qint64>(qint64(queued) - (FEndSent ? 1 : 0), 0, FWritten);
}

std::optional<qint64> TcpTransport::bytesTaken() const
{
    return FWritten - unacknowledged();
}

bool TcpTransport::awaitEnd(int graceMs, QString* error)
{
    // A printer that talks: closing with its bytes unread would reset the connection, and a
    // reset loses what the printer has been given and not yet read. Wait a little for its end.
    const QDeadlineTimer grace = within(graceMs);
    while (FDropped > 0 && !FPeerEnded && !grace.hasExpired()) {
        pollfd p{FSocket, POLLIN, 0};
        QString why;
        if (::poll(&p, 1, remainingMs(grace)) > 0 && !drain(&why))
            return failed(why, error);
    }
    if (const int e = socketError(FSocket))
        return failed(lost(e), error);
    FDelivered = true;
    return true;
}

bool TcpTransport::finish(int timeoutMs, QString* error)
{
    if (FDelivered)
        return true;
    if (!FFailure.isEmpty())
        return failed(FFailure, error);
    if (FSocket < 0)
        return failed(QStringLiteral("the connection was lost (not connected)"), error);
    if (!FEndSent) {
        if (::shutdown(FSocket, SHUT_WR) != 0)
            return failed(errno == ENOTCONN ? socketProblem() : lost(errno), error);
        FEndSent = true;
    }
    const qint64 left = unacknowledged();
    const qint64 boundMs = qint64(timeoutMs) + left * 1000 / kSlowestBytesPerSecond;
    const QDeadlineTimer bound = within(boundMs);
    QDeadlineTimer stall = within(timeoutMs);
    qint64 last = left;
    for (;;) {
        if (const int e = socketError(FSocket))
            return failed(lost(e), error);
        int queued = 0;
        if (::ioctl(FSocket, SIOCOUTQ, &queued) != 0)
            return failed(lost(errno), error);
        // Every byte and the end acknowledged.
        if (queued == 0)
            return awaitEnd(std::min(timeoutMs, kEndGraceMs), error);
        if (const qint64 now = unacknowledged(); now < last) {
            last = now;
            stall = within(timeoutMs);
        }
        if (stall.hasExpired() || bound.hasExpired()) {
            const qint64 waited = stall.hasExpired() ? timeoutMs : boundMs;
            *error = last > 0 ? QStringLiteral("the last %1 bytes were not taken within %2 s").arg(last).arg(seconds(waited))
                              : QStringLiteral("the end of the job was not acknowledged within %1 s").arg(seconds(waited));
            return false;
        }
        const int waitMs = std::min(kAckPollMs, remainingMs(stall));
        if (FPeerEnded) {
            // Nothing more to read; the socket now reports its end at once, so poll would spin.
            ::usleep(useconds_t(waitMs) * 1000);
            continue;
        }
        pollfd p{FSocket, POLLIN, 0};
        QString why;
        if (::poll(&p, 1, waitMs) > 0 && (p.revents & POLLIN) && !drain(&why))
            return failed(why, error);
    }
}

} // namespace printing::ptouch
