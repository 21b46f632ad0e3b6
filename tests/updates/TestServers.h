#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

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

// Debian's nginx on 127.0.0.1 with certificates from CAs made here with openssl, run in the
// foreground as one process from its own prefix; stopped (or killed with the test) at the
// end, so nothing is left running.
class NginxServer {
public:
    ~NginxServer();
    // upstreamPort: where /blocks/ is proxied to.
    bool start(quint16 upstreamPort, QString* error);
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
