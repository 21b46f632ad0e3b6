#pragma once

#include "PtouchTransport.h"
#include "SimPrinter.h"

#include <QElapsedTimer>
#include <QThread>

// The simulated printer behind the program's connection interface, in the same thread: the
// run's flow and messages without any device.
class SimTransport final : public printing::ptouch::Transport {
public:
    explicit SimTransport(SimPrinter& printer, QString name = QStringLiteral("the PT-P700 on USB"))
        : FPrinter(printer), FName(std::move(name)) {}
    QString name() const override { return FName; }
    bool readsStatus() const override { return true; }
    bool write(const QByteArray& data, int stallMs, QString* error) override
    {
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
    bool finish(int, QString*) override { return true; }

private:
    SimPrinter& FPrinter;
    QString FName;
    QByteArray FPending;
};
