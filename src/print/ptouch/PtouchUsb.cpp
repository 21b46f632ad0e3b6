/*
 * Finds Brother label printers through libusb and carries a print job to one of them over a pair
 * of bulk endpoints. Discovery reads descriptors first and opens a device only when its serial
 * number or a connection is wanted. Both ways of opening end in claim(), which takes the interface
 * from the kernel driver; write() and read() then go through transfer(), which deals with stalls.
 * The libusb context and handle belong to the transport and are given back in close(), which
 * finish(), the destructor and each new open() call. A device found gone during a transfer is
 * remembered, so later transfers fail at once.
 */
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

// What a job needs from the descriptors. A negative interface means no usable printer interface,
// and 0 means an endpoint not found yet: address 0 is the control endpoint, so no bulk endpoint
// can have it.
struct Endpoints {
    int interface = -1;
    unsigned char out = 0;
    unsigned char in = 0;
    bool massStorage = false;
};

// Picks the first alternate setting of the printer class that has bulk endpoints in both
// directions; one with only an OUT endpoint is passed over. The result keeps interface -1 when
// none fits or no descriptor can be read.
Endpoints printerInterface(libusb_device* dev)
{
    Endpoints e;
    libusb_config_descriptor* config = nullptr;
    // A device that is not configured has no active configuration, so its first one is read
    // instead.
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
                // The direction is the top bit of the address: 0x81 is an IN endpoint, 0x02 an OUT
                // one. The first of each direction is kept.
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

// Needs an open handle, since the string is fetched from the device itself. A device without a
// serial number and a failed read both give an empty string, so callers cannot tell them apart.
QString serialOf(libusb_device_handle* h, const libusb_device_descriptor& desc)
{
    if (desc.iSerialNumber == 0)
        return {};
    unsigned char text[128] = {};
    const int n = libusb_get_string_descriptor_ascii(h, desc.iSerialNumber, text, sizeof text - 1);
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
    // Drops the list's reference to each device as well. A device that `visit` opened lives on
    // through its handle, but a bare device pointer must not be kept past this point.
    libusb_free_device_list(list, 1);
    // Stopping early also counts as success; false means only that the list could not be had.
    return true;
}

// What the descriptors say, without opening the device: no serial number yet.
std::optional<UsbPrinter> describe(libusb_device* dev, const libusb_device_descriptor& desc, Endpoints* endpoints)
{
    UsbPrinter p;
    p.productId = desc.idProduct;
    p.bus = libusb_get_bus_number(dev);
    p.address = libusb_get_device_address(dev);
    const Endpoints e = printerInterface(dev);
    // Tested before the interface, because a printer showing up as a disk need not have a printer
    // interface and would otherwise be dropped below. An unknown product with a printer interface
    // is kept, with whatever modelWithUsbId() gives.
    if (const Model* m = modelWithMassStorageId(desc.idProduct)) {
        p.model = m;
        p.massStorage = true;
    } else if (e.interface >= 0) {
        p.model = modelWithUsbId(desc.idProduct);
    } else {
        return std::nullopt;   // a Brother scanner, a label printer without a printer interface ...
    }
    if (endpoints)
        *endpoints = e;
    return p;
}

// Leaves the serial number out, since describe() has not read it; open() compares it once the
// device is open.
bool atPlace(const UsbPrinter& p, const UsbPlace& place)
{
    return !p.massStorage && p.bus == place.bus && p.address == place.address && p.productId == place.productId;
}

// `what` holds %1 for the printer and %2 for the libusb message. Both are filled in one call, so a
// percent sign inside the label is not taken for a placeholder.
QString usbError(const char* what, const UsbPrinter& p, int rc)
{
    return QString::fromUtf8(what).arg(p.label(), QString::fromUtf8(libusb_strerror(rc)));
}

} // namespace

