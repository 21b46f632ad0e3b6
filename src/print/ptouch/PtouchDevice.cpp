#include "PtouchDevice.h"

#include "PtouchTcp.h"
#ifdef TW_HAVE_LIBUSB
#include "PtouchUsb.h"
#endif

#include <QRegularExpression>

namespace printing::ptouch {

QString DeviceAddress::text() const
{
    if (kind == Kind::Usb)
        return serial.isEmpty() ? QStringLiteral("usb") : QStringLiteral("usb:%1").arg(serial);
    const QString h = host.contains(u':') ? QStringLiteral("[%1]").arg(host) : host;
    return port == kRawPort ? QStringLiteral("tcp:%1").arg(h) : QStringLiteral("tcp:%1:%2").arg(h).arg(port);
}

std::optional<DeviceAddress> parseDeviceAddress(const QString& text, QString* error)
{
    DeviceAddress a;
    const QString bad = QStringLiteral("The device must be usb, usb:SERIAL or tcp:HOST[:PORT], not \"%1\".").arg(text);
    if (text == QStringLiteral("usb"))
        return a;
    if (text.startsWith(QStringLiteral("usb:"))) {
        a.serial = text.mid(4);
        static const QRegularExpression serial(QStringLiteral("^[A-Za-z0-9._-]{1,64}$"));
        if (!serial.match(a.serial).hasMatch()) {
            *error = bad;
            return std::nullopt;
        }
        return a;
    }
    if (!text.startsWith(QStringLiteral("tcp:"))) {
        *error = bad;
        return std::nullopt;
    }
    a.kind = DeviceAddress::Kind::Tcp;
    QString rest = text.mid(4);
    QString portText;
    if (rest.startsWith(u'[')) {   // [IPv6]:port
        const qsizetype close = rest.indexOf(u']');
        if (close < 0) {
            *error = bad;
            return std::nullopt;
        }
        a.host = rest.mid(1, close - 1);
        const QString after = rest.mid(close + 1);
        if (!after.isEmpty()) {
            if (!after.startsWith(u':')) {
                *error = bad;
                return std::nullopt;
            }
            portText = after.mid(1);
        }
    } else {
        const qsizetype colon = rest.lastIndexOf(u':');
        if (colon >= 0 && rest.indexOf(u':') == colon) {
            a.host = rest.left(colon);
            portText = rest.mid(colon + 1);
        } else {
            a.host = rest;
        }
    }
    static const QRegularExpression host(QStringLiteral("^[A-Za-z0-9._:%-]{1,253}$"));
    if (!host.match(a.host).hasMatch() || a.host.startsWith(u'-')) {
        *error = bad;
        return std::nullopt;
    }
    if (!portText.isNull()) {
        bool ok = false;
        const int port = portText.toInt(&ok, 10);
        if (!ok || port < 1 || port > 65535) {
            *error = QStringLiteral("The port must be a number from 1 to 65535, not \"%1\".").arg(portText);
            return std::nullopt;
        }
        a.port = quint16(port);
    }
    return a;
}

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
