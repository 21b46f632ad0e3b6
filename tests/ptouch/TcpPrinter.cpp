#include "TcpPrinter.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

TcpPrinter::TcpPrinter(SimPrinter& printer, int receiveBuffer) : FPrinter(printer), FReceiveBuffer(receiveBuffer) {}

TcpPrinter::~TcpPrinter()
{
    FStop = true;
    if (FThread.joinable())
        FThread.join();
    if (FListen >= 0)
        ::close(FListen);
}

bool TcpPrinter::start(QString* error)
{
    FListen = ::socket(AF_INET, SOCK_STREAM, 0);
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

void TcpPrinter::serve()
{
    int client = -1;
    char buffer[64 * 1024];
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
        if (FPrinter.stalled()) {
            ::usleep(20000);   // holds the connection and reads nothing more
            continue;
        }
        pollfd p{client, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0)
            continue;
        const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
        if (n <= 0) {
            ::close(client);
            client = -1;
            continue;
        }
        FPrinter.feed(QByteArray(buffer, int(n)));
        FPrinter.takeOutgoing();   // port 9100 says nothing
        if (FPrinter.unplugged()) {
            // Gone from the network: unread data makes the system reset the connection.
            linger off{1, 0};
            ::setsockopt(client, SOL_SOCKET, SO_LINGER, &off, sizeof off);
            ::close(client);
            client = -1;
        }
    }
    if (client >= 0)
        ::close(client);
}
