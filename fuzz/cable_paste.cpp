// Clipboard text of any shape: the paste reader either takes every row as a sound entry or
// names one row and takes none.
#include "CableFlagPaste.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const TCablePaste pasted = parseCableRows(text, TCableLabel{});
    if (pasted.error.isEmpty() == pasted.entries.empty())
        std::abort();
    for (const TCableLabel& e : pasted.entries)
        if (CheckCableLabel(e) || e.PointA.contains(QLatin1Char('\n')) || !cableFlagEnds().contains(e.Ends))
            std::abort();
    return 0;
}
