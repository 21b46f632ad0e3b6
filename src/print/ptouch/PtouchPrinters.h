#pragma once

#include "PreparedReport.h"
#include "PrintRun.h"
#include "PrinterInfo.h"
#include "NetworkPrinters.h"
#include "PtouchDevice.h"

#include <functional>
#include <optional>

// The Brother tape printers the print dialog offers beside the print system's queues: those
// found on USB and those the user added by address (kept per user). Each shows up as a
// printer with the tape read from it and its cut settings as driver options.
namespace printing::ptouch {

// Names as the dialog lists them: "PT-P700 (USB)", "PT-P700 (USB A1B2C3)", "PT-P750W at 10.0.0.5".
QStringList directPrinterNames();
bool isDirectPrinter(const QString& name);

// A printer of the list found again by its name: where it is and the model it was added as.
struct FoundPrinter {
    DeviceAddress address;
    const Model* model = nullptr;
    QString massStorageAdvice;   // the printer is in its USB disk mode: how to leave it
};
std::optional<FoundPrinter> findDirectPrinter(const QString& name);

// The printer asked for its tape (by USB), as the dialog shows a queue.
std::optional<PrinterInfo> directPrinterInfo(const QString& name, QString* error);

// Driver option keywords of the direct path.
inline constexpr const char* kCutOption = "TwCut";
inline constexpr const char* kHalfCutOption = "TwHalfCut";
inline constexpr const char* kChainOption = "TwChain";
inline constexpr const char* kMarginOption = "TwMargin";

// The dialog's choice for one of the options above, or `otherwise`.
QByteArray driverChoice(const PrintSettings& s, const char* keyword, const QByteArray& otherwise);

} // namespace printing::ptouch
