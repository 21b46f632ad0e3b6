#include "PtouchTcp.h"

#include <QDeadlineTimer>
#include <QTcpSocket>

namespace printing::ptouch {
namespace {
// Kept small so that a printer that stops taking data is noticed while the job is still
// being sent, not after megabytes have vanished into the operating system's buffers.
constexpr int kSendBuffer = 64 * 1024;
} // namespace

TcpTransport::TcpTransport(QString host, quint16 port, QString printerName)
    : FHost(std::move(host)), FPort(port), FPrinterName(std::move(printerName))
{
}

TcpTransport::~TcpTransport()
{
    if (FSocket)
        FSocket->abort();
}

QString TcpTransport::name() const
{
    const QString where = FPort == kRawPort ? FHost : QStringLiteral("%1:%2").arg(FHost).arg(FPort);
    return FPrinterName.isEmpty() ? QStringLiteral("the printer at %1").arg(where)
                                  : QStringLiteral("the %1 at %2").arg(FPrinterName, where);
}

QString TcpTransport::linkError() const
{
    return FSocket ? FSocket->errorString() : QStringLiteral("not connected");
}

bool TcpTransport::open(int timeoutMs, QString* error)
{
    FSocket = std::make_unique<QTcpSocket>();
    FSocket->connectToHost(FHost, FPort);
    if (!FSocket->waitForConnected(timeoutMs)) {
        QString who = name();
        who[0] = who[0].toUpper();
        *error = FSocket->state() == QAbstractSocket::UnconnectedState && FSocket->error() != QAbstractSocket::SocketTimeoutError
                     ? QStringLiteral("%1 could not be reached (%2).").arg(who, linkError())
                     : QStringLiteral("%1 did not answer within %2 s.").arg(who).arg(timeoutMs / 1000.0);
        FSocket->abort();
        return false;
    }
    FSocket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, kSendBuffer);
    FSocket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    return true;
}

bool TcpTransport::write(const QByteArray& data, int stallMs, QString* error)
{
    if (!FSocket || FSocket->state() != QAbstractSocket::ConnectedState) {
        *error = QStringLiteral("the connection was lost (%1)").arg(linkError());
        return false;
    }
    if (FSocket->write(data) != data.size()) {
        *error = QStringLiteral("the connection was lost (%1)").arg(linkError());
        return false;
    }
    // Qt keeps what the system has not taken yet; wait while it keeps leaving.
    while (FSocket->bytesToWrite() > kSendBuffer) {
        const qint64 before = FSocket->bytesToWrite();
        if (!FSocket->waitForBytesWritten(stallMs) || FSocket->state() != QAbstractSocket::ConnectedState) {
            if (FSocket->state() != QAbstractSocket::ConnectedState || FSocket->error() != QAbstractSocket::SocketTimeoutError)
                *error = QStringLiteral("the connection was lost (%1)").arg(linkError());
            else
                *error = QStringLiteral("it took no data for %1 s").arg(stallMs / 1000.0);
            return false;
        }
        if (FSocket->bytesToWrite() >= before && FSocket->state() != QAbstractSocket::ConnectedState) {
            *error = QStringLiteral("the connection was lost (%1)").arg(linkError());
            return false;
        }
    }
    return true;
}

QByteArray TcpTransport::read(int maxBytes, int timeoutMs, QString* error)
{
    if (!FSocket)
        return {};
    if (FSocket->bytesAvailable() == 0)
        FSocket->waitForReadyRead(timeoutMs);
    if (FSocket->state() != QAbstractSocket::ConnectedState && FSocket->bytesAvailable() == 0)
        *error = QStringLiteral("the connection was lost (%1)").arg(linkError());
    return FSocket->read(maxBytes);
}

bool TcpTransport::finish(int timeoutMs, QString* error)
{
    if (!FSocket)
        return false;
    QDeadlineTimer deadline(timeoutMs);
    while (FSocket->bytesToWrite() > 0) {
        if (FSocket->state() != QAbstractSocket::ConnectedState) {
            *error = QStringLiteral("the connection was lost (%1)").arg(linkError());
            return false;
        }
        if (!FSocket->waitForBytesWritten(int(deadline.remainingTime())) && deadline.hasExpired()) {
            *error = QStringLiteral("it took no data for %1 s").arg(timeoutMs / 1000.0);
            return false;
        }
    }
    FSocket->disconnectFromHost();
    if (FSocket->state() != QAbstractSocket::UnconnectedState)
        FSocket->waitForDisconnected(int(std::max<qint64>(0, deadline.remainingTime())));
    if (FSocket->state() != QAbstractSocket::UnconnectedState) {
        // The last bytes are with the system; the printer has not closed its side.
        FSocket->abort();
    }
    return true;
}

} // namespace printing::ptouch
