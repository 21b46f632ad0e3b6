// glib's headers first: they use a word Qt's headers make a macro.
#include <umockdev.h>

#include "UsbPrinter.h"

#include <linux/ioctl.h>
#include <linux/usbdevice_fs.h>
#include <sys/ioctl.h>

#include <QByteArray>
#include <QMutex>
#include <QMutexLocker>

#include <cerrno>
#include <cstring>
#include <list>

namespace {

// Makes an endpoint stall on cue. halted lasts until the client clears it, while transfers keeps
// counting, so the remaining times strike at once after each clear. With after 3 and times 2,
// three transfers pass, the fourth fails, the first one after a clear fails again, and after a
// second clear transfers pass.
struct Halt {
    int after = -1;
    int times = 0;
    int transfers = 0;
    bool halted = false;

    // Whether this transfer fails with a stall.
    bool fails()
    {
        if (!halted && times > 0 && after >= 0 && transfers >= after) {
            halted = true;
            --times;
        }
        ++transfers;
        return halted;
    }
};

} // namespace

// What one mock device knows, shared by the ioctl handler, counts and haltEndpoint under lock. A
// submitted URB that is accepted sits in exactly one of the four lists, which holds a reference to
// it, until a reap hands it back and releases that reference. IN and OUT transfers without a
// result wait in the first two; discarding moves them to the last.
struct UsbBus::Device {
    SimPrinter* printer = nullptr;
    Halt haltOut;
    Halt haltIn;
    QString serial;
    bool kernelDriver = false;
    Counts counts;
    UMockdevIoctlBase* handler = nullptr;
    QMutex lock;
    std::list<UMockdevIoctlData*> waitingIn;    // IN transfers the printer has nothing for yet
    std::list<UMockdevIoctlData*> waitingOut;   // OUT transfers a stalled printer does not take
    std::list<UMockdevIoctlData*> done;
    std::list<UMockdevIoctlData*> discarded;
    QByteArray pending;   // said by the printer, not yet read
};