QString UsbPrinter::label() const
{
    // The product id is padded to four hex digits: 0x00af gives "Brother printer 00af".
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
        auto p = describe(dev, desc, nullptr);
        if (!p)
            return true;
        libusb_device_handle* h = nullptr;
        // A printer that cannot be opened is still listed, with an empty serial number. One in
        // disk mode is not opened at all.
        if (!p->massStorage && libusb_open(dev, &h) == 0) {
            p->serial = serialOf(h, desc);
            libusb_close(h);
        }
        out.push_back(*p);
        return true;
    });
    libusb_exit(ctx);
    // Sorted by bus, then address, so the order does not hang on how libusb lists them: bus 1
    // address 9 comes before bus 2 address 3.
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

// The order matters: the interface is released before the kernel driver can bind to it again, the
// handle is closed after that, and the context goes last because the handle depends on it. Nulling
// both pointers lets finish() and the destructor each call this.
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

// The model outlives close(), so messages written after the job still name the printer.
QString UsbTransport::name() const
{
    const QString model = FModel ? QString::fromLatin1(FModel->name) : QStringLiteral("Brother printer");
    return QStringLiteral("the %1 on USB").arg(model);
}

bool UsbTransport::open(const QString& serial, QString* error)
{
    close();
    if (const int rc = libusb_init(&FContext); rc != 0) {
        // Left null so that the next close() does not exit a context that was never made.
        FContext = nullptr;
        *error = QStringLiteral("USB cannot be used here (%1).").arg(QString::fromUtf8(libusb_strerror(rc)));
        return false;
    }
    std::vector<UsbPrinter> printers, diskMode;
    // The first printer that fits stays open; the others were opened only for their serial.
    libusb_device_handle* chosen = nullptr;
    UsbPrinter chosenPrinter;
    Endpoints chosenEndpoints;
    int openError = 0;
    const bool listed = eachBrother(FContext, error, [&](libusb_device* dev, const libusb_device_descriptor& desc) {
        Endpoints e;
        auto p = describe(dev, desc, &e);
        if (!p)
            return true;
        if (p->massStorage) {
            diskMode.push_back(*p);
            return true;
        }
        libusb_device_handle* h = nullptr;
        const int rc = libusb_open(dev, &h);
        if (rc == 0)
            p->serial = serialOf(h, desc);
        // A printer that could not be opened has an empty serial here, so it does not match a
        // requested one; without a request it counts like the others.
        if (!serial.isEmpty() && p->serial != serial) {
            if (h)
                libusb_close(h);
            return true;
        }
        printers.push_back(*p);
        // The first match takes the place whether or not it opened. Testing `openError` too keeps
        // a second printer from slipping in after a first that failed; later matches are only
        // counted and closed.
        if (!chosen && !openError) {
            chosen = h;
            chosenPrinter = *p;
            chosenEndpoints = e;
            openError = rc;
        } else if (h) {
            libusb_close(h);
        }
        return true;
    });
    // Closes the chosen handle, which is not yet in FHandle and so out of close()'s reach. The
    // context stays until the next close().
    auto fail = [&](const QString& sentence) {
        if (chosen)
            libusb_close(chosen);
        *error = sentence;
        return false;
    };
    if (!listed)
        return fail(*error);
    if (printers.empty()) {
        if (!diskMode.empty())
            return fail(massStorageAdvice(diskMode.front()));
        if (!serial.isEmpty())
            return fail(QStringLiteral("No Brother tape printer with serial number %1 is connected by USB.").arg(serial));
        return fail(QStringLiteral("No Brother tape printer is connected by USB."));
    }
    // Refuses to guess between several printers, even if the first one opened well. Sorting keeps
    // the order of the names steady between runs.
    if (printers.size() > 1) {
        std::sort(printers.begin(), printers.end(), [](const UsbPrinter& a, const UsbPrinter& b) {
            return std::pair(a.bus, a.address) < std::pair(b.bus, b.address);
        });
        QStringList names;
        // A printer with a serial is shown in the form the option takes, as in "usb:A1B2C3
        // (PT-P700 (serial A1B2C3))"; one without has just its label.
        for (const UsbPrinter& p : printers)
            names << (p.serial.isEmpty() ? p.label() : QStringLiteral("usb:%1 (%2)").arg(p.serial, p.label()));
        return fail(QStringLiteral("There are %1 Brother tape printers on USB; choose one with --device usb:SERIAL: %2.")
                        .arg(printers.size()).arg(names.join(QStringLiteral(", "))));
    }
    if (openError != 0)
        return fail(usbError("The %1 on USB could not be opened (%2).", chosenPrinter, openError));
    // From here the handle belongs to the transport, and claim() closes it on failure.
    return claim(chosen, chosenPrinter, chosenEndpoints.interface, chosenEndpoints.out, chosenEndpoints.in, error);
}

