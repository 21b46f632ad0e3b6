#pragma once

#include "PtouchDevice.h"
#include "PtouchSnmp.h"

#include <QString>

#include <optional>
#include <vector>

// The network printers the user added by address and model, kept per user in the settings.
// The settings file is outside input: it is read up to a bound, whatever it claims.
namespace printing::ptouch {

struct NetworkPrinter {
    QString address;   // tcp:HOST[:PORT]
    QString model;     // PT-P750W
};

// More than anyone keeps; entries past it are ignored (with a warning).
inline constexpr int kMaxNetworkPrinters = 256;
// An address or model name longer than this is no real entry.
inline constexpr int kMaxNetworkEntryText = 300;

// The saved list, at most kMaxNetworkPrinters entries, each one that makes sense, each
// address once. `note`, if given, gets a sentence when part of the list was left unread.
std::vector<NetworkPrinter> networkPrinters(QString* note = nullptr);
// Adds (or, at the same address, replaces) one; returns the name it is listed under, or
// nullopt with `error` set when the address or model is wrong or the list is full.
std::optional<QString> addNetworkPrinter(const QString& address, const QString& model, QString* error);
// Takes the printer listed under `name` out of the saved list; false when none is.
bool removeNetworkPrinter(const QString& name);
void forgetNetworkPrinters();   // for tests

// "PT-P750W at 10.0.0.5", as the print dialog lists it.
QString networkName(const NetworkPrinter& p);
// The printer of the saved list listed under `name`.
std::optional<NetworkPrinter> networkPrinterNamed(const QString& name);

// What a printer just added answers, as one or two sentences for the user: whether its
// port takes a connection within `connectMs` (the name lookup included) and whether it
// answers SNMP within `snmpMs` (and then the tape it holds).
QString tryNetworkPrinter(const NetworkPrinter& p, int connectMs, int snmpMs, quint16 snmpPort = kSnmpPort);

} // namespace printing::ptouch
