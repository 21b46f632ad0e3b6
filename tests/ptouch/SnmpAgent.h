#pragma once

#include <QByteArray>

#include <atomic>
#include <thread>
#include <vector>

// An SNMP agent of a network P-touch on a free UDP port of 127.0.0.1: answers GETs of the
// status object with `status` after `delayMs`, or takes them and says nothing while
// `answers` is false (a printer without SNMP).
class SnmpAgent {
public:
    explicit SnmpAgent(QByteArray status, bool answers = true);
    // Answers with each of `statuses` in turn, then the last for ever (a cassette changed).
    explicit SnmpAgent(std::vector<QByteArray> statuses, bool answers = true);
    ~SnmpAgent();
    SnmpAgent(const SnmpAgent&) = delete;
    SnmpAgent& operator=(const SnmpAgent&) = delete;
    quint16 port() const { return FPort; }
    std::atomic<bool> answers{true};
    std::atomic<int> delayMs{0};
    std::atomic<int> questions{0};

private:
    void serve();
    std::vector<QByteArray> FStatuses;
    std::size_t FAnswered = 0;
    int FSocket = -1;
    quint16 FPort = 0;
    std::atomic<bool> FStop{false};
    std::thread FThread;
};
