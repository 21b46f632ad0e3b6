// libFuzzer target for the job file reader: any bytes give either one sentence or a job whose
// every run passed its check, which writes back to bytes that read back the same job and
// write again byte for byte.
#include "JobFile.h"
#include "JobRuns.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const jobs::TJobFileResult first = jobs::parseJob(bytes, QStringLiteral("fuzz.tgj"));
    if (!first.ok()) {
        if (first.job || first.message.isEmpty() || first.message.contains(u'\n'))
            std::abort();
        return 0;
    }
    if (!jobs::jobLimitProblem(*first.job).isEmpty())
        std::abort();   // what opens must save
    const QByteArray written = jobs::serializeJob(*first.job);
    const jobs::TJobFileResult second = jobs::parseJob(written, QStringLiteral("fuzz.tgj"));
    if (!second.ok() || !(*second.job == *first.job))
        std::abort();
    if (jobs::serializeJob(*second.job) != written)
        std::abort();
    return 0;
}
