// The settings file holds the network printers a user added; anything may have written it.
// Read as the print dialog reads it: never a crash, never more than the bound, each entry a
// printer that can be listed and found again by its name.
#include "NetworkPrinters.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

QString settingsFile()
{
    static const QString path = [] {
        // A folder of this run's own, before anything asks where the settings are.
        const QString home = QDir::tempPath() + QStringLiteral("/fuzz-network-printers-%1").arg(QCoreApplication::applicationPid());
        QDir().mkpath(home);
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home));
        QCoreApplication::setOrganizationName(QStringLiteral("TagwrightFuzz"));
        QCoreApplication::setApplicationName(QStringLiteral("NetworkPrinters"));
        const QString file = QSettings().fileName();
        QDir().mkpath(QFileInfo(file).path());
        return file;
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace printing::ptouch;
    const QString path = settingsFile();
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    QSettings().sync();   // read afresh
    QString note;
    const std::vector<NetworkPrinter> list = networkPrinters(&note);
    if (list.size() > std::size_t(kMaxNetworkPrinters))
        std::abort();
    for (const NetworkPrinter& p : list) {
        if (p.address.size() > kMaxNetworkEntryText || p.model.size() > kMaxNetworkEntryText)
            std::abort();
        if (!networkPrinterNamed(networkName(p)))
            std::abort();
    }
    return 0;
}