// Tries the remembered bus, address and product first, then confirms the serial number. If the
// place is empty or holds another printer, the search by serial takes over, and it starts by
// closing the context made here.
bool UsbTransport::open(const UsbPlace& place, QString* error)
{
    close();
    if (const int rc = libusb_init(&FContext); rc != 0) {
        FContext = nullptr;
        *error = QStringLiteral("USB cannot be used here (%1).").arg(QString::fromUtf8(libusb_strerror(rc)));
        return false;
    }
    libusb_device_handle* handle = nullptr;
    UsbPrinter printer;
    Endpoints endpoints;
    int openError = 0;
    bool there = false;
    if (!eachBrother(FContext, error, [&](libusb_device* dev, const libusb_device_descriptor& desc) {
            Endpoints e;
            const auto p = describe(dev, desc, &e);
            if (!p || !atPlace(*p, place))
                return true;
            there = true;
            printer = *p;
            endpoints = e;
            openError = libusb_open(dev, &handle);
            // Ends the walk, so no further device is looked at.
            return false;
        }))
        return false;
    if (there && openError == 0) {
        libusb_device_descriptor desc{};
        // The descriptor is asked for again through the handle, as the one given to the visitor
        // ended with the walk.
        if (libusb_get_device_descriptor(libusb_get_device(handle), &desc) == 0)
            printer.serial = serialOf(handle, desc);
        // Two empty serials match as well, so a printer without one is accepted on its place and
        // product alone.
        if (printer.serial == place.serial)
            return claim(handle, printer, endpoints.interface, endpoints.out, endpoints.in, error);
        libusb_close(handle);   // another printer of the same model in its place
        there = false;
    }
    // Reached when the right device is there but would not open. That is reported as it is,
    // without a search by serial.
    if (there) {
        *error = usbError("The %1 on USB could not be opened (%2).", printer, openError);
        return false;
    }
    // Unplugged and plugged in again elsewhere: the printer with its serial, wherever it is.
    if (!place.serial.isEmpty())
        return open(place.serial, error);
    *error = QStringLiteral("The Brother tape printer found on USB is no longer connected.");
    return false;
}

// Takes ownership of the handle. The fields are set before the first step that can fail, so that
// close() can undo whatever was done.
bool UsbTransport::claim(libusb_device_handle* handle, const UsbPrinter& printer, int interface, unsigned char out,
                         unsigned char in, QString* error)
{
    FHandle = handle;
    FModel = printer.model;
    FInterface = interface;
    FOut = out;
    FIn = in;
    // The kernel's usblp driver holds the interface; it gets it back when the job is done.
    if (libusb_kernel_driver_active(FHandle, FInterface) == 1) {
        if (const int rc = libusb_detach_kernel_driver(FHandle, FInterface); rc != 0) {
            *error = usbError("The %1 on USB is held by the system's printer driver (%2).", printer, rc);
            close();
            return false;
        }
        // Tells close() to give the interface back to the kernel driver, also when the claim below
        // fails.
        FReattach = true;
    }
    if (const int rc = libusb_claim_interface(FHandle, FInterface); rc != 0) {
        *error = usbError("The %1 on USB is in use by another program (%2).", printer, rc);
        close();
        return false;
    }
    return true;
}

