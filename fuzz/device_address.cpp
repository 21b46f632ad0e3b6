// The --device address as typed: any text is an address or one short sentence, and an
// address reads back as itself.
#include "PtouchDevice.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace printing::ptouch;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    QString error;
    const std::optional<DeviceAddress> a = parseDeviceAddress(text, &error);
    if (!a) {
        if (error.isEmpty() || error.size() > 200)
            __builtin_trap();   // a refusal is one sentence, quoting only a head of the text
        return 0;
    }
    QString again;
    const std::optional<DeviceAddress> b = parseDeviceAddress(a->text(), &again);
    if (!b || b->kind != a->kind || b->host != a->host || b->port != a->port || b->serial != a->serial)
        __builtin_trap();
    return 0;
}
