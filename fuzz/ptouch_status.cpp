// What a P-touch printer sends back (status blocks, possibly with stray bytes between
// them): taken apart block by block and described as the user would read it.
#include "PtouchRun.h"
#include "PtouchSnmp.h"
#include "PtouchStatus.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace printing::ptouch;
    QByteArray pending;
    // Arrives in pieces, as USB packets do: the first byte chooses the piece size.
    const std::size_t piece = size ? 1 + data[0] % 64 : 1;
    for (std::size_t at = size ? 1 : 0; at < size; at += piece) {
        pending.append(reinterpret_cast<const char*>(data + at), qsizetype(std::min(piece, size - at)));
        while (auto s = takeStatus(&pending)) {
            (void)statusLine(QStringLiteral("PT-P700"), *s);
            (void)s->blocking();
            (void)s->tapeWidth();
        }
        if (pending.size() > 4 * kStatusSize)
            __builtin_trap();   // stray bytes must not pile up
    }
    // The same bytes as an SNMP answer (any request id the first bytes give).
    const QByteArray whole(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const auto value = snmpOctetValue(whole, size >= 4 ? qint32(data[0] | data[1] << 8 | data[2] << 16) : 1))
        (void)parseStatus(*value);
    if (size == kStatusSize)
        (void)parseStatus(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}

