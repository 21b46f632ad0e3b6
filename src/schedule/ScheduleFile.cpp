/*
 * Reads a schedule from a path or from bytes, choosing the reader by the leading bytes and using
 * the name only to pick a delimiter. The path version checks the file, reads it within the size
 * bound and hands the bytes to the other. Failure gives nullopt, with a sentence in `error` where
 * a check here fails and the pointer is not null.
 */
#include "ScheduleFile.h"

#include "CsvReader.h"
#include "QuotedText.h"
#include "ScheduleLimits.h"
#include "SpreadsheetReader.h"

#include <QFile>
#include <QFileInfo>

namespace schedule {

std::optional<Schedule> readScheduleBytes(const QByteArray& bytes, const QString& name, const ReadOptions& options,
                                          QString* error)
{
    auto fail = [&](const QString& s) -> std::optional<Schedule> {
        if (error)
            *error = s;
        return std::nullopt;
    };
    // Repeated here because callers may bring bytes that never passed the file checks.
    if (bytes.size() > kMaxFileBytes)
        return fail(QStringLiteral("The file is larger than %1 MB.").arg(kMaxFileBytes / (1024 * 1024)));
    // Tested before the name is looked at, so a workbook named .csv still goes to the spreadsheet
    // reader.
    if (bytes.startsWith("PK\x03\x04") || bytes.startsWith("PK\x05\x06"))
        return readSpreadsheet(bytes, error);
    if (bytes.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        return fail(QStringLiteral("The file is an old Excel (XLS) file or is encrypted; save it as XLSX, ODS or CSV."));
    QChar delimiter = options.delimiter;
    // A delimiter set in the options wins over the suffix.
    if (delimiter.isNull() && name.endsWith(u".tsv", Qt::CaseInsensitive))
        delimiter = u'\t';
    auto sheet = readCsv(bytes, delimiter, error);
    if (!sheet)
        return std::nullopt;
    Schedule schedule;
    schedule.sheets.push_back(std::move(*sheet));
    return schedule;
}

std::optional<Schedule> readScheduleFile(const QString& path, const ReadOptions& options, QString* error)
{
    auto fail = [&](const QString& s) -> std::optional<Schedule> {
        if (error)
            *error = s;
        return std::nullopt;
    };
    const QFileInfo info(path);
    const QString shown = report::quotedText(info.fileName());
    if (!info.exists())
        return fail(QStringLiteral("There is no file %1.").arg(shown));
    // A directory exists too, so it passes the test above and is refused here.
    if (!info.isFile())
        return fail(QStringLiteral("%1 is not a file.").arg(shown));
    // Refuses a large file by its reported size, before any of it is read into memory.
    if (info.size() > kMaxFileBytes)
        return fail(QStringLiteral("The file %1 is larger than %2 MB.").arg(shown).arg(kMaxFileBytes / (1024 * 1024)));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("The file %1 cannot be read: %2.").arg(shown, file.errorString()));
    // Read to the bound and one byte past it: a file that grows while it is read is refused too.
    const QByteArray bytes = file.read(kMaxFileBytes + 1);
    if (bytes.size() > kMaxFileBytes)
        return fail(QStringLiteral("The file %1 is larger than %2 MB.").arg(shown).arg(kMaxFileBytes / (1024 * 1024)));
    return readScheduleBytes(bytes, info.fileName(), options, error);
}

} // namespace schedule
