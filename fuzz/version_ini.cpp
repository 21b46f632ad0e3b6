// The version file comes from the network: reading it must never crash, and a setup name
// accepted as bare must never lead out of its folder.
#include "IniReader.h"
#include "UpdateCheck.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto ini = updates::IniReader::fromText(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    (void)ini.ReadInteger(QStringLiteral("VersInfo"), QStringLiteral("Revision"), 0);
    (void)ini.ReadInt64(QStringLiteral("Win64"), QStringLiteral("FileSize"), 0);
    (void)ini.readString(QStringLiteral("Win64"), QStringLiteral("Checksum"), QString());
    const QString name = ini.readString(QStringLiteral("Win64"), QStringLiteral("FileName"), QString());
    if (updates::isBareFileName(name)) {
        const QString path = QDir::cleanPath(QStringLiteral("/base/tmp/") + name);
        if (QFileInfo(path).path() != QStringLiteral("/base/tmp") || name.contains(QLatin1Char('/'))
            || name.contains(QLatin1Char('\\')))
            std::abort();
    }
    return 0;
}