// One bulk transfer, with a second try after a stall. `done` counts the bytes of both tries;
// callers set it to 0 beforehand. Each try has the full wait, so a call can last about twice
// `timeoutMs`.
int UsbTransport::transfer(unsigned char endpoint, unsigned char* data, int size, int* done, int timeoutMs)
{
    // libusb takes a timeout of 0 as no limit at all, which would let a silent printer hang the
    // caller.
    const unsigned wait = unsigned(std::max(1, timeoutMs));
    const int rc = libusb_bulk_transfer(FHandle, endpoint, data, size, done, wait);
    if (rc != LIBUSB_ERROR_PIPE || libusb_clear_halt(FHandle, endpoint) != 0)
        return rc;
    // The printer halted the endpoint; cleared, what is left is tried once more.
    int more = 0;
    // Goes on after the bytes already moved: if 4096 of 16384 went before the stall, the second
    // try covers the other 12288. Its count goes into `more`, since libusb would overwrite the
    // first.
    const int again = libusb_bulk_transfer(FHandle, endpoint, data + *done, size - *done, &more, wait);
    *done += more;
    return again;
}

QString UsbTransport::transferError(int code) const
{
    if (code == LIBUSB_ERROR_NO_DEVICE)
        return QStringLiteral("it was unplugged");
    if (code == LIBUSB_ERROR_PIPE)
        return QStringLiteral("it stalled the USB transfer again after it was cleared");
    return QString::fromUtf8(libusb_strerror(code));
}

// Sends in chunks of at most 16 KiB: 40000 bytes go as 16384, 16384 and 7232. `stallMs` limits the
// wait for progress, not the whole job, so a slow printer that keeps taking data is not cut off.
// Empty data succeeds without a transfer.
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
        // libusb has one signature for both directions and so wants a writable pointer; an OUT
        // transfer only reads from it.
        const int rc = transfer(FOut, reinterpret_cast<unsigned char*>(const_cast<char*>(data.constData() + at)), n, &sent,
                                stallMs);
        // Counted before the result is looked at, because a timed-out transfer may have moved part
        // of the chunk. If 5000 bytes went, the next chunk starts at 5000 and nothing is printed
        // twice.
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

// Returns the first data that arrives, without waiting to fill the buffer. An empty result means
// either silence or failure; only the latter sets `error`.
QByteArray UsbTransport::read(int maxBytes, int timeoutMs, QString* error)
{
    if (!FHandle || FLost) {
        *error = QStringLiteral("it was unplugged");
        return {};
    }
    // The printers answer with empty packets while they have nothing to say.
    QDeadlineTimer deadline(timeoutMs);
    // At least 64 bytes, the largest bulk packet at full speed, since a packet bigger than the
    // buffer ends in an overflow error. Asking for 32 can therefore bring back up to 64.
    QByteArray out(std::max(maxBytes, 64), '\0');
    for (;;) {
        int got = 0;
        // Waits in slices of at most 500 ms: 1200 ms of silence takes about 500, 500 and 200. The
        // lower bound gives even a timeout of 0 one short try.
        const int wait = int(std::clamp<qint64>(deadline.remainingTime(), 1, 500));
        const int rc = transfer(FIn, reinterpret_cast<unsigned char*>(out.data()), int(out.size()), &got, wait);
        // A timeout is not an error here: the loop goes on until the deadline, and bytes that came
        // before it are still returned.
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
        // An empty packet returns at once, so without the pause the loop would spin; after a
        // timeout the wait has already been spent.
        if (rc == 0)
            QThread::msleep(5);   // an empty packet: nothing to say yet
    }
}

// write() uses blocking transfers, so nothing is queued here and there is nothing to wait for.
// Closing gives the interface back to the system; after that, write() and read() find no handle
// and fail.
bool UsbTransport::finish(int, QString*)
{
    close();
    return true;
}

} // namespace printing::ptouch
