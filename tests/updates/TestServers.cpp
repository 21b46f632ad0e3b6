/*
 * Local servers for download tests. BlockServer sends a reply block by block as the test asks,
 * StreamServer sends a slow or a very long body from its own thread, and NginxServer puts TLS in
 * front of both and adds static files, redirects and certificates of differing trust. The two
 * plain servers are told what to serve before the request comes; their ports go into the nginx
 * configuration, so they must be listening on them before NginxServer starts.
 */
#include "TestServers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

#include <csignal>
#include <sys/prctl.h>

quint16 freePort()
{
    // Port 0 lets the system choose. The probe closes on return, which releases the port for the
    // caller to bind.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

BlockServer::BlockServer()
{
    FServer.listen(QHostAddress::LocalHost, 0);
    connect(&FServer, &QTcpServer::newConnection, this, &BlockServer::onConnection);
}

void BlockServer::serveBlocks(const QByteArray& head, const QList<QByteArray>& blocks)
{
    // Nothing is sent here: the reply is kept until a request is complete. FNext returns to 0, so
    // a new plan begins with its first block.
    FHead = head;
    FBlocks = blocks;
    FNext = 0;
    FSilent = false;
}

void BlockServer::serveNothing()
{
    serveBlocks({}, {});
    // Set after serveBlocks, which clears the flag.
    FSilent = true;
}

void BlockServer::onConnection()
{
    while (QTcpSocket* socket = FServer.nextPendingConnection()) {
        if (FClient)
            FClient->deleteLater();
        // The newest connection takes over, and its request text starts empty.
        FClient = socket;
        FRequest.clear();
        connect(socket, &QTcpSocket::readyRead, this, &BlockServer::onReadyRead);
    }
}

void BlockServer::onReadyRead()
{
    FRequest += FClient->readAll();
    // A request may arrive in pieces; the blank line marks the end of its headers. A request body
    // is not waited for.
    if (!FRequest.contains("\r\n\r\n"))
        return;
    FRequest.clear();
    if (!FSilent) {
        FClient->write(FHead);
        // The first block follows the head at once and the others wait for further calls. With
        // three blocks, the request sends the first, and two calls of sendNext send the second and
        // third.
        sendNext();
    }
    // Emitted in silent mode too, so a test can tell that the request arrived although no reply
    // goes out.
    emit requestReceived();
}

void BlockServer::sendNext()
{
    // With an empty block list this returns before the disconnect below, so the connection stays
    // open after the head.
    if (!FClient || FNext >= FBlocks.size())
        return;
    FClient->write(FBlocks[FNext++]);
    FClient->flush();
    // disconnectFromHost closes only after pending bytes are written, so the last block is not cut
    // short.
    if (FNext == FBlocks.size())
        FClient->disconnectFromHost();
}

namespace {

// Serves one connection at a time after StreamServer's plan; lives in the server's thread.
class StreamWorker : public QObject {
public:
    explicit StreamWorker(StreamServer* owner) : FOwner(owner) {}

    quint16 listen()
    {
        // Made here and not in the constructor, because listen runs in the server's thread and the
        // TCP server and timer must belong to the thread whose event loop serves them.
        FServer = new QTcpServer(this);
        FServer->listen(QHostAddress::LocalHost, 0);
        connect(FServer, &QTcpServer::newConnection, this, &StreamWorker::onConnection);
        FTimer = new QTimer(this);
        connect(FTimer, &QTimer::timeout, this, &StreamWorker::trickle);
        return FServer->serverPort();
    }

private:
    static constexpr qint64 kChunk = 64 * 1024;

    void onConnection()
    {
        while (QTcpSocket* socket = FServer->nextPendingConnection()) {
            if (FSocket) {
                // The timer is shared by successive connections, so it must stop before the new
                // socket replaces the old, or it would go on with the old plan on the new socket.
                FTimer->stop();
                FSocket->abort();
                FSocket->deleteLater();
            }
            FSocket = socket;
            FRequest.clear();
            FStarted = false;
            connect(socket, &QTcpSocket::readyRead, this, &StreamWorker::onReadyRead);
            connect(socket, &QTcpSocket::bytesWritten, this, &StreamWorker::onBytesWritten);
            connect(socket, &QTcpSocket::disconnected, FTimer, &QTimer::stop);
        }
    }

    void onReadyRead()
    {
        FRequest += FSocket->readAll();
        // A connection gets one reply; whatever the client sends after its first complete request
        // starts nothing.
        if (FStarted || !FRequest.contains("\r\n\r\n"))
            return;
        FStarted = true;
        // Works on a copy, so a plan set during a transfer takes effect with the next connection's
        // request.
        FPlan = FOwner->plan();
        FOwner->FSent.store(0);
        FQueued = 0;
        // Set before the head is written, so that onBytesWritten can keep the head out of the
        // count of sent bytes.
        FHeadLeft = FPlan.head.size();
        FSocket->write(FPlan.head);
        // An empty body selects the generated stream, paced by the client's reading; otherwise the
        // timer paces the body.
        if (FPlan.body.isEmpty())
            fill();
        else
            FTimer->start(FPlan.intervalMs);
    }

    void onBytesWritten(qint64 bytes)
    {
        // Head bytes leave first and are taken off first. With a head of 100 bytes, a report of
        // 65636 written bytes counts 100 for the head and adds 65536 to FSent.
        const qint64 head = std::min(bytes, FHeadLeft);
        FHeadLeft -= head;
        FOwner->FSent.fetch_add(bytes - head);
        if (FPlan.body.isEmpty())
            fill();
    }

    // Keeps a little queued, so that what was sent is what the client has taken.
    void fill()
    {
        if (!FSocket || FSocket->state() != QAbstractSocket::ConnectedState)
            return;
        // Stops once 128 KiB wait in the socket, and onBytesWritten calls again as they drain. The
        // last chunk is cut to the limit: for 100000 bytes the chunks are 65536 and 34464.
        while (FSocket->bytesToWrite() < 2 * kChunk && FQueued < FPlan.limit) {
            const qint64 n = std::min(kChunk, FPlan.limit - FQueued);
            FSocket->write(QByteArray(n, 'x'));
            FQueued += n;
        }
        // Closes only when the queue has drained, so the last bytesWritten signal has been counted
        // by then.
        if (FQueued >= FPlan.limit && FSocket->bytesToWrite() == 0)
            FSocket->disconnectFromHost();
    }

    void trickle()
    {
        // The tick after the last part closes the connection. A body of 250 bytes at 100 per tick
        // goes out as 100, 100 and 50, and the fourth tick disconnects.
        if (!FSocket || FSocket->state() != QAbstractSocket::ConnectedState || FQueued >= FPlan.body.size()) {
            FTimer->stop();
            if (FSocket && FQueued >= FPlan.body.size())
                FSocket->disconnectFromHost();
            return;
        }
        const QByteArray part = FPlan.body.mid(FQueued, FPlan.bytesPerTick);
        FSocket->write(part);
        FQueued += part.size();
    }

    StreamServer* FOwner = nullptr;
    QTcpServer* FServer = nullptr;
    QTimer* FTimer = nullptr;
    QTcpSocket* FSocket = nullptr;
    QByteArray FRequest;
    bool FStarted = false;
    StreamServer::Plan FPlan;
    // Body bytes handed to the socket, whether or not they have left it; the head is not included.
    qint64 FQueued = 0;
    qint64 FHeadLeft = 0;
};

} // namespace

StreamServer::StreamServer()
{
    // The thread must be running before the blocking call below, which waits for its event loop to
    // run listen. FPort is therefore set when the constructor returns.
    FThread.start();
    auto* worker = new StreamWorker(this);
    worker->moveToThread(&FThread);
    FWorker = worker;
    QMetaObject::invokeMethod(worker, [this, worker] { FPort = worker->listen(); }, Qt::BlockingQueuedConnection);
}

StreamServer::~StreamServer()
{
    // The worker's sockets and timer belong to FThread, so it is deleted there. The call blocks
    // until that is done, and only then may quit end the event loop.
    QMetaObject::invokeMethod(FWorker, [w = FWorker] { delete w; }, Qt::BlockingQueuedConnection);
    FThread.quit();
    FThread.wait();
}

void StreamServer::serveTrickle(const QByteArray& head, const QByteArray& body, int bytesPerTick, int intervalMs)
{
    // The worker reads the plan from its own thread, through plan(), under the same mutex.
    QMutexLocker lock(&FMutex);
    FPlan = Plan{head, body, 0, bytesPerTick, intervalMs};
}

void StreamServer::serveEndless(const QByteArray& head, qint64 limit)
{
    QMutexLocker lock(&FMutex);
    // The empty body is what makes the worker generate bytes up to the limit; bytes per tick and
    // interval are not used then.
    FPlan = Plan{head, {}, limit, 0, 0};
}

StreamServer::Plan StreamServer::plan() const
{
    QMutexLocker lock(&FMutex);
    return FPlan;
}

NginxServer::~NginxServer()
{
    stop();
}

QString NginxServer::base(quint16 port, const QString& prefix) const
{
    return QStringLiteral("https://127.0.0.1:%1/%2").arg(port).arg(prefix);
}

void NginxServer::putFile(const QString& path, const QByteArray& content) const
{
    const QString full = FDir.filePath(QStringLiteral("www/") + path);
    // Creates the folders in between, so a path such as a/b.bin works at once.
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile file(full);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(content);
}

void NginxServer::removeFile(const QString& path) const
{
    QFile::remove(FDir.filePath(QStringLiteral("www/") + path));
}

// Runs in the temporary folder, so callers pass bare file names. A timeout of 30 seconds, a crash
// or a non-zero exit code counts as failure and puts the command and its error output in error.
bool NginxServer::openssl(const QStringList& args, QString* error) const
{
    QProcess p;
    p.setWorkingDirectory(FDir.path());
    p.start(QStringLiteral("openssl"), args);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = QStringLiteral("openssl %1: %2%3").arg(args.join(QLatin1Char(' ')), p.errorString(),
                                                       QString::fromLocal8Bit(p.readAllStandardError()));
        return false;
    }
    return true;
}