namespace {

usbdevfs_urb* urbOf(UMockdevIoctlData* d)
{
    return reinterpret_cast<usbdevfs_urb*>(d->data);
}

// What the printer has to say goes to IN transfers waiting for it.
void deliver(UsbBus::Device& dev)
{
    if (!dev.printer)
        return;
    QByteArray& pending = dev.pending;
    // Taken even when no transfer waits: what is left over stays in pending for the next one.
    pending += dev.printer->takeOutgoing();
    while (!pending.isEmpty() && !dev.waitingIn.empty()) {
        UMockdevIoctlData* d = dev.waitingIn.front();
        dev.waitingIn.pop_front();
        usbdevfs_urb* urb = urbOf(d);
        // Blocks are joined, not sent one by one: 96 pending bytes fill a 64-byte buffer and leave
        // 32 for the next transfer.
        const int n = std::min<int>(urb->buffer_length, int(pending.size()));
        std::memcpy(urb->buffer, pending.constData(), std::size_t(n));
        pending.remove(0, n);
        urb->actual_length = n;
        urb->status = 0;
        dev.done.push_back(d);
    }
}

// Builds a USB string descriptor: a length byte that includes the two header bytes, the type, then
// UTF-16 with the low byte first. PT-P700 has 7 characters, so its length is 16. The single length
// byte has room for at most 126 characters. Index 0 is the language list, and an index other than
// 0, 1 and 2 gives the serial.
QByteArray stringDescriptor(int index, const QString& serial)
{
    QByteArray d;
    if (index == 0) {
        d = QByteArray::fromHex("04030904");
        return d;
    }
    const QString text = index == 1 ? QStringLiteral("Brother") : index == 2 ? QStringLiteral("PT-P700") : serial;
    d.append(char(2 + 2 * text.size()));
    d.append(char(0x03));
    for (QChar c : text) {
        d.append(char(c.unicode() & 0xFF));
        d.append(char(c.unicode() >> 8));
    }
    return d;
}

// Takes the kernel's part for the USB device node. A request handled here is completed with a
// result and errno and returns TRUE; FALSE leaves it to umockdev. Transfers are asynchronous: a
// submit only queues the URB, and its outcome waits in the URB's status until a reap fetches it.
// The lock is held throughout, so the helpers called from here must not take it.
gboolean handleIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer data)
{
    auto& dev = *static_cast<UsbBus::Device*>(data);
    QMutexLocker lock(&dev.lock);
    const gulong request = umockdev_ioctl_client_get_request(client);
    UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
    // Read once on entry: an unplug that deliver brings about during this call counts from the
    // next one.
    const bool gone = dev.printer && dev.printer->unplugged();
    switch (request) {
    case USBDEVFS_GET_CAPABILITIES: {
        ++dev.counts.opens;   // libusb asks once for every handle it opens
        UMockdevIoctlData* d = umockdev_ioctl_data_resolve(arg, 0, sizeof(guint32), nullptr);
        *reinterpret_cast<guint32*>(d->data) = USBDEVFS_CAP_BULK_CONTINUATION | USBDEVFS_CAP_NO_PACKET_SIZE_LIM
                                               | USBDEVFS_CAP_REAP_AFTER_DISCONNECT | USBDEVFS_CAP_ZERO_PACKET;
        umockdev_ioctl_data_unref(d);
        umockdev_ioctl_client_complete(client, 0, 0);
        return TRUE;
    }
    case USBDEVFS_CLAIMINTERFACE:
        ++dev.counts.claims;
        umockdev_ioctl_client_complete(client, gone ? -1 : 0, gone ? ENODEV : 0);
        return TRUE;
    case USBDEVFS_RELEASEINTERFACE:
        ++dev.counts.releases;
        umockdev_ioctl_client_complete(client, 0, 0);
        return TRUE;
    case USBDEVFS_CLEAR_HALT: {
        UMockdevIoctlData* d = umockdev_ioctl_data_resolve(arg, 0, sizeof(guint32), nullptr);
        const guint32 endpoint = *reinterpret_cast<guint32*>(d->data);
        umockdev_ioctl_data_unref(d);
        ++dev.counts.clears;
        (endpoint & 0x80 ? dev.haltIn : dev.haltOut).halted = false;
        umockdev_ioctl_client_complete(client, 0, 0);
        return TRUE;
    }
    case USBDEVFS_RESET:
    case USBDEVFS_RESETEP:
    case USBDEVFS_SETINTERFACE:
    case USBDEVFS_SETCONFIGURATION:
        umockdev_ioctl_client_complete(client, 0, 0);
        return TRUE;
    case USBDEVFS_GETDRIVER: {
        // ENODATA is how usbfs says that no driver is bound.
        if (!dev.kernelDriver) {
            umockdev_ioctl_client_complete(client, -1, ENODATA);
            return TRUE;
        }
        UMockdevIoctlData* d = umockdev_ioctl_data_resolve(arg, 0, sizeof(usbdevfs_getdriver), nullptr);
        auto* g = reinterpret_cast<usbdevfs_getdriver*>(d->data);
        std::strcpy(g->driver, "usblp");
        umockdev_ioctl_data_unref(d);
        umockdev_ioctl_client_complete(client, 0, 0);
        return TRUE;
    }
    case USBDEVFS_IOCTL: {
        UMockdevIoctlData* d = umockdev_ioctl_data_resolve(arg, 0, sizeof(usbdevfs_ioctl), nullptr);
        const auto* io = reinterpret_cast<usbdevfs_ioctl*>(d->data);
        // Detaching and reattaching the kernel driver arrive wrapped in this request, and the flag
        // set here is what GETDRIVER then reports. Other codes succeed without effect.
        if (io->ioctl_code == int(USBDEVFS_DISCONNECT)) {
            ++dev.counts.detaches;
            dev.kernelDriver = false;
        } else if (io->ioctl_code == int(USBDEVFS_CONNECT)) {
            ++dev.counts.attaches;
            dev.kernelDriver = true;
        }
        umockdev_ioctl_data_unref(d);
        umockdev_ioctl_client_complete(client, 0, 0);
        return TRUE;
    }
    case USBDEVFS_SUBMITURB: {
        // What it said before it went can still be read.
        if (gone && dev.pending.isEmpty()) {
            umockdev_ioctl_client_complete(client, -1, ENODEV);
            return TRUE;
        }
        UMockdevIoctlData* d = umockdev_ioctl_data_resolve(arg, 0, sizeof(usbdevfs_urb), nullptr);
        usbdevfs_urb* urb = urbOf(d);
        UMockdevIoctlData* buffer = umockdev_ioctl_data_resolve(d, G_STRUCT_OFFSET(usbdevfs_urb, buffer), gsize(urb->buffer_length), nullptr);
        const auto* bytes = reinterpret_cast<const unsigned char*>(buffer->data);
        urb->status = 0;
        // A control URB's buffer starts with the 8-byte setup packet and the data follows it,
        // hence the copy to offset 8; actual_length counts the data alone. A request with no
        // answer ends in EPIPE, as when a device refuses it.
        if (urb->type == USBDEVFS_URB_TYPE_CONTROL) {
            // GET_DESCRIPTOR (string) is all the program asks: the serial number.
            const int type = bytes[3], index = bytes[2], length = bytes[6] | (bytes[7] << 8);
            QByteArray answer;
            if (bytes[0] == 0x80 && bytes[1] == 0x06 && type == 0x03)
                answer = stringDescriptor(index, dev.serial).left(length);
            if (answer.isEmpty()) {
                urb->status = -EPIPE;
                urb->actual_length = 0;
            } else {
                std::memcpy(static_cast<unsigned char*>(urb->buffer) + 8, answer.constData(), std::size_t(answer.size()));
                urb->actual_length = int(answer.size());
            }
            dev.done.push_back(d);
        } else if ((urb->endpoint & 0x80 ? dev.haltIn : dev.haltOut).fails()) {
            urb->status = -EPIPE;   // a halted endpoint takes and gives nothing
            urb->actual_length = 0;
            dev.done.push_back(d);
        } else if (urb->endpoint & 0x80) {
            dev.waitingIn.push_back(d);
        } else {
            const QByteArray sent(reinterpret_cast<const char*>(bytes), urb->buffer_length);
            const qsizetype taken = dev.printer ? dev.printer->feed(sent) : sent.size();
            if (taken < 0) {
                umockdev_ioctl_data_unref(buffer);
                umockdev_ioctl_data_unref(d);
                umockdev_ioctl_client_complete(client, -1, ENODEV);
                return TRUE;
            }
            // The bytes taken are already in the printer; only the URB stays open, until the
            // client discards it.
            if (taken < sent.size()) {
                dev.waitingOut.push_back(d);   // stalled: never completes
            } else {
                urb->actual_length = urb->buffer_length;
                dev.done.push_back(d);
            }
        }
        umockdev_ioctl_data_unref(buffer);
        // Runs after the feed so that a status request just sent can complete an IN transfer that
        // was already waiting.
        deliver(dev);
        umockdev_ioctl_client_complete(client, 0, 0);
        return TRUE;
    }
    // Both reap requests answer at once, the blocking one too, with EAGAIN when nothing is ready.
    // Discarded URBs go out before finished ones, and ENODEV comes only when both lists are empty,
    // so results from before an unplug still reach the client.
    case USBDEVFS_REAPURB:
    case USBDEVFS_REAPURBNDELAY: {
        deliver(dev);
        UMockdevIoctlData* d = nullptr;
        if (!dev.discarded.empty()) {
            d = dev.discarded.front();
            dev.discarded.pop_front();
            urbOf(d)->status = -ENOENT;
        } else if (!dev.done.empty()) {
            d = dev.done.front();
            dev.done.pop_front();
        }
        if (!d) {
            umockdev_ioctl_client_complete(client, -1, gone ? ENODEV : EAGAIN);
            return TRUE;
        }
        UMockdevIoctlData* ptr = umockdev_ioctl_data_resolve(arg, 0, sizeof(gpointer), nullptr);
        umockdev_ioctl_data_set_ptr(ptr, 0, d);
        umockdev_ioctl_data_unref(ptr);
        umockdev_ioctl_data_unref(d);
        umockdev_ioctl_client_complete(client, 0, 0);
        return TRUE;
    }
    case USBDEVFS_DISCARDURB: {
        const gulong address = gulong(*reinterpret_cast<void**>(arg->data));
        // Only waiting URBs can be cancelled; one already in done gets EINVAL and is reaped as
        // usual. The client names a URB by its own address, which client_addr keeps. The return
        // straight after erase matters, as the iterator is no longer valid.
        for (auto* list : {&dev.waitingIn, &dev.waitingOut}) {
            for (auto it = list->begin(); it != list->end(); ++it) {
                if ((*it)->client_addr == address) {
                    dev.discarded.push_back(*it);
                    list->erase(it);
                    umockdev_ioctl_client_complete(client, 0, 0);
                    return TRUE;
                }
            }
        }
        umockdev_ioctl_client_complete(client, -1, EINVAL);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

// Low byte first, as USB descriptors store numbers: 0x1234 becomes 3412.
QString hex16(int v)
{
    return QStringLiteral("%1%2").arg(v & 0xFF, 2, 16, QLatin1Char('0')).arg((v >> 8) & 0xFF, 2, 16, QLatin1Char('0'));
}

} // namespace

UsbBus::UsbBus()
{
    FTestbed = umockdev_testbed_new();
}

UsbBus::~UsbBus()
{
    auto* tb = static_cast<UMockdevTestbed*>(FTestbed);
    for (std::size_t i = 0; i < FDevices.size(); ++i) {
        // The same numbering as in add: index 0 is device 002. The handler is detached before the
        // Device it points at is destroyed with FDevices.
        const QByteArray node = QStringLiteral("/dev/bus/usb/001/%1").arg(i + 2, 3, 10, QLatin1Char('0')).toLatin1();
        if (FDevices[i]->handler) {
            umockdev_testbed_detach_ioctl(tb, node.constData(), nullptr);
            g_object_unref(FDevices[i]->handler);
        }
    }
    if (tb)
        g_object_unref(tb);
}

// index must name a device already added, counted from 0 in the order of adding. Bit 0x80 of
// endpoint picks the direction: 0x81 is IN, 0x02 is OUT. The new Halt starts counting from zero
// and lifts a stall in force.
void UsbBus::haltEndpoint(int index, int endpoint, int after, int times)
{
    Device& dev = *FDevices[std::size_t(index)];
    QMutexLocker lock(&dev.lock);
    Halt& h = endpoint & 0x80 ? dev.haltIn : dev.haltOut;
    h = Halt{after, times, 0, false};
}

UsbBus::Counts UsbBus::counts(int index) const
{
    QMutexLocker lock(&FDevices[std::size_t(index)]->lock);
    return FDevices[std::size_t(index)]->counts;
}

// Only a pointer to printer is kept, so it must live as long as the device is used.
bool UsbBus::addPrinter(SimPrinter& printer, int productId, const QString& serial, bool kernelDriver)
{
    // Printer class 7, subclass 1, bidirectional; bulk OUT 0x02 and IN 0x81 of 64 bytes.
    const QString descriptors = QStringLiteral("12010002000000") + QStringLiteral("40") + QStringLiteral("f904") + hex16(productId)
                                + QStringLiteral("0001010203") + QStringLiteral("01")
                                + QStringLiteral("09022000010100c032") + QStringLiteral("090400000207010200")
                                + QStringLiteral("07050202400000") + QStringLiteral("07058102400000");
    return add(descriptors, productId, serial, &printer, kernelDriver);
}

bool UsbBus::addDisk(int productId)
{
    // Mass storage, bulk-only: what a printer in its P-Lite mode shows.
    const QString descriptors = QStringLiteral("12010002000000") + QStringLiteral("40") + QStringLiteral("f904") + hex16(productId)
                                + QStringLiteral("0001010203") + QStringLiteral("01")
                                + QStringLiteral("09022000010100c032") + QStringLiteral("090400000208065000")
                                + QStringLiteral("07050202000200") + QStringLiteral("07058102000200");
    return add(descriptors, productId, QString(), nullptr, false);
}

bool UsbBus::add(const QString& descriptors, int productId, const QString& serial, SimPrinter* printer, bool kernelDriver)
{
    auto* tb = static_cast<UMockdevTestbed*>(FTestbed);
    if (!tb)
        return false;
    const int number = int(FDevices.size()) + 2;
    auto dev = std::make_unique<Device>();
    dev->printer = printer;
    dev->serial = serial;
    dev->kernelDriver = kernelDriver;
    const QString node = QStringLiteral("/dev/bus/usb/001/%1").arg(number, 3, 10, QLatin1Char('0'));
    // A disk has no printer and gets no handler: it is listed on the bus, but handleIoctl does not
    // serve it.
    if (printer) {
        dev->handler = umockdev_ioctl_base_new();
        // The handler keeps a raw pointer, which stays good when the unique_ptr is moved into
        // FDevices, since the Device itself does not move.
        g_signal_connect(dev->handler, "handle-ioctl", G_CALLBACK(handleIoctl), dev.get());
        if (!umockdev_testbed_attach_ioctl(tb, node.toLatin1().constData(), dev->handler, nullptr))
            return false;
    }
    // The number appears plain and padded, 2 and 002, and must agree with node. Serial and
    // descriptors are put in by one arg call, so a percent sign in the serial is not taken for a
    // placeholder.
    const QString record = QStringLiteral(
        "P: /devices/pci0000:00/usb1/1-%1\n"
        "N: bus/usb/001/%2\n"
        "E: SUBSYSTEM=usb\n"
        "E: DEVTYPE=usb_device\n"
        "E: DEVNAME=/dev/bus/usb/001/%2\n"
        "E: BUSNUM=001\n"
        "E: DEVNUM=%2\n"
        "E: PRODUCT=4f9/%3/100\n"
        "A: busnum=1\\n\n"
        "A: devnum=%4\\n\n"
        "A: bConfigurationValue=1\\n\n"
        "A: speed=12\\n\n"
        "A: idVendor=04f9\\n\n"
        "A: idProduct=%3\\n\n"
        "A: serial=%5\\n\n"
        "H: descriptors=%6\n")
        .arg(number).arg(number, 3, 10, QLatin1Char('0')).arg(productId, 4, 16, QLatin1Char('0')).arg(number)
        .arg(serial, descriptors);
    if (!umockdev_testbed_add_from_string(tb, record.toLatin1().constData(), nullptr))
        return false;
    FDevices.push_back(std::move(dev));
    return true;
}
