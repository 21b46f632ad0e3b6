/*
 * Tells an XLSX from an ODS archive by its members, then hands the opened zip to the matching
 * reader, turning each SpreadsheetRefusal into the error text and an empty result.
 */
#include "SpreadsheetReader.h"

#include "OdsReader.h"
#include "ScheduleLimits.h"
#include "SheetBuilder.h"
#include "XlsxReader.h"
#include "ZipReader.h"

namespace schedule {
namespace {

constexpr QByteArrayView kOdsMime = "application/vnd.oasis.opendocument.spreadsheet";

std::optional<SpreadsheetKind> kindOf(ZipReader& zip)
{
    // A mimetype member that is absent, over 256 bytes or unreadable gives nothing here, and the
    // choice falls to the XLSX test.
    if (const auto mime = zip.small(QStringLiteral("mimetype"), 256))
        if (mime->trimmed() == kOdsMime)
            return SpreadsheetKind::Ods;
    if (zip.has(QStringLiteral("[Content_Types].xml")))
        return SpreadsheetKind::Xlsx;
    return std::nullopt;
}

} // namespace

std::optional<SpreadsheetKind> spreadsheetKind(const QByteArray& bytes)
{
    ZipReader zip;
    if (!zip.open(bytes).isEmpty())
        return std::nullopt;
    return kindOf(zip);
}

std::optional<Schedule> readSpreadsheet(const QByteArray& bytes, QString* error)
{
    auto fail = [&](const QString& s) -> std::optional<Schedule> {
        if (error)
            *error = s;
        return std::nullopt;
    };
    if (bytes.size() > kMaxFileBytes)
        return fail(QStringLiteral("The file is larger than %1 MB.").arg(kMaxFileBytes / (1024 * 1024)));
    ZipReader zip;
    if (const QString refusal = zip.open(bytes); !refusal.isEmpty())
        return fail(refusal);
    const auto kind = kindOf(zip);
    if (!kind)
        return fail(QStringLiteral("The file is a zip archive but neither an XLSX nor an ODS spreadsheet."));
    // The readers share the one ZipReader, so what kindOf inflated already counts toward its
    // total. Exceptions of other types pass through to the caller.
    try {
        return *kind == SpreadsheetKind::Xlsx ? readXlsx(zip, bytes.size()) : readOds(zip, bytes.size());
    } catch (const SpreadsheetRefusal& r) {
        return fail(r.sentence);
    }
}

} // namespace schedule
