#pragma once

#include <QByteArray>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

// An SNMP agent of a network P-touch on a UDP port of 127.0.0.1 (a free one unless `port` is
// given; port() is 0 when it could not be had): answers GETs of the status object with
// `status` after `delayMs`, or takes them and says nothing while `answers` is false (a
// printer without SNMP).
class SnmpAgent {
public:
    explicit SnmpAgent(QByteArray status, bool answers = true, quint16 port = 0);
    // Answers with each of `statuses` in turn, then the last for ever (a cassette changed).
    explicit SnmpAgent(std::vector<QByteArray> statuses, bool answers = true, quint16 port = 0);
    ~SnmpAgent();
    SnmpAgent(const SnmpAgent&) = delete;
    SnmpAgent& operator=(const SnmpAgent&) = delete;
    quint16 port() const { return FPort; }
    // The cassette changed by hand: every answer from now on is `status` (safe from any thread).
    void load(QByteArray status);
    std::atomic<bool> answers{true};
    std::atomic<int> delayMs{0};
    std::atomic<int> questions{0};

private:
    void serve();
    std::mutex FLock;
    std::vector<QByteArray> FStatuses;
    std::size_t FAnswered = 0;
    int FSocket = -1;
    quint16 FPort = 0;
    std::atomic<bool> FStop{false};
    std::thread FThread;
};