bool NginxServer::makeCertificates(QString* error) const
{
    // -nodes leaves the keys unencrypted, so nginx can load them without asking for a passphrase.
    const QStringList ec{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                         QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    auto ca = [&](const QString& name, const QString& cn) {
        return openssl(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec
                           + QStringList{QStringLiteral("-keyout"), name + QStringLiteral(".key"),
                                         QStringLiteral("-out"), name + QStringLiteral(".crt"),
                                         QStringLiteral("-days"), QStringLiteral("2"),
                                         QStringLiteral("-subj"), QStringLiteral("/CN=") + cn,
                                         QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"),
                                         QStringLiteral("-addext"), QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")},
                       error);
    };
    auto leaf = [&](const QString& name, const QString& caName, const QString& san) {
        QFile ext(FDir.filePath(name + QStringLiteral(".ext")));
        ext.open(QIODevice::WriteOnly);
        // The extensions go in a file for the signing step, since x509 -req does not take them
        // over from the request by default. The host check relies on subjectAltName, not on the
        // common name, which is the same for all three.
        ext.write("basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\nsubjectAltName=" + san.toLatin1() + "\n");
        ext.close();
        return openssl(QStringList{QStringLiteral("req")} + ec
                           + QStringList{QStringLiteral("-keyout"), name + QStringLiteral(".key"),
                                         QStringLiteral("-out"), name + QStringLiteral(".csr"),
                                         QStringLiteral("-subj"), QStringLiteral("/CN=tagwright-test")},
                       error)
               && openssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), name + QStringLiteral(".csr"),
                           QStringLiteral("-CA"), caName + QStringLiteral(".crt"), QStringLiteral("-CAkey"),
                           caName + QStringLiteral(".key"), QStringLiteral("-CAcreateserial"), QStringLiteral("-days"),
                           QStringLiteral("2"), QStringLiteral("-out"), name + QStringLiteral(".crt"),
                           QStringLiteral("-extfile"), name + QStringLiteral(".ext")},
                          error);
    };
    return ca(QStringLiteral("ca"), QStringLiteral("Tagwright Test CA"))
           && ca(QStringLiteral("otherca"), QStringLiteral("Untrusted Test CA"))
           && leaf(QStringLiteral("server"), QStringLiteral("ca"), QStringLiteral("IP:127.0.0.1,DNS:localhost"))
           && leaf(QStringLiteral("stranger"), QStringLiteral("otherca"), QStringLiteral("IP:127.0.0.1,DNS:localhost"))
           && leaf(QStringLiteral("otherhost"), QStringLiteral("ca"), QStringLiteral("DNS:updates.other.example"));
}

