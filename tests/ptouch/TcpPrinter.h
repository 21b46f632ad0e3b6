#pragma once

#include "SimPrinter.h"

#include <QString>

#include <atomic>
#include <thread>

// A simulated printer on a raw TCP port of 127.0.0.1 (a free one): takes jobs as a network
// P-touch does on port 9100, says nothing back, and stalls or hangs up on the printer's cue,
// or with the faults of the network side set in `faults` before start().
class TcpPrinter {
public:
    struct Faults {
        qint64 stopReadingAfter = -1;   // reads no more after this many bytes; keeps the connection
        int closeAfterPage = -1;        // closes once this many pages printed (unread data: the system resets)
        qint64 resetAfter = -1;         // resets the connection (RST) after this many bytes
        int slowChunk = 0;              // with slowEveryMs: reads this many bytes at a time...
        int slowEveryMs = 0;            // ...this often
        bool neverCloses = false;       // takes everything and keeps the connection after the job's end
        bool talksBack = false;         // sends bytes back without end while connected
    };

    // `receiveBuffer` 0: the system's own (fast); a small one makes a stalled printer felt soon.
    explicit TcpPrinter(SimPrinter& printer, int receiveBuffer = 4096);
    ~TcpPrinter();
    bool start(QString* error);
    // Stops serving and closes; the destructor does it too.
    void stop();
    quint16 port() const { return FPort; }
    int connections() const { return FConnections; }
    // Bytes read from the connection, and sent back on it.
    qint64 bytesRead() const { return FRead; }
    qint64 bytesSent() const { return FSent; }
    Faults faults;

private:
    void serve();
    SimPrinter& FPrinter;
    int FReceiveBuffer = 4096;
    int FListen = -1;
    quint16 FPort = 0;
    std::atomic<bool> FStop{false};
    std::atomic<int> FConnections{0};
    std::atomic<qint64> FRead{0};
    std::atomic<qint64> FSent{0};
    std::thread FThread;
};
