#pragma once

#include "PtouchModels.h"
#include "PtouchTransport.h"

#include <memory>
#include <optional>

// Where a P-touch printer is: "usb", "usb:SERIAL", "tcp:HOST[:PORT]".
namespace printing::ptouch {

struct DeviceAddress {
    enum class Kind { Usb, Tcp };
    Kind kind = Kind::Usb;
    QString serial;     // Usb: empty for the one printer there is
    QString host;       // Tcp
    quint16 port = 9100;
    QString text() const;   // as the user writes it
};

// Where a printer was seen on USB, so that it is opened there again without a walk of the bus
// that opens every Brother device on it.
struct UsbPlace {
    int bus = 0;
    int address = 0;    // 0: not seen on USB
    int productId = 0;
    QString serial;     // checked when it is opened there; found by it when it moved
};

// Nullopt with `error` set (one sentence) when the text is no address.
std::optional<DeviceAddress> parseDeviceAddress(const QString& text, QString* error);

// Opens the connection within `timeoutMs`. `model` is the user's word for a printer that
// cannot be asked; `found` gets what USB says the printer is. A USB printer with a `place`
// is opened there.
std::unique_ptr<Transport> openDevice(const DeviceAddress& address, const Model* model, int timeoutMs,
                                      QString* error, const Model** found = nullptr, const UsbPlace& place = {});

} // namespace printing::ptouch
