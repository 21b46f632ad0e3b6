// The importer takes any schedule and any mapping: either one sentence, or pages; every row it
// leaves out is named by its row. Input: a byte choosing the label type, the mapping up to
// the first newline, then the schedule as CSV.
#include "ColumnMap.h"
#include "ScheduleFile.h"
#include "ScheduleImport.h"

#include <QByteArray>
#include <QString>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const auto types = labelimport::importTypes();
    const auto type = types[data[0] % types.size()].type;
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const qsizetype newline = rest.indexOf('\n');
    const QString map = QString::fromUtf8(newline < 0 ? rest : rest.left(newline));
    const QByteArray csv = newline < 0 ? QByteArray() : rest.mid(newline + 1);

    QString error;
    const auto file = schedule::readScheduleBytes(csv, QStringLiteral("fuzz.csv"), {}, &error);
    if (!file)
        return 0;
    const auto* sheet = file->sheet();
    if (!sheet)
        return 0;
    labelimport::TImportRequest request;
    request.sheet = sheet;
    request.columns = schedule::columnsOf(*sheet, (data[0] & 0x80) == 0);
    request.skipRefused = (data[0] & 0x40) != 0;
    auto mapping = schedule::parseMapping(map, labelimport::importFieldNames(type), request.columns, &error);
    if (!mapping)
        return 0;
    request.mapping = std::move(*mapping);
    (void)labelimport::previewRows(type, request, 20);
    report::Report rep;
    const auto outcome = labelimport::importRows(rep, type, request);
    if (!outcome.ok() && (outcome.error.isEmpty() || outcome.error.contains(u'\n') || rep.pages().size() != 0))
        std::abort();
    for (const QString& r : outcome.refused)
        if (!r.startsWith(QStringLiteral("Row ")) && !r.endsWith(QStringLiteral(" more rows were refused.")))
            std::abort();
    return 0;
}
