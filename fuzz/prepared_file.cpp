// libFuzzer target for the prepared-output file reader: any bytes must give either a
// message or a report that writes back to a file which reads back the same.
#include "PreparedFile.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const report::PreparedFileResult first = report::parsePrepared(bytes, QStringLiteral("fuzz.tgp"));
    if (!first.ok()) {
        if (first.report || first.message.isEmpty())
            std::abort();
        return 0;
    }
    const QByteArray written = report::serializePrepared(*first.report);
    const report::PreparedFileResult second = report::parsePrepared(written, QStringLiteral("fuzz.tgp"));
    if (!second.ok() || !(*second.report == *first.report))
        std::abort();
    if (report::serializePrepared(*second.report) != written)
        std::abort();
    return 0;
}