// Prepares the folder, certificates, ports and configuration, then launches nginx and waits until
// it accepts connections. On failure it returns false with the reason in error where a step
// supplies one.
bool NginxServer::start(quint16 blocksPort, quint16 streamPort, QString* error)
{
    QString nginx = QStandardPaths::findExecutable(QStringLiteral("nginx"));
    // /usr/sbin is often not on an ordinary user's PATH.
    if (nginx.isEmpty())
        nginx = QStandardPaths::findExecutable(QStringLiteral("nginx"), {QStringLiteral("/usr/sbin")});
    if (nginx.isEmpty()) {
        *error = QStringLiteral("nginx is not installed (Debian: nginx-light)");
        return false;
    }
    if (!FDir.isValid() || !makeCertificates(error))
        return false;
    const QString d = FDir.path();
    // nginx creates the last folder of each temp path itself but not its parent, so tmp must exist
    // before it starts.
    QDir().mkpath(d + QStringLiteral("/tmp"));
    QDir().mkpath(d + QStringLiteral("/www"));
    Port = freePort();
    OtherPort = freePort();
    OtherCaPort = freePort();
    OtherHostPort = freePort();

    // The three strings go in with a single arg call, so a percent sign followed by a digit inside
    // extra is not taken for a placeholder.
    auto server = [&](quint16 port, const char* cert, const QString& extra) {
        return QStringLiteral(
                   "  server {\n"
                   "    listen 127.0.0.1:%1 ssl;\n"
                   "    ssl_certificate %2/%3.crt;\n"
                   "    ssl_certificate_key %2/%3.key;\n"
                   "    root %2/www;\n"
                   "%4"
                   "  }\n")
            .arg(port).arg(d, QString::fromLatin1(cert), extra);
    };
    // Locations for the main server only. /redir/a/b.bin leads to a/b.bin on OtherPort, /loop/
    // leads back to itself, /tohttp/ leaves https, and /slow/ sends 100 bytes a second. The two
    // proxied paths turn buffering off, so a block reaches the client when the back end sends it,
    // and wait up to 300 seconds for a back end that stays quiet.
    const QString main = QStringLiteral(
                             "    location /moved/ { return 301 https://127.0.0.1:%1/; }\n"
                             "    location ~ ^/redir/(.*)$ { return 302 https://127.0.0.1:%2/$1; }\n"
                             "    location ~ ^/loop/(.*)$ { return 302 https://127.0.0.1:%1/loop/$1; }\n"
                             "    location ~ ^/tohttp/(.*)$ { return 302 http://127.0.0.1:%1/$1; }\n"
                             "    location /slow/ { alias %3/www/; limit_rate 100; }\n"
                             "    location /blocks/ {\n"
                             "      proxy_pass http://127.0.0.1:%4;\n"
                             "      proxy_buffering off;\n"
                             "      proxy_buffer_size 64k;\n"
                             "      proxy_buffers 4 64k;\n"
                             "      proxy_busy_buffers_size 64k;\n"
                             "      proxy_read_timeout 300s;\n"
                             "    }\n"
                             "    location /stream/ {\n"
                             "      proxy_pass http://127.0.0.1:%5;\n"
                             "      proxy_buffering off;\n"
                             "      proxy_buffer_size 64k;\n"
                             "      proxy_buffers 4 64k;\n"
                             "      proxy_busy_buffers_size 64k;\n"
                             "      proxy_read_timeout 300s;\n"
                             "    }\n")
                             .arg(Port).arg(OtherPort).arg(d).arg(blocksPort).arg(streamPort);
    // With no daemon and no master process, nginx is the very process that QProcess started, so
    // terminate and kill reach it directly. Its logs, pid file and temp folders lie in the
    // temporary folder, so it needs no write access to the system's own.
    const QString conf = QStringLiteral(
                             "daemon off;\n"
                             "master_process off;\n"
                             "worker_processes 1;\n"
                             "pid %1/nginx.pid;\n"
                             "error_log %1/error.log info;\n"
                             "events { worker_connections 64; }\n"
                             "http {\n"
                             "  access_log %1/access.log;\n"
                             "  client_body_temp_path %1/tmp/body;\n"
                             "  proxy_temp_path %1/tmp/proxy;\n"
                             "  fastcgi_temp_path %1/tmp/fastcgi;\n"
                             "  uwsgi_temp_path %1/tmp/uwsgi;\n"
                             "  scgi_temp_path %1/tmp/scgi;\n"
                             "  default_type application/octet-stream;\n")
                             .arg(d)
                         + server(Port, "server", main) + server(OtherPort, "server", {})
                         + server(OtherCaPort, "stranger", {}) + server(OtherHostPort, "otherhost", {})
                         + QStringLiteral("}\n");
    QFile confFile(d + QStringLiteral("/nginx.conf"));
    confFile.open(QIODevice::WriteOnly);
    confFile.write(conf.toUtf8());
    confFile.close();

    FNginx = std::make_unique<QProcess>();
    FNginx->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Dies with the test, even when the test crashes.
    FNginx->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    // -e names the log for errors met before the configuration is read, so those too end up in the
    // file that the failure message quotes.
    FNginx->start(nginx, {QStringLiteral("-p"), d, QStringLiteral("-c"), d + QStringLiteral("/nginx.conf"),
                          QStringLiteral("-e"), d + QStringLiteral("/error.log")});
    if (!FNginx->waitForStarted(10000)) {
        *error = FNginx->errorString();
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    // A started process is not yet listening, so each port is tried until it accepts. The 10
    // seconds are shared by the four ports.
    for (quint16 port : {Port, OtherPort, OtherCaPort, OtherHostPort}) {
        for (;;) {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, port);
            if (probe.waitForConnected(200))
                break;
            // The short wait is also the pause between attempts, and it ends the loop early when
            // nginx has exited, for example over a configuration error.
            if (FNginx->waitForFinished(20) || clock.elapsed() > 10000) {
                QFile log(d + QStringLiteral("/error.log"));
                log.open(QIODevice::ReadOnly);
                *error = QStringLiteral("nginx did not start: ") + QString::fromLocal8Bit(log.readAll());
                return false;
            }
        }
    }
    return true;
}

// May be called again after it has run, as the destructor does after an explicit stop. nginx gets
// 5 seconds to end by itself before it is killed.
void NginxServer::stop()
{
    if (!FNginx)
        return;
    if (FNginx->state() != QProcess::NotRunning) {
        FNginx->terminate();
        if (!FNginx->waitForFinished(5000)) {
            FNginx->kill();
            FNginx->waitForFinished(5000);
        }
    }
    // The empty pointer makes a second call return at once.
    FNginx.reset();
}
