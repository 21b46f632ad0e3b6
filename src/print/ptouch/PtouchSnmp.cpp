/*
 * Asks a network printer for its status block with a hand-built SNMP GET over UDP and picks the
 * value out of the reply. snmpStatus chooses how long to wait from how the printer behaved last
 * time, snmpGetStatus resolves the host, sends and listens, and snmpGetRequest and snmpOctetValue
 * write and read the BER bytes. The record of who answered is shared by all callers in the
 * process; it is touched only under heardLock, which is not held during the network wait.
 */
#include "PtouchSnmp.h"

#include "PtouchTcp.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QList>
#include <QRandomGenerator>
#include <QUdpSocket>

#include <algorithm>
#include <map>
#include <mutex>

namespace printing::ptouch {
namespace {

// An agent on the local network answers in milliseconds; a printer not heard from yet is
// given this long, so that one without SNMP costs a run little, and more when its connection
// on port 9100 was slow to be made (a far or sleepy printer): so many times that.
constexpr int kFirstWaitMs = 300;
constexpr int kFirstWaitPerConnectMs = 3;
// A printer that did not answer is still asked, this briefly, in case it has woken up.
constexpr int kKnownSilentWaitMs = 50;
// More printers than anyone has; past it the memory starts again.
constexpr std::size_t kRememberedPrinters = 256;

// The outcome of the last query. A printer absent from the map counts as not heard from yet.
enum class Heard { Answers, Silent };

std::mutex& heardLock()
{
    static std::mutex lock;
    return lock;
}

// Hold heardLock for as long as the returned reference is in use; the map has no locking of its
// own.
std::map<QString, Heard>& heardFrom()
{
    static std::map<QString, Heard> heard;
    return heard;
}

// Lower case because host names ignore case; the port keeps two agents on one host apart.
QString printerKey(const QString& host, quint16 port)
{
    return host.toLower() + u'|' + QString::number(port);
}

// BER length: one byte below 128, otherwise a byte giving the number of length bytes, then those
// bytes, high one first. 200 becomes 81 C8 and 300 becomes 82 01 2C. At most two length bytes are
// written, so n must stay below 65536.
QByteArray lengthOf(qsizetype n)
{
    QByteArray out;
    if (n < 0x80) {
        out.append(char(n));
    } else if (n < 0x100) {
        out.append(char(0x81));
        out.append(char(n));
    } else {
        out.append(char(0x82));
        out.append(char(n >> 8));
        out.append(char(n & 0xFF));
    }
    return out;
}

QByteArray tlv(int tag, const QByteArray& value)
{
    return char(tag) + lengthOf(value.size()) + value;
}

// Writes four bytes, high one first, then strips the redundant leading ones. 128 ends as 00 80:
// the zero has to stay, since 80 alone would read as -128.
QByteArray integer(qint32 v)
{
    QByteArray out;
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(char((v >> shift) & 0xFF));
    // Shortest form that keeps the sign.
    while (out.size() > 1 && ((out[0] == 0 && !(out[1] & 0x80)) || (out[0] == char(0xFF) && (out[1] & 0x80))))
        out.remove(0, 1);
    return tlv(0x02, out);
}

// The first two arcs share one byte, so 1.3 becomes 43 (0x2B). Each later arc is written in groups
// of seven bits: 2435 is 19 * 128 + 3 and becomes 93 03. Fewer than two arcs, or a part that is
// not a number, gives nullopt.
std::optional<QByteArray> oidBytes(const QByteArray& dotted)
{
    const QList<QByteArray> parts = dotted.split('.');
    if (parts.size() < 2)
        return std::nullopt;
    std::vector<quint32> arcs;
    for (const QByteArray& p : parts) {
        bool ok = false;
        const quint32 v = p.toUInt(&ok);
        if (!ok)
            return std::nullopt;
        arcs.push_back(v);
    }
    QByteArray out;
    out.append(char(arcs[0] * 40 + arcs[1]));
    for (std::size_t i = 2; i < arcs.size(); ++i) {
        QByteArray arc;
        quint32 v = arcs[i];
        arc.prepend(char(v & 0x7F));
        // Built from the low end, so all bytes but the last carry the high bit that says more
        // follow.
        while (v >>= 7)
            arc.prepend(char(0x80 | (v & 0x7F)));
        out.append(arc);
    }
    return out;
}

// A bounded reader of BER: every length checked against what is left.
struct Ber {
    // A reference, so the bytes must outlive the reader.
    const QByteArray& d;
    qsizetype at = 0;
    // End of the innermost element entered, not of the whole datagram.
    qsizetype end = 0;

