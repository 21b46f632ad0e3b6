/*
 * Answers SNMP status requests over UDP on the loopback address from a thread of its own, which
 * the constructor starts and the destructor ends. serve polls with a 20 ms limit so that it
 * notices FStop, checks the request's fixed layout, and wraps the next status in a reply from the
 * inside out. FLock guards the status list and its position, which load replaces while the thread
 * runs.
 */
#include "SnmpAgent.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// The length is a single byte, a form BER allows only up to 127. A 32-byte status with a four-byte
// request id makes 79 for the outermost length.
QByteArray withLength(char tag, const QByteArray& value)
{
    return tag + QByteArray(1, char(value.size())) + value;
}
} // namespace

SnmpAgent::SnmpAgent(QByteArray status, bool answersAtFirst, quint16 port)
    : SnmpAgent(std::vector<QByteArray>{std::move(status)}, answersAtFirst, port)
{
}

SnmpAgent::SnmpAgent(std::vector<QByteArray> statuses, bool answersAtFirst, quint16 port)
    : answers(answersAtFirst), FStatuses(std::move(statuses))
{
    FSocket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    socklen_t len = sizeof a;
    if (::bind(FSocket, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::getsockname(FSocket, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        FPort = ntohs(a.sin_port);
    FThread = std::thread([this] { serve(); });
}

void SnmpAgent::load(QByteArray status)
{
    const std::lock_guard<std::mutex> hold(FLock);
    FStatuses = {std::move(status)};
    FAnswered = 0;
}

SnmpAgent::~SnmpAgent()
{
    FStop = true;
    // The join comes before the close because serve still polls the socket.
    FThread.join();
    ::close(FSocket);
}

void SnmpAgent::serve()
{
    while (!FStop) {
        pollfd p{FSocket, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0)
            continue;
        char buffer[1500];
        sockaddr_in from{};
        socklen_t len = sizeof from;
        const ssize_t n = ::recvfrom(FSocket, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &len);
        // The request the program sends: 30 L 02 01 01 04 06 "public" A0 L 02 n id ...
        if (n < 17 || buffer[13] != char(0xA0) || buffer[15] != 0x02 || 17 + buffer[16] > n)
            continue;
        ++questions;
        QByteArray status;
        {
            const std::lock_guard<std::mutex> hold(FLock);
            if (!answers || FStatuses.empty())
                continue;
            // Three statuses give indexes 0, 1, 2, 2 and so on.
            status = FStatuses[std::min(FAnswered++, FStatuses.size() - 1)];
        }
        // Tag, length and value of the request id go back unchanged, so the asker can match the
        // reply.
        const QByteArray id(buffer + 15, 2 + buffer[16]);
        const QByteArray varbind = withLength(0x30, withLength(0x30, QByteArray::fromHex("060e2b06010401930303030901060100")
                                                                         + withLength(0x04, status)));
        const QByteArray pdu = withLength(char(0xA2), id + QByteArray::fromHex("020100020100") + varbind);
        const QByteArray message = withLength(0x30, QByteArray::fromHex("0201010406") + "public" + pdu);
        ::usleep(useconds_t(delayMs) * 1000);
        ::sendto(FSocket, message.constData(), size_t(message.size()), 0, reinterpret_cast<sockaddr*>(&from), len);
    }
}
