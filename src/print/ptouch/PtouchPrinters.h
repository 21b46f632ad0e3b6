#pragma once

#include "PreparedReport.h"
#include "PrintRun.h"
#include "PrinterInfo.h"
#include "PtouchDevice.h"

#include <functional>
#include <optional>

// The Brother tape printers the print dialog offers beside the print system's queues: those
// found on USB and those the user added by address (kept per user). Each shows up as a
// printer with the tape read from it and its cut settings as driver options.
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

// Names as the dialog lists them: "PT-P700 (USB)", "PT-P700 (USB A1B2C3)", "PT-P750W at 10.0.0.5".
QStringList directPrinterNames();
bool isDirectPrinter(const QString& name);

// The printer asked for its tape (by USB), as the dialog shows a queue.
std::optional<PrinterInfo> directPrinterInfo(const QString& name, QString* error);

// The run on a printer from the list, with the dialog's settings; `confirm` is asked when
// the loaded tape is not the run's. When the run stops, `offerRest` (if given) is told why
// and how many labels are left; true prints those, as a job of their own.
using OfferRest = std::function<bool(const QString& why, int remaining)>;
PrintOutcome printOnDirectPrinter(const report::PreparedReport& report, const PrinterInfo& printer,
                                  const PrintSettings& settings, const std::function<bool(const QString&)>& confirm,
                                  const OfferRest& offerRest = {}, const std::function<void()>& idle = {});

// The run line for a direct printer: the tape it takes with the printer's margins at each
// end of every label and the leader (none when chained): "2 labels on 12 mm tape: 102.5 mm of tape".
QString runTapeText(const report::PreparedReport& report, const PrintSettings& settings);

// Driver option keywords of the direct path.
inline constexpr const char* kCutOption = "TwCut";
inline constexpr const char* kHalfCutOption = "TwHalfCut";
inline constexpr const char* kChainOption = "TwChain";
inline constexpr const char* kMarginOption = "TwMargin";

} // namespace printing::ptouch
