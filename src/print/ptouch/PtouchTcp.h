#pragma once

#include "PtouchTransport.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QList>

namespace printing::ptouch {

inline constexpr quint16 kRawPort = 9100;

// The addresses of `host` (a numeric address or a name), found before `deadline`; nullopt
// with `error` set (a phrase: "no name server answered within 2 s") when they were not. A
// name server that never answers holds the caller no longer than the deadline; lookups of a
// name still under way are shared, so callers that keep asking do not pile up threads.
std::optional<QList<QHostAddress>> lookupHost(const QString& host, QDeadlineTimer deadline, QString* error);

// How long the last connection to `host` took to be made in this program, if one was: a
// measure of how far away the printer is, for waits on its other services.
std::optional<int> lastConnectMs(const QString& host);

// Raw printing on a TCP port. The printers say nothing on it, so it never waits for status.
// A plain non-blocking socket: what the system still holds (unsent or unacknowledged) is
// asked of the system itself, and nothing the printer sends back is kept.
class TcpTransport final : public Transport {
public:
    TcpTransport(QString host, quint16 port, QString printerName);
    ~TcpTransport() override;
    TcpTransport(const TcpTransport&) = delete;
    TcpTransport& operator=(const TcpTransport&) = delete;
    // Looks the host up and connects, both within `timeoutMs`.
    bool open(int timeoutMs, QString* error);
    QString name() const override;
    bool readsStatus() const override { return false; }
    bool write(const QByteArray& data, int stallMs, QString* error) override;
    QByteArray read(int maxBytes, int timeoutMs, QString* error) override;
    // Ends sending and waits until the printer acknowledged every byte (and the end), as long
    // as it keeps taking some within `timeoutMs` and within a bound that grows with what is
    // left; true only then, with no error on the socket. A printer that talked back is given
    // a moment more to close its side, since closing on its unread bytes would reset the link.
    bool finish(int timeoutMs, QString* error) override;
    // Bytes written less those the system still holds unacknowledged.
    std::optional<qint64> bytesTaken() const override;
    qint64 bytesWritten() const { return FWritten; }
    // What the printer sent back and was read and dropped.
    qint64 bytesDropped() const { return FDropped; }

private:
    QString lost(int error) const;
    bool failed(const QString& why, QString* error);
    QString socketProblem() const;
    // Reads and drops what the printer sent (a bounded amount); false when the link failed.
    bool drain(QString* error);
    bool awaitEnd(int graceMs, QString* error);
    qint64 unacknowledged() const;
    QString FHost;
    quint16 FPort = kRawPort;
    QString FPrinterName;
    int FSocket = -1;
    qint64 FWritten = 0;
    qint64 FDropped = 0;
    bool FEndSent = false;      // shut down for writing; the end takes one place in the queue
    bool FPeerEnded = false;    // the printer closed its side
    bool FDelivered = false;
    QString FFailure;           // the link's failure, once known
};

} // namespace printing::ptouch
