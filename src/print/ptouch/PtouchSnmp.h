#pragma once

#include "PtouchStatus.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The status block of a network P-touch printer, read over SNMP where the printer answers
// (port 9100 says nothing): one SNMPv2c GET of Brother's status object.
namespace printing::ptouch {

inline constexpr const char* kStatusOid = "1.3.6.1.4.1.2435.3.3.9.1.6.1.0";
inline constexpr quint16 kSnmpPort = 161;

// The GET request for `oid` with a request id.
QByteArray snmpGetRequest(const QByteArray& oid, const QByteArray& community, qint32 requestId);
// The octet string value of a GET response to `requestId`; nullopt when the bytes are not
// such an answer (anything else a network may send back).
std::optional<QByteArray> snmpOctetValue(const QByteArray& response, qint32 requestId);

// Asks `host` within `timeoutMs`, the name lookup included, waiting at most `answerMs` of it
// for the answer; nullopt with `error` set when it does not answer.
std::optional<QByteArray> snmpGetStatus(const QString& host, quint16 port, int timeoutMs, int answerMs, QString* error);
std::optional<QByteArray> snmpGetStatus(const QString& host, quint16 port, int timeoutMs, QString* error);

// The printer's status block over SNMP; nullopt when it does not answer with one. Whether a
// printer answered is remembered while the program runs: one that answered is given
// `timeoutMs` again, one not heard from yet a short wait (longer when connecting to it on
// port 9100 was slow), one that did not answer a brief one.
std::optional<Status> snmpStatus(const QString& host, quint16 port = kSnmpPort, int timeoutMs = 1000);

} // namespace printing::ptouch
