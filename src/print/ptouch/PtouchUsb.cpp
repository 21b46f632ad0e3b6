#include "PtouchUsb.h"

#include <QDeadlineTimer>
#include <QStringList>
#include <QThread>

#include <libusb.h>

#include <algorithm>

namespace printing::ptouch {
namespace {

constexpr int kPrinterClass = 0x07;
constexpr int kMassStorageClass = 0x08;

struct Endpoints {
    int interface = -1;
    unsigned char out = 0;
    unsigned char in = 0;
    bool massStorage = false;
};

Endpoints printerInterface(libusb_device* dev)
{
    Endpoints e;
    libusb_config_descriptor* config = nullptr;
    if (libusb_get_active_config_descriptor(dev, &config) != 0 && libusb_get_config_descriptor(dev, 0, &config) != 0)
        return e;
    for (int i = 0; i < config->bNumInterfaces && e.interface < 0; ++i) {
        const libusb_interface& itf = config->interface[i];
        for (int a = 0; a < itf.num_altsetting && e.interface < 0; ++a) {
            const libusb_interface_descriptor& alt = itf.altsetting[a];
            if (alt.bInterfaceClass == kMassStorageClass)
                e.massStorage = true;
            if (alt.bInterfaceClass != kPrinterClass)
                continue;
            Endpoints found;
            found.interface = alt.bInterfaceNumber;
            for (int k = 0; k < alt.bNumEndpoints; ++k) {
                const libusb_endpoint_descriptor& ep = alt.endpoint[k];
                if ((ep.bmAttributes & LIBUSB_TRANSFER_TYPE_MASK) != LIBUSB_TRANSFER_TYPE_BULK)
                    continue;
                if (ep.bEndpointAddress & LIBUSB_ENDPOINT_IN)
                    found.in = found.in ? found.in : ep.bEndpointAddress;
                else
                    found.out = found.out ? found.out : ep.bEndpointAddress;
            }
            if (found.out && found.in)
                e = found;
        }
    }
    libusb_free_config_descriptor(config);
    return e;
}

QString serialOf(libusb_device* dev, const libusb_device_descriptor& desc)
{
    if (desc.iSerialNumber == 0)
        return {};
    libusb_device_handle* h = nullptr;
    if (libusb_open(dev, &h) != 0)
        return {};
    unsigned char text[128] = {};
    const int n = libusb_get_string_descriptor_ascii(h, desc.iSerialNumber, text, sizeof text - 1);
    libusb_close(h);
    return n > 0 ? QString::fromLatin1(reinterpret_cast<const char*>(text), n).trimmed() : QString();
}

// Walks the Brother devices; `visit` returns false to stop.
template <typename Visit>
bool eachBrother(libusb_context* ctx, QString* error, Visit visit)
{
    libusb_device** list = nullptr;
    const ssize_t n = libusb_get_device_list(ctx, &list);
    if (n < 0) {
        *error = QStringLiteral("The USB devices could not be listed (%1).").arg(QString::fromUtf8(libusb_strerror(int(n))));
        return false;
    }
    for (ssize_t i = 0; i < n; ++i) {
        libusb_device_descriptor desc{};
        if (libusb_get_device_descriptor(list[i], &desc) != 0 || desc.idVendor != kBrotherVendorId)
            continue;
        if (!visit(list[i], desc))
            break;
    }
    libusb_free_device_list(list, 1);
    return true;
}

std::optional<UsbPrinter> describe(libusb_device* dev, const libusb_device_descriptor& desc, Endpoints* endpoints)
{
    UsbPrinter p;
    p.productId = desc.idProduct;
    p.bus = libusb_get_bus_number(dev);
    p.address = libusb_get_device_address(dev);
    const Endpoints e = printerInterface(dev);
    if (const Model* m = modelWithMassStorageId(desc.idProduct)) {
        p.model = m;
        p.massStorage = true;
    } else if (e.interface >= 0) {
        p.model = modelWithUsbId(desc.idProduct);
    } else {
        return std::nullopt;   // a Brother scanner, a label printer without a printer interface ...
    }
    if (!p.massStorage)
        p.serial = serialOf(dev, desc);
    if (endpoints)
        *endpoints = e;
    return p;
}

} // namespace

QString UsbPrinter::label() const
{
    const QString name = model ? QString::fromLatin1(model->name)
                               : QStringLiteral("Brother printer %1").arg(productId, 4, 16, QLatin1Char('0'));
    return serial.isEmpty() ? name : QStringLiteral("%1 (serial %2)").arg(name, serial);
}

QString massStorageAdvice(const UsbPrinter& printer)
{
    const QString name = printer.model ? QString::fromLatin1(printer.model->name) : QStringLiteral("Brother printer");
    return QStringLiteral("The %1 on USB is in its P-Lite mode, where it shows up as a disk: hold its "
                          "Editor Lite button for about 2 seconds, until the light goes off, to make it a printer again.")
        .arg(name);
}

std::vector<UsbPrinter> findUsbPrinters(QString* error)
{
    std::vector<UsbPrinter> out;
    libusb_context* ctx = nullptr;
    if (const int rc = libusb_init(&ctx); rc != 0) {
        *error = QStringLiteral("USB cannot be used here (%1).").arg(QString::fromUtf8(libusb_strerror(rc)));
        return out;
    }
    eachBrother(ctx, error, [&](libusb_device* dev, const libusb_device_descriptor& desc) {
        if (auto p = describe(dev, desc, nullptr))
            out.push_back(*p);
        return true;
    });
    libusb_exit(ctx);
    std::sort(out.begin(), out.end(), [](const UsbPrinter& a, const UsbPrinter& b) {
        return std::pair(a.bus, a.address) < std::pair(b.bus, b.address);
    });
    return out;
}

UsbTransport::UsbTransport() = default;

UsbTransport::~UsbTransport()
{
    close();
}

void UsbTransport::close()
{
    if (FHandle) {
        libusb_release_interface(FHandle, FInterface);
        if (FReattach)
            libusb_attach_kernel_driver(FHandle, FInterface);
        libusb_close(FHandle);
        FHandle = nullptr;
    }
    if (FContext) {
        libusb_exit(FContext);
        FContext = nullptr;
    }
}

QString UsbTransport::name() const
{
    const QString model = FModel ? QString::fromLatin1(FModel->name) : QStringLiteral("Brother printer");
    return QStringLiteral("the %1 on USB").arg(model);
}

bool UsbTransport::open(const QString& serial, QString* error)
{
    close();
    if (const int rc = libusb_init(&FContext); rc != 0) {
        FContext = nullptr;
        *error = QStringLiteral("USB cannot be used here (%1).").arg(QString::fromUtf8(libusb_strerror(rc)));
        return false;
    }
    std::vector<UsbPrinter> printers, diskMode;
    std::vector<std::pair<libusb_device*, Endpoints>> candidates;
    libusb_device** keep = nullptr;
    const ssize_t n = libusb_get_device_list(FContext, &keep);
    if (n < 0) {
        *error = QStringLiteral("The USB devices could not be listed (%1).").arg(QString::fromUtf8(libusb_strerror(int(n))));
        return false;
    }
    for (ssize_t i = 0; i < n; ++i) {
        libusb_device_descriptor desc{};
        if (libusb_get_device_descriptor(keep[i], &desc) != 0 || desc.idVendor != kBrotherVendorId)
            continue;
        Endpoints e;
        const auto p = describe(keep[i], desc, &e);
        if (!p)
            continue;
        if (p->massStorage) {
            diskMode.push_back(*p);
            continue;
        }
        if (!serial.isEmpty() && p->serial != serial)
            continue;
        printers.push_back(*p);
        candidates.emplace_back(keep[i], e);
    }
    auto done = [&](bool ok) {
        libusb_free_device_list(keep, 1);
        return ok;
    };
    if (printers.empty()) {
        if (!diskMode.empty())
            *error = massStorageAdvice(diskMode.front());
        else if (!serial.isEmpty())
            *error = QStringLiteral("No Brother tape printer with serial number %1 is connected by USB.").arg(serial);
        else
            *error = QStringLiteral("No Brother tape printer is connected by USB.");
        return done(false);
    }
    if (printers.size() > 1) {
        std::sort(printers.begin(), printers.end(), [](const UsbPrinter& a, const UsbPrinter& b) {
            return std::pair(a.bus, a.address) < std::pair(b.bus, b.address);
        });
        QStringList names;
        for (const UsbPrinter& p : printers)
            names << (p.serial.isEmpty() ? p.label() : QStringLiteral("usb:%1 (%2)").arg(p.serial, p.label()));
        *error = QStringLiteral("There are %1 Brother tape printers on USB; choose one with --device usb:SERIAL: %2.")
                     .arg(printers.size()).arg(names.join(QStringLiteral(", ")));
        return done(false);
    }
    FModel = printers.front().model;
    FProductId = printers.front().productId;
    FSerial = printers.front().serial;
    const Endpoints e = candidates.front().second;
    if (const int rc = libusb_open(candidates.front().first, &FHandle); rc != 0) {
        FHandle = nullptr;
        *error = QStringLiteral("The %1 on USB could not be opened (%2).")
                     .arg(printers.front().label(), QString::fromUtf8(libusb_strerror(rc)));
        return done(false);
    }
    FInterface = e.interface;
    FOut = e.out;
    FIn = e.in;
    // The kernel's usblp driver holds the interface; it gets it back when the job is done.
    if (libusb_kernel_driver_active(FHandle, FInterface) == 1) {
        if (const int rc = libusb_detach_kernel_driver(FHandle, FInterface); rc != 0) {
            *error = QStringLiteral("The %1 on USB is held by the system's printer driver (%2).")
                         .arg(printers.front().label(), QString::fromUtf8(libusb_strerror(rc)));
            return done(false);
        }
        FReattach = true;
    }
    if (const int rc = libusb_claim_interface(FHandle, FInterface); rc != 0) {
        *error = QStringLiteral("The %1 on USB is in use by another program (%2).")
                     .arg(printers.front().label(), QString::fromUtf8(libusb_strerror(rc)));
        return done(false);
    }
    return done(true);
}

QString UsbTransport::transferError(int code) const
{
    if (code == LIBUSB_ERROR_NO_DEVICE)
        return QStringLiteral("it was unplugged");
    return QString::fromUtf8(libusb_strerror(code));
}

bool UsbTransport::write(const QByteArray& data, int stallMs, QString* error)
{
    if (!FHandle || FLost) {
        *error = QStringLiteral("it was unplugged");
        return false;
    }
    qsizetype at = 0;
    constexpr int kChunk = 16 * 1024;
    while (at < data.size()) {
        const int n = int(std::min<qsizetype>(kChunk, data.size() - at));
        int sent = 0;
        const int rc = libusb_bulk_transfer(FHandle, FOut,
                                            reinterpret_cast<unsigned char*>(const_cast<char*>(data.constData() + at)), n, &sent,
                                            unsigned(std::max(1, stallMs)));
        at += sent;
        if (rc == LIBUSB_ERROR_TIMEOUT && sent > 0)
            continue;   // some went; the wait starts again
        if (rc == LIBUSB_ERROR_TIMEOUT) {
            *error = QStringLiteral("it took no data for %1 s").arg(stallMs / 1000.0);
            return false;
        }
        if (rc != 0) {
            FLost = rc == LIBUSB_ERROR_NO_DEVICE;
            *error = transferError(rc);
            return false;
        }
    }
    return true;
}

QByteArray UsbTransport::read(int maxBytes, int timeoutMs, QString* error)
{
    if (!FHandle || FLost) {
        *error = QStringLiteral("it was unplugged");
        return {};
    }
    // The printers answer with empty packets while they have nothing to say.
    QDeadlineTimer deadline(timeoutMs);
    QByteArray out(std::max(maxBytes, 64), '\0');
    for (;;) {
        int got = 0;
        const int wait = int(std::clamp<qint64>(deadline.remainingTime(), 1, 500));
        const int rc = libusb_bulk_transfer(FHandle, FIn, reinterpret_cast<unsigned char*>(out.data()), int(out.size()), &got,
                                            unsigned(wait));
        if (rc != 0 && rc != LIBUSB_ERROR_TIMEOUT) {
            FLost = rc == LIBUSB_ERROR_NO_DEVICE;
            *error = transferError(rc);
            return {};
        }
        if (got > 0) {
            out.truncate(got);
            return out;
        }
        if (deadline.hasExpired())
            return {};
        if (rc == 0)
            QThread::msleep(5);   // an empty packet: nothing to say yet
    }
}

bool UsbTransport::finish(int, QString*)
{
    close();
    return true;
}

} // namespace printing::ptouch
