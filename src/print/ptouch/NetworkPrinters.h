#pragma once

#include "PtouchDevice.h"

#include <QString>

#include <optional>
#include <vector>

// The network printers the user added by address and model, kept per user in the settings.
namespace printing::ptouch {

struct NetworkPrinter {
    QString address;   // tcp:HOST[:PORT]
    QString model;     // PT-P750W
};

std::vector<NetworkPrinter> networkPrinters();
// Adds (or, at the same address, replaces) one; returns the name it is listed under, or
// nullopt with `error` set when the address or model is wrong.
std::optional<QString> addNetworkPrinter(const QString& address, const QString& model, QString* error);
void forgetNetworkPrinters();   // for tests

// "PT-P750W at 10.0.0.5", as the print dialog lists it.
QString networkName(const NetworkPrinter& p);

} // namespace printing::ptouch
