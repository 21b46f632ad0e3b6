#pragma once

#include "PtouchDevice.h"
#include "PtouchModels.h"
#include "PtouchTransport.h"

#include <memory>
#include <vector>

struct libusb_context;
struct libusb_device_handle;

namespace printing::ptouch {

// A Brother printer seen on USB.
struct UsbPrinter {
    QString serial;
    int productId = 0;
    int bus = 0;
    int address = 0;
    const Model* model = nullptr;   // nullptr: a Brother printer not in the table
    bool massStorage = false;       // in "P-Lite" mode: a USB disk, not a printer
    QString label() const;          // "PT-P700 (serial A1B2C3)"
    UsbPlace place() const { return {bus, address, productId, serial}; }
};

// Every Brother printer on USB, those in mass-storage mode included; `error` set when USB
// cannot be looked at. Each printer is opened once, for its serial number.
std::vector<UsbPrinter> findUsbPrinters(QString* error);

// The one sentence that tells how to get a printer out of its mass-storage mode.
QString massStorageAdvice(const UsbPrinter& printer);

// The printer class interface of one Brother printer: bulk OUT for the job, bulk IN for
// its status. The kernel's printer driver is detached while the job runs. A transfer the
// printer stalls (halts its endpoint) is cleared and tried once more, as CUPS's USB backend
// does; a second stall ends it.
class UsbTransport final : public Transport {
public:
    UsbTransport();
    ~UsbTransport() override;
    // `serial` empty: the one Brother printer there is. Every Brother printer is opened once
    // to read its serial number; the one chosen stays open.
    bool open(const QString& serial, QString* error);
    // The printer seen at `place`, opened without touching any other device; when another
    // device is there now, found again by its serial number.
    bool open(const UsbPlace& place, QString* error);
    const Model* identifiedModel() const override { return FModel; }
    QString name() const override;
    bool readsStatus() const override { return true; }
    bool write(const QByteArray& data, int stallMs, QString* error) override;
    QByteArray read(int maxBytes, int timeoutMs, QString* error) override;
    bool finish(int timeoutMs, QString* error) override;

private:
    void close();
    bool claim(libusb_device_handle* handle, const UsbPrinter& printer, int interface, unsigned char out,
               unsigned char in, QString* error);
    int transfer(unsigned char endpoint, unsigned char* data, int size, int* done, int timeoutMs);
    QString transferError(int code) const;
    libusb_context* FContext = nullptr;
    libusb_device_handle* FHandle = nullptr;
    int FInterface = 0;
    unsigned char FOut = 0x02;
    unsigned char FIn = 0x81;
    bool FReattach = false;
    const Model* FModel = nullptr;
    bool FLost = false;
};

} // namespace printing::ptouch
