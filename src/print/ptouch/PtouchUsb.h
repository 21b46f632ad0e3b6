#pragma once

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
};

// Every Brother printer on USB, those in mass-storage mode included; `error` set when USB
// cannot be looked at.
std::vector<UsbPrinter> findUsbPrinters(QString* error);

// The one sentence that tells how to get a printer out of its mass-storage mode.
QString massStorageAdvice(const UsbPrinter& printer);

// The printer class interface of one Brother printer: bulk OUT for the job, bulk IN for
// its status. The kernel's printer driver is detached while the job runs.
class UsbTransport final : public Transport {
public:
    UsbTransport();
    ~UsbTransport() override;
    // `serial` empty: the one Brother printer there is.
    bool open(const QString& serial, QString* error);
    const Model* model() const { return FModel; }
    QString name() const override;
    bool readsStatus() const override { return true; }
    bool write(const QByteArray& data, int stallMs, QString* error) override;
    QByteArray read(int maxBytes, int timeoutMs, QString* error) override;
    bool finish(int timeoutMs, QString* error) override;

private:
    void close();
    QString transferError(int code) const;
    libusb_context* FContext = nullptr;
    libusb_device_handle* FHandle = nullptr;
    int FInterface = 0;
    unsigned char FOut = 0x02;
    unsigned char FIn = 0x81;
    bool FReattach = false;
    const Model* FModel = nullptr;
    int FProductId = 0;
    QString FSerial;
    bool FLost = false;
};

} // namespace printing::ptouch
