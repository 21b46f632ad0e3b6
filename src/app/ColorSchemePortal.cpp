/*
 * Learns whether the desktop prefers dark or light by one asynchronous D-Bus call. The bus address
 * is worked out from the environment first, and an empty one ends the attempt before any
 * connection is made. The connection is kept under a fixed name until the reply handler closes it
 * and unwraps the value. Built without TW_HAVE_DBUS, asking does nothing and the callback is never
 * run.
 */
#include "ColorSchemePortal.h"

#include <QFileInfo>
#include <QObject>
#include <QStringList>

#ifdef TW_HAVE_DBUS
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#endif

namespace style {
namespace {

// A D-Bus address value: bytes other than these are written as %XX.
QString escapedAddressValue(const QString& value)
{
    QString out;
    // Works on UTF-8 bytes, not characters: a space becomes %20 and "ü" becomes %c3%bc.
    for (const char c : value.toUtf8()) {
        // Where char is signed, a byte above 0x7F would otherwise be negative and widen to a huge
        // number in the hex output.
        const auto u = static_cast<unsigned char>(c);
        if ((u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || c == '-' || c == '_'
            || c == '/' || c == '.' || c == '*')
            out += QLatin1Char(c);
        else
            out += QStringLiteral("%%1").arg(unsigned(u), 2, 16, QLatin1Char('0'));
    }
    return out;
}

} // namespace

QString sessionBusAddress()
{
    // A variable that is set decides alone: if only autolaunch entries are in it, the result is
    // empty and XDG_RUNTIME_DIR is not tried.
    if (qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS")) {
        // libdbus would start dbus-launch for an autolaunch entry.
        QStringList usable;
        for (const QString& entry : qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS").split(u';', Qt::SkipEmptyParts))
            if (!entry.startsWith(QLatin1String("autolaunch:")))
                usable << entry;
        return usable.join(u';');
    }
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        return {};
    const QString socket = runtime + QStringLiteral("/bus");
    // Something that exists but is neither a directory nor a regular file is taken to be the
    // socket.
    if (!QFileInfo(socket).exists() || QFileInfo(socket).isDir() || QFileInfo(socket).isFile())
        return {};
    return QStringLiteral("unix:path=") + escapedAddressValue(socket);
}

void askPortalColorScheme(QObject* context, std::function<void(ColorScheme)> answer)
{
#ifdef TW_HAVE_DBUS
    const QString address = sessionBusAddress();
    if (address.isEmpty())
        return;
    const QString name = QStringLiteral("tagwright-colour-scheme");
    QDBusConnection bus = QDBusConnection::connectToBus(address, name);
    if (!bus.isConnected()) {
        // Qt keeps even a failed connection under its name, and a later connectToBus with that
        // name would get it back.
        QDBusConnection::disconnectFromBus(name);
        return;
    }
    QDBusMessage read = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Read"));
    read << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme");
    // A portal that is slow to start is not waited for long: the window is up by then.
    constexpr int kTimeoutMs = 3000;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(read, kTimeoutMs), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [watcher, name, answer = std::move(answer)] {
                         // Deferred, because this code runs inside the watcher's own signal.
                         watcher->deleteLater();
                         const QDBusPendingReply<QDBusVariant> reply = *watcher;
                         QDBusConnection::disconnectFromBus(name);
                         if (reply.isError())
                             return;
                         // Portals before version 2 wrap the value in a second variant.
                         QVariant v = reply.value().variant();
                         // Peels at most two further layers; a plain number skips the loop.
                         for (int i = 0; i < 2 && v.canConvert<QDBusVariant>(); ++i)
                             v = v.value<QDBusVariant>().variant();
                         bool ok = false;
                         const uint scheme = v.toUInt(&ok);
                         // 1 means dark and 2 light. Any other value, such as 0 for no preference,
                         // leaves the callback uncalled.
                         if (ok && scheme == 1)
                             answer(ColorScheme::Dark);
                         else if (ok && scheme == 2)
                             answer(ColorScheme::Light);
                     });
#else
    Q_UNUSED(context);
    Q_UNUSED(answer);
#endif
}

} // namespace style
