#pragma once

#include "NetworkPrinters.h"
#include "PreparedReport.h"
#include "PrintRun.h"
#include "PrinterInfo.h"
#include "PtouchDevice.h"
#include "RunPolicy.h"

#include <memory>
#include <optional>

// The Brother tape printers the print dialog offers beside the print system's queues: those
// found on USB and those the user added by address (kept per user). Each shows up as a
// printer with the tape read from it and its cut settings as driver options.
namespace printing::ptouch {

// Names as the dialog lists them: "PT-P700 (USB)", "PT-P700 (USB A1B2C3)", "PT-P750W at 10.0.0.5".
// What it finds on USB is kept, so that choosing one of them and printing on it open that
// printer alone; the bus is walked again only for a name the last listing did not find.
QStringList directPrinterNames();
bool isDirectPrinter(const QString& name);

// A printer of the list found again by its name: where it is and the model it was added as.
struct FoundPrinter {
    DeviceAddress address;
    const Model* model = nullptr;
    QString massStorageAdvice;   // the printer is in its USB disk mode: how to leave it
    UsbPlace usbPlace;           // where it was seen on USB
};
std::optional<FoundPrinter> findDirectPrinter(const QString& name);

// The connection to a printer of the list, within the direct path's limits; `model` gets the
// model its USB id names, or the one it was added as.
std::unique_ptr<Transport> openDirectPrinter(const FoundPrinter& printer, QString* error, const Model** model);

// The printer asked for its tape (by USB), as the dialog shows a queue.
std::optional<PrinterInfo> directPrinterInfo(const QString& name, QString* error);

// Driver option keywords of the direct path.
inline constexpr const char* kCutOption = "TwCut";
inline constexpr const char* kHalfCutOption = "TwHalfCut";
inline constexpr const char* kChainOption = "TwChain";
inline constexpr const char* kMarginOption = "TwMargin";

// The dialog's choice for one of the options above, or `otherwise`.
QByteArray driverChoice(const PrintSettings& s, const char* keyword, const QByteArray& otherwise);

// The dialog's cut, chain and margin choices as the run takes them.
RunSettings runSettings(const PrintSettings& s);

} // namespace printing::ptouch
