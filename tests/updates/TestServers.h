#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <memory>

class QTcpSocket;

// A plain-HTTP server on 127.0.0.1 that nginx proxies to: it answers every request with a
// head and a list of body blocks, the first at once and each further one on sendNext(), so
// a test decides when the client sees each block. Silent: it reads the request and never
// answers.
class BlockServer : public QObject {
    Q_OBJECT
public:
    BlockServer();
    quint16 port() const { return FServer.serverPort(); }

    void serveBlocks(const QByteArray& head, const QList<QByteArray>& blocks);
    void serveNothing();
    bool hasMore() const { return FNext < FBlocks.size(); }
    void sendNext();

signals:
    void requestReceived();

private:
    void onConnection();
    void onReadyRead();

    QTcpServer FServer;
    QTcpSocket* FClient = nullptr;
    QByteArray FRequest;
    QByteArray FHead;
    QList<QByteArray> FBlocks;
    qsizetype FNext = 0;
    bool FSilent = false;
};

// A plain-HTTP server on 127.0.0.1 that nginx proxies to, running in a thread of its own so
// that it keeps serving while the test's thread is blocked in a request. It answers every
// request with a head and then either trickles a body (some bytes per tick) or streams
// filler bytes as fast as the client takes them, up to a limit, then closes.
class StreamServer {
public:
    StreamServer();
    ~StreamServer();
    StreamServer(const StreamServer&) = delete;
    StreamServer& operator=(const StreamServer&) = delete;
    quint16 port() const { return FPort; }

    void serveTrickle(const QByteArray& head, const QByteArray& body, int bytesPerTick, int intervalMs);
    void serveEndless(const QByteArray& head, qint64 limit);
    // Body bytes handed to the system for the last request; the client's giving up ends it.
    qint64 bodyBytesSent() const { return FSent.load(); }

    struct Plan {
        QByteArray head;
        QByteArray body;     // trickle: the body; endless: empty
        qint64 limit = 0;    // endless: bytes at most
        int bytesPerTick = 1;
        int intervalMs = 0;
    };
    Plan plan() const;
    std::atomic<qint64> FSent{0};

private:
    mutable QMutex FMutex;
    Plan FPlan;
    QThread FThread;
    QObject* FWorker = nullptr;
    quint16 FPort = 0;
};

// Debian's nginx on 127.0.0.1 with certificates from CAs made here with openssl, run in the
// foreground as one process from its own prefix; stopped (or killed with the test) at the
// end, so nothing is left running.
class NginxServer {
public:
    ~NginxServer();
    // Where /blocks/ and /stream/ are proxied to.
    bool start(quint16 blocksPort, quint16 streamPort, QString* error);
    void stop();

    QString caFile() const { return FDir.filePath(QStringLiteral("ca.crt")); }
    QString base(quint16 port, const QString& prefix = QString()) const;
    // Writes a file below the served root, e.g. "WebUpdates/Ferrowick/setup.sh".
    void putFile(const QString& path, const QByteArray& content) const;
    void removeFile(const QString& path) const;

    quint16 Port = 0;          // the update server (trusted CA, right host)
    quint16 OtherPort = 0;     // the same files at another address
    quint16 OtherCaPort = 0;   // a certificate from a CA nobody trusts
    quint16 OtherHostPort = 0; // a trusted certificate for another host name

private:
    bool openssl(const QStringList& args, QString* error) const;
    bool makeCertificates(QString* error) const;

    QTemporaryDir FDir;
    std::unique_ptr<QProcess> FNginx;
};

// A port on 127.0.0.1 that was free a moment ago.
quint16 freePort();
