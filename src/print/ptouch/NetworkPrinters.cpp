#include "NetworkPrinters.h"

#include "PtouchModels.h"

#include <QSettings>

namespace printing::ptouch {
namespace {

const QString kGroup = QStringLiteral("DirectPrinters");

} // namespace

QString networkName(const NetworkPrinter& p)
{
    QString error;
    const auto a = parseDeviceAddress(p.address, &error);
    const QString where = !a ? p.address : a->port == 9100 ? a->host : QStringLiteral("%1:%2").arg(a->host).arg(a->port);
    return QStringLiteral("%1 at %2").arg(p.model, where);
}

std::vector<NetworkPrinter> networkPrinters()
{
    QSettings settings;
    std::vector<NetworkPrinter> out;
    const int n = settings.beginReadArray(kGroup);
    for (int i = 0; i < n; ++i) {
        settings.setArrayIndex(i);
        NetworkPrinter p{settings.value(QStringLiteral("address")).toString(), settings.value(QStringLiteral("model")).toString()};
        QString error;
        if (parseDeviceAddress(p.address, &error) && modelNamed(p.model))
            out.push_back(p);   // a hand-edited entry that makes no sense is left out
    }
    settings.endArray();
    return out;
}

std::optional<QString> addNetworkPrinter(const QString& address, const QString& model, QString* error)
{
    const auto a = parseDeviceAddress(address, error);
    if (!a)
        return std::nullopt;
    if (a->kind != DeviceAddress::Kind::Tcp) {
        *error = QStringLiteral("A network printer's address is tcp:HOST[:PORT], not \"%1\".").arg(address);
        return std::nullopt;
    }
    const Model* m = modelNamed(model);
    if (!m) {
        *error = QStringLiteral("Unknown printer model \"%1\"; these are known: %2.").arg(model, modelNames());
        return std::nullopt;
    }
    std::vector<NetworkPrinter> list = networkPrinters();
    std::erase_if(list, [&](const NetworkPrinter& p) { return p.address == a->text(); });
    list.push_back({a->text(), QString::fromLatin1(m->name)});
    QSettings settings;
    settings.beginWriteArray(kGroup, int(list.size()));
    for (int i = 0; i < int(list.size()); ++i) {
        settings.setArrayIndex(i);
        settings.setValue(QStringLiteral("address"), list[std::size_t(i)].address);
        settings.setValue(QStringLiteral("model"), list[std::size_t(i)].model);
    }
    settings.endArray();
    return networkName(list.back());
}

void forgetNetworkPrinters()
{
    QSettings().remove(kGroup);
}

} // namespace printing::ptouch
