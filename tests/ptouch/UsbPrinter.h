#pragma once

#include "SimPrinter.h"

#include <QString>

#include <memory>
#include <vector>

// Simulated printers on USB for unmodified libusb code in this process: umockdev's testbed
// presents their descriptors in sysfs and answers the usbfs calls on their device nodes.
// Create the bus before libusb is first used in the process.
class UsbBus {
public:
    UsbBus();
    ~UsbBus();
    bool ok() const { return FTestbed != nullptr; }

    // A printer-class device (interface 0, bulk OUT 0x02, bulk IN 0x81) behind `printer`.
    bool addPrinter(SimPrinter& printer, int productId, const QString& serial, bool kernelDriver = false);
    // A device without a printer interface (a P-Lite disk, another Brother product).
    bool addDisk(int productId);

    // The bulk endpoint `endpoint` (0x02 OUT, 0x81 IN) of device `index` halts at its
    // transfer number `after` (0 the first), `times` times in a row: each halt fails every
    // transfer until the program clears it, and the next begins with the next transfer.
    void haltEndpoint(int index, int endpoint, int after, int times);

    struct Counts {
        int opens = 0;
        int claims = 0;
        int releases = 0;
        int detaches = 0;
        int attaches = 0;
        int clears = 0;   // halts cleared
    };
    Counts counts(int index) const;

    struct Device;

private:
    bool add(const QString& descriptors, int productId, const QString& serial, SimPrinter* printer, bool kernelDriver);
    void* FTestbed = nullptr;   // UMockdevTestbed
    std::vector<std::unique_ptr<Device>> FDevices;
};
