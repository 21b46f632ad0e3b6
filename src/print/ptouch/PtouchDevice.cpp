/*
 * Turns the text a user gives for a printer's place into a DeviceAddress and back, and opens the
 * connection it stands for. parseDeviceAddress chooses USB or TCP by the prefix and checks the
 * rest piece by piece, so openDevice gets an address already split into its parts. `error` is
 * written without a null test, so callers pass a real pointer.
 */
#include "PtouchDevice.h"

#include "PtouchTcp.h"
#ifdef TW_HAVE_LIBUSB
#include "PtouchUsb.h"
#endif

#include "QuotedText.h"

#include <QHostAddress>
#include <QRegularExpression>

namespace printing::ptouch {

// A port equal to kRawPort is left out. An IPv6 host gets its brackets back, because a port after
// a bare one would read as part of the address: host ::1 with port 80 gives tcp:[::1]:80.
QString DeviceAddress::text() const
{
    if (kind == Kind::Usb)
        return serial.isEmpty() ? QStringLiteral("usb") : QStringLiteral("usb:%1").arg(serial);
    const QString h = host.contains(u':') ? QStringLiteral("[%1]").arg(host) : host;
    return port == kRawPort ? QStringLiteral("tcp:%1").arg(h) : QStringLiteral("tcp:%1:%2").arg(h, QString::number(port));
}

namespace {

// A host name or IPv4 address: labels of letters, digits, "-" and "_", dots between them.
bool hostName(const QString& host)
{
    // The lookahead bounds the whole name at 253 characters. A label has 1 to 63 and neither
    // begins nor ends with a hyphen, so "a-b.c" passes while "-a" and "a..b" do not.
    static const QRegularExpression name(
        QStringLiteral("^(?=.{1,253}$)[A-Za-z0-9_]([A-Za-z0-9_-]{0,61}[A-Za-z0-9_])?(\\.[A-Za-z0-9_]([A-Za-z0-9_-]{0,61}[A-Za-z0-9_])?)*$"));
    return name.match(host).hasMatch();
}

// An IPv6 address, with at most an interface's name or number after "%" (QHostAddress would
// take any text there, brackets included).
bool ipv6(const QString& host)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9A-Fa-f:.]{2,45}$"));
    static const QRegularExpression zone(QStringLiteral("^[A-Za-z0-9_.-]{1,15}$"));
    // Without a "%" this is -1, and left(-1) is the whole text, so the digits test then covers all
    // of it.
    const qsizetype percent = host.indexOf(u'%');
    if (!digits.match(QStringView(host).left(percent)).hasMatch()
        || (percent >= 0 && !zone.match(QStringView(host).mid(percent + 1)).hasMatch()))
        return false;
    QHostAddress address;
    return host.size() <= 64 && address.setAddress(host.left(percent)) && address.protocol() == QAbstractSocket::IPv6Protocol;
}

} // namespace

std::optional<DeviceAddress> parseDeviceAddress(const QString& text, QString* error)
{
    DeviceAddress a;
    const auto bad = [&] {
        *error = QStringLiteral("The device must be usb, usb:SERIAL or tcp:HOST[:PORT], not %1.").arg(report::quotedText(text));
        return std::nullopt;
    };
    if (text == QStringLiteral("usb"))
        return a;
    if (text.startsWith(QStringLiteral("usb:"))) {
        a.serial = text.mid(4);
        // At least one character is required, so "usb:" alone is refused and an empty serial can
        // only come from plain "usb".
        static const QRegularExpression serial(QStringLiteral("^[A-Za-z0-9._-]{1,64}$"));
        if (!serial.match(a.serial).hasMatch())
            return bad();
        return a;
    }
    if (!text.startsWith(QStringLiteral("tcp:")))
        return bad();
    a.kind = DeviceAddress::Kind::Tcp;
    const QString rest = text.mid(4);
    QString portText;
    bool hasPort = false;
    if (rest.startsWith(u'[')) {   // [IPv6] or [IPv6]:PORT
        const qsizetype close = rest.indexOf(u']');
        if (close < 0)
            return bad();
        a.host = rest.mid(1, close - 1);
        const QString after = rest.mid(close + 1);
        if (!after.isEmpty() && !after.startsWith(u':'))
            return bad();
        // "[::1]:" counts as having a port, so its empty port text is refused below instead of
        // passing for the default.
        hasPort = !after.isEmpty();
        portText = after.mid(1);
        if (!ipv6(a.host))
            return bad();
    } else if (rest.count(u':') > 1) {   // a bare IPv6 address takes no port
        a.host = rest;
        if (!ipv6(a.host))
            return bad();
    } else {
        const qsizetype colon = rest.indexOf(u':');
        hasPort = colon >= 0;
        a.host = hasPort ? rest.left(colon) : rest;
        portText = hasPort ? rest.mid(colon + 1) : QString();
        if (!hostName(a.host))
            return bad();
    }
    if (hasPort) {
        // Digits only: "+80", " 80" or "80 " are no port numbers, whatever toInt would make of them.
        static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
        // Five digits at most keep toInt in range. 70000 gets as far as the range test, and text
        // that is not all digits becomes 0; both are refused.
        const int port = digits.match(portText).hasMatch() ? portText.toInt() : 0;
        if (port < 1 || port > 65535) {
            *error = QStringLiteral("The port must be a number from 1 to 65535, not %1.").arg(report::quotedText(portText));
            return std::nullopt;
        }
        a.port = quint16(port);
    }
    return a;
}

// `found` is written only once the connection is open. `timeoutMs` bounds the TCP connection
// alone; the USB branch does not use it.
std::unique_ptr<Transport> openDevice(const DeviceAddress& address, const Model* model, int timeoutMs,
                                      QString* error, const Model** found, const UsbPlace& place)
{
    if (address.kind == DeviceAddress::Kind::Tcp) {
        auto tcp = std::make_unique<TcpTransport>(address.host, address.port,
                                                  model ? QString::fromLatin1(model->name) : QString());
        if (!tcp->open(timeoutMs, error))
            return nullptr;
        if (found)
            *found = model;
        return tcp;
    }
#ifdef TW_HAVE_LIBUSB
    auto usb = std::make_unique<UsbTransport>();
    // A place with a nonzero address wins over the serial number in `address`.
    if (!(place.address != 0 ? usb->open(place, error) : usb->open(address.serial, error)))
        return nullptr;
    if (found)
        *found = usb->identifiedModel() ? usb->identifiedModel() : model;
    return usb;
#else
    (void)place;
    *error = QStringLiteral("This build cannot print by USB.");
    return nullptr;
#endif
}

} // namespace printing::ptouch
