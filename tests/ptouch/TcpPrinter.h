#pragma once

#include "SimPrinter.h"

#include <QString>

#include <atomic>
#include <thread>

// A simulated printer on a raw TCP port of 127.0.0.1 (a free one): takes jobs as a network
// P-touch does on port 9100, says nothing back, and stalls or hangs up on the printer's cue.
class TcpPrinter {
public:
    // `receiveBuffer` 0: the system's own (fast); a small one makes a stalled printer felt soon.
    explicit TcpPrinter(SimPrinter& printer, int receiveBuffer = 4096);
    ~TcpPrinter();
    bool start(QString* error);
    quint16 port() const { return FPort; }
    int connections() const { return FConnections; }

private:
    void serve();
    SimPrinter& FPrinter;
    int FReceiveBuffer = 4096;
    int FListen = -1;
    quint16 FPort = 0;
    std::atomic<bool> FStop{false};
    std::atomic<int> FConnections{0};
    std::thread FThread;
};
