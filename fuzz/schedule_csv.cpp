// The CSV reader takes any bytes: either one short sentence, or rows within the bounds that,
// written back with every field quoted, read back the same.
#include "CsvReader.h"
#include "ScheduleLimits.h"

#include <QByteArray>
#include <QString>

#include <cstdlib>

namespace {

// Counts above the limits are findings; a count equal to the limit passes.
void checkBounds(const schedule::ScheduleSheet& sheet)
{
    if (sheet.rowCount() > schedule::kMaxRows || sheet.columnCount() > schedule::kMaxColumns)
        std::abort();
}

// Quoting each field lets commas, line breaks and quotes inside a cell survive the second reading:
// a"b is written as "a""b". Aborts on a cell that is too long or holds a NUL.
QByteArray quotedAgain(const schedule::ScheduleSheet& sheet)
{
    QByteArray out;
    for (int r = 0; r < sheet.rowCount(); ++r) {
        const QStringList row = sheet.row(r);
        for (qsizetype c = 0; c < row.size(); ++c) {
            if (row.at(c).size() > schedule::kMaxCellChars || row.at(c).contains(QChar(0)))
                std::abort();
            if (c > 0)
                out += ',';
            out += '"' + row.at(c).toUtf8().replace('"', "\"\"") + '"';
        }
        out += "\r\n";
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QString error;
    const auto sheet = schedule::readCsv(bytes, QChar(), &error);
    if (!sheet) {
        // A refusal must come with a message of 1 to 200 characters that ends in a full stop.
        if (error.isEmpty() || error.size() > 200 || !error.endsWith(u'.'))
            std::abort();
        return 0;
    }
    checkBounds(*sheet);
    const QByteArray again = quotedAgain(*sheet);
    // The comma is named outright because quotedAgain joins with commas, whatever separator the
    // first reading used.
    const auto back = schedule::readCsv(again, QChar(u','), &error);
    // Row counts are compared first, so the loop below asks back only for rows it has.
    if (!back || back->rowCount() != sheet->rowCount())
        std::abort();
    for (int r = 0; r < sheet->rowCount(); ++r)
        if (back->row(r) != sheet->row(r))
            std::abort();
    return 0;
}
