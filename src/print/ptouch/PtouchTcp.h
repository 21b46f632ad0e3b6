#pragma once

#include "PtouchTransport.h"

#include <memory>

class QTcpSocket;

namespace printing::ptouch {

inline constexpr quint16 kRawPort = 9100;

// Raw printing on a TCP port. The printers say nothing on it, so it never waits for status.
class TcpTransport final : public Transport {
public:
    TcpTransport(QString host, quint16 port, QString printerName);
    ~TcpTransport() override;
    bool open(int timeoutMs, QString* error);
    QString name() const override;
    bool readsStatus() const override { return false; }
    bool write(const QByteArray& data, int stallMs, QString* error) override;
    QByteArray read(int maxBytes, int timeoutMs, QString* error) override;
    bool finish(int timeoutMs, QString* error) override;

private:
    QString linkError() const;
    QString FHost;
    quint16 FPort = kRawPort;
    QString FPrinterName;
    std::unique_ptr<QTcpSocket> FSocket;
};

} // namespace printing::ptouch
