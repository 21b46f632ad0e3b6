#pragma once

#include "PtouchTransport.h"
#include "SimPrinter.h"

#include <QElapsedTimer>
#include <QThread>

// The simulated printer behind the program's connection interface, in the same thread: the
// run's flow and messages without any device. As USB it answers status; as a network
// printer it says nothing, takes writes into a bounded send buffer as a socket does, and
// tells how many bytes the printer took.
class SimTransport final : public printing::ptouch::Transport {
public:
    enum class Kind { Usb, Network };
    explicit SimTransport(SimPrinter& printer, QString name = QStringLiteral("the PT-P700 on USB"), Kind kind = Kind::Usb)
        : FPrinter(printer), FName(std::move(name)), FKind(kind) {}
    // Network: the bytes a write may leave unsent, as a socket's send buffer.
    qsizetype sendBuffer = 16 * 1024;
    // Network: finish says everything was taken whether or not it was.
    bool finishLies = false;

    QString name() const override { return FName; }
    bool readsStatus() const override { return FKind == Kind::Usb; }
    bool write(const QByteArray& data, int stallMs, QString* error) override
    {
        if (FKind == Kind::Network)
            return writeNetwork(data, stallMs, error);
        if (FPrinter.unplugged()) {
            *error = QStringLiteral("it was unplugged");
            return false;
        }
        const qsizetype taken = FPrinter.feed(data);
        if (taken < 0) {
            *error = QStringLiteral("it was unplugged");
            return false;
        }
        if (taken < data.size()) {
            QThread::msleep(std::min(stallMs, 50));
            *error = QStringLiteral("it took no data for %1 s").arg(stallMs / 1000.0);
            return false;
        }
        return true;
    }
    QByteArray read(int maxBytes, int timeoutMs, QString* error) override
    {
        QElapsedTimer t;
        t.start();
        for (;;) {
            FPending += FPrinter.takeOutgoing();
            if (!FPending.isEmpty()) {
                const QByteArray out = FPending.left(maxBytes);
                FPending.remove(0, out.size());
                return out;
            }
            if (FPrinter.unplugged()) {
                *error = QStringLiteral("it was unplugged");
                return {};
            }
            if (t.elapsed() >= timeoutMs)
                return {};
            QThread::msleep(2);
        }
    }
    bool finish(int stallMs, QString* error) override
    {
        if (FKind == Kind::Usb || finishLies)
            return true;
        if (!flush() || !FUnsent.isEmpty()) {
            *error = FPrinter.unplugged() ? QStringLiteral("the connection was lost")
                                          : QStringLiteral("it took no data for %1 s").arg(stallMs / 1000.0);
            return false;
        }
        return true;
    }
    std::optional<qint64> bytesTaken() const override
    {
        if (FKind == Kind::Usb)
            return std::nullopt;
        return FTaken;
    }

private:
    // What the printer takes of the unsent bytes; false when it is gone.
    bool flush()
    {
        FPrinter.takeOutgoing();   // talk-back is dropped
        if (FPrinter.unplugged())
            return false;
        const qsizetype n = FPrinter.feed(FUnsent);
        if (n < 0)
            return false;
        FTaken += n;
        FUnsent.remove(0, n);
        FPrinter.takeOutgoing();
        return !FPrinter.unplugged() || FUnsent.isEmpty();
    }
    bool writeNetwork(const QByteArray& data, int stallMs, QString* error)
    {
        FUnsent += data;
        if (!flush()) {
            *error = QStringLiteral("the connection was lost");
            return false;
        }
        if (FUnsent.size() > sendBuffer) {
            QThread::msleep(std::min(stallMs, 50));
            *error = QStringLiteral("it took no data for %1 s").arg(stallMs / 1000.0);
            return false;
        }
        return true;
    }
    SimPrinter& FPrinter;
    QString FName;
    Kind FKind = Kind::Usb;
    QByteArray FPending;
    QByteArray FUnsent;
    qint64 FTaken = 0;
};
