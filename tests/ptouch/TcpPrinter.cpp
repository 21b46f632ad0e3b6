/*
 * Serves the simulated printer on a loopback TCP socket: start opens the listener and a thread
 * that accepts one client at a time, passes what it reads to FPrinter and drops the printer's
 * replies. The byte and page counts run on across connections, so a fault threshold once passed
 * also applies to later clients. A wait for the socket lasts at most 20 ms, after which FStop is
 * looked at again.
 */
#include "TcpPrinter.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>

TcpPrinter::TcpPrinter(SimPrinter& printer, int receiveBuffer) : FPrinter(printer), FReceiveBuffer(receiveBuffer) {}

TcpPrinter::~TcpPrinter()
{
    stop();
}

// The thread uses FListen until it ends, so the join comes before the close. A second call, such
// as the destructor's, finds nothing joinable and FListen at -1.
void TcpPrinter::stop()
{
    FStop = true;
    if (FThread.joinable())
        FThread.join();
    if (FListen >= 0)
        ::close(FListen);
    FListen = -1;
}

bool TcpPrinter::start(QString* error)
{
    FListen = ::socket(AF_INET, SOCK_STREAM, 0);
    // Set before listen because accepted sockets inherit the size from the listener.
    if (FReceiveBuffer > 0)
        ::setsockopt(FListen, SOL_SOCKET, SO_RCVBUF, &FReceiveBuffer, sizeof FReceiveBuffer);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (::bind(FListen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(FListen, 4) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    socklen_t len = sizeof addr;
    ::getsockname(FListen, reinterpret_cast<sockaddr*>(&addr), &len);
    FPort = ntohs(addr.sin_port);
    FThread = std::thread([this] { serve(); });
    return true;
}

namespace {
void resetAndClose(int fd)
{
    // Unread data or not, the other side sees a reset.
    linger off{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &off, sizeof off);
    ::close(fd);
}
} // namespace

void TcpPrinter::serve()
{
    int client = -1;
    bool ended = false;   // the job's end arrived; with neverCloses the connection stays
    char buffer[64 * 1024];
    char chatter[16 * 1024];
    std::memset(chatter, 0x55, sizeof chatter);
    auto hangUp = [&](bool reset) {
        if (reset)
            resetAndClose(client);
        else
            ::close(client);
        client = -1;
        ended = false;
    };
    while (!FStop) {
        if (client < 0) {
            pollfd p{FListen, POLLIN, 0};
            if (::poll(&p, 1, 20) > 0) {
                client = ::accept(FListen, nullptr, nullptr);
                if (client >= 0)
                    ++FConnections;
            }
            continue;
        }
        const bool reads = !ended && !FPrinter.stalled() && (faults.stopReadingAfter < 0 || FRead < faults.stopReadingAfter);
        const short events = short((reads ? POLLIN : 0) | (faults.talksBack ? POLLOUT : 0));
        // poll reports a hang-up even when asked for no events, so polling here could return at
        // once and spin.
        if (events == 0) {
            ::usleep(20000);   // holds the connection and reads nothing more
            continue;
        }
        pollfd p{client, events, 0};
        if (::poll(&p, 1, 20) <= 0)
            continue;
        if (p.revents & POLLOUT) {
            const ssize_t n = ::send(client, chatter, sizeof chatter, MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n > 0) {
                FSent += n;
            } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
                hangUp(false);
                continue;
            }
        }
        if (!(p.revents & POLLIN)) {
            if (p.revents & (POLLERR | POLLHUP))
                hangUp(false);
            continue;
        }
        qint64 want = sizeof buffer;
        // FRead is below the limit here, or POLLIN would not have been asked for, so want stays
        // above zero.
        if (faults.stopReadingAfter >= 0)
            want = std::min(want, faults.stopReadingAfter - FRead);
        // At least one byte is asked for: a recv of zero bytes returns 0, which below means the
        // client ended. With resetAfter 1000 and 900 read, at most 100 are taken; once past 1000,
        // one byte is enough to reset a new connection.
        if (faults.resetAfter >= 0)
            want = std::min(want, std::max<qint64>(1, faults.resetAfter - FRead));
        if (faults.slowChunk > 0)
            want = std::min<qint64>(want, faults.slowChunk);
        const ssize_t n = ::recv(client, buffer, size_t(want), 0);
        if (n == 0 && faults.neverCloses) {
            ended = true;
            continue;
        }
        if (n <= 0) {
            hangUp(false);
            continue;
        }
        FRead += n;
        FPrinter.feed(QByteArray(buffer, int(n)));
        FPrinter.takeOutgoing();   // port 9100 says nothing
        // The drain above has to come first: it is what turns a pending unplug into a real one.
        if (FPrinter.unplugged() || (faults.resetAfter >= 0 && FRead >= faults.resetAfter)) {
            // Gone from the network.
            hangUp(true);
            continue;
        }
        if (faults.closeAfterPage >= 0 && FPrinter.printed() >= faults.closeAfterPage) {
            hangUp(false);
            continue;
        }
        if (faults.slowEveryMs > 0)
            ::usleep(useconds_t(faults.slowEveryMs) * 1000);
    }
    if (client >= 0)
        ::close(client);
}
