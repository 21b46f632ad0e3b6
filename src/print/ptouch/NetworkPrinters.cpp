/*
 * Keeps the list of network tape printers in QSettings and tests whether one of them can be
 * reached. Adding and removing read the list through networkPrinters, change it in memory and have
 * writeList replace what was stored. The reader checks each entry again, because the settings can
 * be edited by hand. Entries have no separate key: removal and lookup go by the text networkName
 * makes from model and address. tryNetworkPrinter leaves the list alone and only returns a
 * sentence for the user.
 */
#include "NetworkPrinters.h"

#include "PtouchModels.h"
#include "PtouchSnmp.h"
#include "PtouchStatus.h"
#include "PtouchTcp.h"
#include "QuotedText.h"

#include <QDeadlineTimer>
#include <QLocale>
#include <QSettings>
#include <QTcpSocket>

#include <algorithm>

namespace printing::ptouch {
namespace {

const QString kGroup = QStringLiteral("DirectPrinters");

// Callers pass a list that came through networkPrinters, so entries the reader leaves out vanish
// from the settings at the next write.
void writeList(const std::vector<NetworkPrinter>& list)
{
    QSettings settings;
    settings.remove(kGroup);   // whatever lay past the bound goes too
    settings.beginWriteArray(kGroup, int(list.size()));
    for (int i = 0; i < int(list.size()); ++i) {
        settings.setArrayIndex(i);
        settings.setValue(QStringLiteral("address"), list[std::size_t(i)].address);
        settings.setValue(QStringLiteral("model"), list[std::size_t(i)].model);
    }
    settings.endArray();
}

} // namespace

QString networkName(const NetworkPrinter& p)
{
    QString error;
    const auto a = parseDeviceAddress(p.address, &error);
    // Port 9100 is left unsaid: host "label1" shows as "label1" on 9100 and as "label1:9101" on
    // 9101. An address that does not parse is shown as it stands. Names are compared exactly when
    // a printer is looked up or removed, so a change of this form also changes which names match.
    const QString where = !a ? p.address : a->port == 9100 ? a->host : QStringLiteral("%1:%2").arg(a->host).arg(a->port);
    return QStringLiteral("%1 at %2").arg(p.model, where);
}

std::vector<NetworkPrinter> networkPrinters(QString* note)
{
    QSettings settings;
    std::vector<NetworkPrinter> out;
    // The size is only what the file claims: the entries are read up to the bound.
    const int claimed = settings.beginReadArray(kGroup);
    // A negative size reads as an empty list.
    const int n = std::clamp(claimed, 0, kMaxNetworkPrinters);
    for (int i = 0; i < n; ++i) {
        settings.setArrayIndex(i);
        const QVariant address = settings.value(QStringLiteral("address"));
        const QVariant model = settings.value(QStringLiteral("model"));
        // The type is checked before converting: a missing key gives an invalid QVariant, and an
        // unquoted comma in an INI file makes a string list. Neither is taken for text.
        if (address.typeId() != QMetaType::QString || model.typeId() != QMetaType::QString)
            continue;
        NetworkPrinter p{address.toString(), model.toString()};
        // The length is tested first, so that overlong text never gets to the parser.
        if (p.address.size() > kMaxNetworkEntryText || p.model.size() > kMaxNetworkEntryText)
            continue;
        QString error;
        const auto a = parseDeviceAddress(p.address, &error);
        const Model* m = modelNamed(p.model);
        // A hand-edited entry that makes no sense is left out, and an address listed twice.
        if (!a || a->kind != DeviceAddress::Kind::Tcp || !m)
            continue;
        // Addresses are compared as stored text. The first entry wins, and the model of a later
        // one is dropped with it.
        if (std::any_of(out.begin(), out.end(), [&](const NetworkPrinter& q) { return q.address == p.address; }))
            continue;
        out.push_back(p);
    }
    settings.endArray();
    // `note` is written only in this case, so a caller has to pass it in empty to tell whether the
    // list was cut.
    if (claimed > kMaxNetworkPrinters) {
        const QString text = QStringLiteral("The saved list of network printers claims %1 entries; only the first %2 are read.")
                                 .arg(QLocale::c().toString(claimed), QString::number(kMaxNetworkPrinters));
        qWarning("%s", qPrintable(text));
        if (note)
            *note = text;
    }
    return out;
}

// Returns the display name of the saved entry, or nullopt with the reason in `error`. Unlike
// `note` above, `error` has to point to a string, as it is written without a null check.
std::optional<QString> addNetworkPrinter(const QString& address, const QString& model, QString* error)
{
    // What is saved must read back: no entry the list reader would leave out.
    if (address.size() > kMaxNetworkEntryText) {
        *error = QStringLiteral("The address %1 is longer than the %2 characters an address can have.")
                     .arg(report::quotedText(address)).arg(kMaxNetworkEntryText);
        return std::nullopt;
    }
    const auto a = parseDeviceAddress(address, error);
    if (!a)
        return std::nullopt;
    if (a->kind != DeviceAddress::Kind::Tcp) {
        *error = QStringLiteral("A network printer's address is tcp:HOST[:PORT], not %1.").arg(report::quotedText(address));
        return std::nullopt;
    }
    const Model* m = modelNamed(model);
    if (!m) {
        *error = QStringLiteral("Unknown printer model %1; these are known: %2.").arg(report::quotedText(model), modelNames());
        return std::nullopt;
    }
    std::vector<NetworkPrinter> list = networkPrinters();
    // The old entry goes before the count is taken, so adding a known address again replaces its
    // model and works even with a full list. The entry moves to the end.
    std::erase_if(list, [&](const NetworkPrinter& p) { return p.address == a->text(); });
    if (int(list.size()) >= kMaxNetworkPrinters) {
        *error = QStringLiteral("The list holds %1 network printers already; remove one first.").arg(kMaxNetworkPrinters);
        return std::nullopt;
    }
    // Saves the parsed address's own text and the table's model name, not what was typed; the
    // comparison above uses that same address form.
    list.push_back({a->text(), QString::fromLatin1(m->name)});
    writeList(list);
    return networkName(list.back());
}

bool removeNetworkPrinter(const QString& name)
{
    std::vector<NetworkPrinter> list = networkPrinters();
    // Every entry showing this name goes. Without a match the settings are not rewritten.
    const auto removed = std::erase_if(list, [&](const NetworkPrinter& p) { return networkName(p) == name; });
    if (removed == 0)
        return false;
    writeList(list);
    return true;
}

void forgetNetworkPrinters()
{
    // The whole group goes, including entries that networkPrinters would skip or not reach.
    QSettings().remove(kGroup);
}

std::optional<NetworkPrinter> networkPrinterNamed(const QString& name)
{
    // The settings are read anew on each call, so a printer removed in the meantime is not found.
    for (const NetworkPrinter& p : networkPrinters())
        if (networkName(p) == name)
            return p;
    return std::nullopt;
}

QString tryNetworkPrinter(const NetworkPrinter& p, int connectMs, int snmpMs, quint16 snmpPort)
{
    QString error;
    const auto a = parseDeviceAddress(p.address, &error);
    if (!a)
        return error;
    const QString name = networkName(p);
    // The lookup inside the same bound: a silent name server cannot hold the dialog longer
    // (QTcpSocket's own lookup in waitForConnected is not bounded).
    const QDeadlineTimer deadline(connectMs);
    QString lookupError;
    const auto addresses = lookupHost(a->host, deadline, &lookupError);
    if (!addresses || addresses->isEmpty()) {
        // An expired deadline tells a silent name server from a lookup that failed in time. A
        // connectMs of 2500 reads as "2.5 s".
        const QString why = deadline.hasExpired() ? QStringLiteral("no name server answered within %1 s").arg(QLocale::c().toString(connectMs / 1000.0, 'g', 3))
                                                  : QStringLiteral("its name could not be looked up");
        return QStringLiteral("%1 cannot be reached on port %2 (%3); it stays in the list until you remove it.")
            .arg(name).arg(a->port).arg(why);
    }
    QTcpSocket socket;
    socket.connectToHost(addresses->first(), a->port);
    // The connection gets what the lookup left over: with 3000 ms allowed and 1200 used, 1800
    // remain. The floor of 1 ms keeps the argument positive, since Qt takes -1 as no time limit.
    if (!socket.waitForConnected(int(std::max<qint64>(1, deadline.remainingTime())))) {
        // UnknownSocketError is the value a socket starts with, so a wait that ended with no
        // recorded error is also told as a timeout.
        const QString why = socket.error() == QAbstractSocket::SocketTimeoutError || socket.error() == QAbstractSocket::UnknownSocketError
                                ? QStringLiteral("no answer within %1 s").arg(QLocale::c().toString(connectMs / 1000.0, 'g', 3))
                                : socket.errorString().toLower();
        socket.abort();
        return QStringLiteral("%1 cannot be reached on port %2 (%3); it stays in the list until you remove it.")
            .arg(name).arg(a->port).arg(why);
    }
    socket.abort();   // nothing sent: the printer is not made to start a job
    // SNMP has its own port and its own time limit, which comes on top of connectMs. No answer is
    // not a failure here, as the connection has already shown that the print port is open; only
    // the tape stays unknown.
    const auto status = snmpStatus(a->host, snmpPort, snmpMs);
    if (!status)
        return QStringLiteral("%1 takes connections on port %2; it gives no SNMP answer, so its tape cannot be read before a run.")
            .arg(name).arg(a->port);
    return QStringLiteral("%1 takes connections on port %2 and answers SNMP: %3.").arg(name).arg(a->port).arg(tapeText(*status));
}

} // namespace printing::ptouch