    // Enters or reads one element of `tag`: its value's range.
    bool next(int tag, qsizetype* start, qsizetype* length)
    {
        if (at + 2 > end || static_cast<unsigned char>(d[at]) != tag)
            return false;
        qsizetype n = static_cast<unsigned char>(d[at + 1]);
        qsizetype p = at + 2;
        // Long form: the low seven bits count the length bytes. A count of 0, BER's indefinite
        // length, is refused, and so are more than three.
        if (n & 0x80) {
            const int bytes = int(n & 0x7F);
            if (bytes < 1 || bytes > 3 || p + bytes > end)
                return false;
            n = 0;
            for (int i = 0; i < bytes; ++i)
                n = (n << 8) | static_cast<unsigned char>(d[p++]);
        }
        if (n > end - p)
            return false;
        *start = p;
        *length = n;
        return true;
    }
    // Narrows `end` to the element's value, so later reads cannot run past it. There is no way
    // back out to what follows the element.
    bool enter(int tag)
    {
        qsizetype s = 0, n = 0;
        if (!next(tag, &s, &n))
            return false;
        at = s;
        end = s + n;
        return true;
    }
    bool skip(int tag, QByteArray* value = nullptr)
    {
        qsizetype s = 0, n = 0;
        if (!next(tag, &s, &n))
            return false;
        if (value)
            *value = d.mid(s, n);
        at = s + n;
        return true;
    }
    // The first byte is taken as signed, which extends the sign: FF 7F gives -129. Empty values
    // and those over four bytes are refused.
    bool integer(qint64* v)
    {
        QByteArray bytes;
        if (!skip(0x02, &bytes) || bytes.isEmpty() || bytes.size() > 4)
            return false;
        qint64 x = static_cast<signed char>(bytes[0]);
        for (qsizetype i = 1; i < bytes.size(); ++i)
            x = (x << 8) | static_cast<unsigned char>(bytes[i]);
        *v = x;
        return true;
    }
};

} // namespace

QByteArray snmpGetRequest(const QByteArray& oid, const QByteArray& community, qint32 requestId)
{
    // The value in a GET is an empty placeholder, BER NULL. Its length is given explicitly because
    // the second byte is zero and would end a C string.
    const QByteArray varbind = tlv(0x30, tlv(0x06, oidBytes(oid).value_or(QByteArray())) + QByteArray("\x05\x00", 2));
    const QByteArray pdu = tlv(0xA0, integer(requestId) + integer(0) + integer(0) + tlv(0x30, varbind));
    return tlv(0x30, integer(1) + tlv(0x04, community) + pdu);
}

std::optional<QByteArray> snmpOctetValue(const QByteArray& response, qint32 requestId)
{
    Ber r{response, 0, response.size()};
    qint64 version = -1, id = -1, status = -1, index = -1;
    // The checks run in the order the fields lie in the message, as each read moves the reader on.
    // The community and the OID are stepped over without comparison; the request id ties a reply
    // to its request.
    if (!r.enter(0x30) || !r.integer(&version) || version != 1 || !r.skip(0x04) || !r.enter(0xA2)
        || !r.integer(&id) || id != requestId || !r.integer(&status) || status != 0 || !r.integer(&index)
        || !r.enter(0x30) || !r.enter(0x30) || !r.skip(0x06))
        return std::nullopt;
    QByteArray value;
    if (!r.skip(0x04, &value))
        return std::nullopt;   // noSuchObject and friends: not a printer that answers
    return value;
}

std::optional<QByteArray> snmpGetStatus(const QString& host, quint16 port, int timeoutMs, int answerMs, QString* error)
{
    // Negative bounds are spent already (a QDeadlineTimer would wait for ever).
    const QDeadlineTimer deadline(std::max(0, timeoutMs));
    QString why;
    const auto addresses = lookupHost(host, deadline, &why);
    if (!addresses) {
        *error = QStringLiteral("%1 could not be found (%2)").arg(host, why);
        return std::nullopt;
    }
    // Only the first address found is asked.
    const QHostAddress address = addresses->front();
    // The wait for the answer starts once the address is known, within the whole bound.
    const QDeadlineTimer answer(std::clamp<qint64>(answerMs, 0, std::max<qint64>(0, deadline.remainingTime())));
    QUdpSocket socket;
    // A fresh id for each call, so that a late reply to an earlier request is not taken for this
    // one.
    const qint32 id = qint32(QRandomGenerator::global()->bounded(1, 0x7FFFFFFF));
    const QByteArray request = snmpGetRequest(kStatusOid, "public", id);
    if (socket.writeDatagram(request, address, port) != request.size()) {
        *error = socket.errorString();
        return std::nullopt;
    }
    while (!answer.hasExpired()) {
        if (!socket.hasPendingDatagrams() && !socket.waitForReadyRead(int(std::max<qint64>(1, answer.remainingTime()))))
            break;
        // Datagrams that are not the awaited reply are dropped and the wait goes on against the
        // same deadline, so stray traffic cannot prolong it.
        while (socket.hasPendingDatagrams()) {
            QByteArray datagram(qsizetype(std::max<qint64>(0, socket.pendingDatagramSize())), '\0');
            QHostAddress from;
            socket.readDatagram(datagram.data(), datagram.size(), &from);
            if (const auto value = snmpOctetValue(datagram, id))
                return value;
        }
    }
    *error = QStringLiteral("no SNMP answer within %1 s").arg(std::min(answerMs, timeoutMs) / 1000.0);
    return std::nullopt;
}

std::optional<QByteArray> snmpGetStatus(const QString& host, quint16 port, int timeoutMs, QString* error)
{
    return snmpGetStatus(host, port, timeoutMs, timeoutMs, error);
}

std::optional<Status> snmpStatus(const QString& host, quint16 port, int timeoutMs)
{
    const QString key = printerKey(host, port);
    std::optional<Heard> before;
    {
        // Held just for the look-up. Two calls for one printer may therefore ask at the same time,
        // and the later to finish sets what is remembered.
        std::lock_guard hold(heardLock());
        if (const auto it = heardFrom().find(key); it != heardFrom().end())
            before = it->second;
    }
    // With a timeout of 1000 ms and a last connection made in 200 ms this is 300 + 3 * 200 = 900
    // ms; with no connection time known it is 300 ms.
    const int firstMs = kFirstWaitMs + kFirstWaitPerConnectMs * std::min(timeoutMs, lastConnectMs(host).value_or(0));
    const int answerMs = !before ? std::min(timeoutMs, firstMs)
                         : *before == Heard::Answers ? timeoutMs
                                                     : std::min(timeoutMs, kKnownSilentWaitMs);
    QString error;
    const auto value = snmpGetStatus(host, port, timeoutMs, answerMs, &error);
    {
        std::lock_guard hold(heardLock());
        auto& heard = heardFrom();
        // Cleared only when a new printer would exceed the limit; one already in the map is just
        // updated.
        if (heard.size() >= kRememberedPrinters && !heard.count(key))
            heard.clear();
        // Any failure counts as silence, a failed name lookup included. A reply whose value
        // parseStatus then rejects still counts as an answer.
        heard[key] = value ? Heard::Answers : Heard::Silent;
    }
    return value ? parseStatus(*value) : std::nullopt;
}

} // namespace printing::ptouch
