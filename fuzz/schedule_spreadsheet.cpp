// The spreadsheet readers take any file: either one short sentence or sheets within the
// bounds. The first byte of an input says what the rest is: 0 the file itself; 1, 2, 3 and 4
// an XML part (a worksheet, shared strings, an ODS content, ODS styles) put into an otherwise
// sound archive with right checksums, so that the fuzzer reaches the XML readers past the
// zip's checks.
#include "ScheduleFile.h"
#include "ScheduleLimits.h"

#include <QByteArray>
#include <QString>

#include <zlib.h>

#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// Low byte first, as zip stores its numbers: 0x0102 becomes the bytes 02 01.
void le16(QByteArray& out, unsigned v) { out += char(v & 0xFF); out += char((v >> 8) & 0xFF); }
// Low half first, so 0x04034b50 comes out as 50 4b 03 04, the "PK" mark that opens a member.
void le32(QByteArray& out, unsigned long v) { le16(out, unsigned(v & 0xFFFF)); le16(out, unsigned((v >> 16) & 0xFFFF)); }

// A zip archive of stored members.
QByteArray zipOf(const std::vector<std::pair<QByteArray, QByteArray>>& members)
{
    // One pass fills two buffers: out takes each member's header and bytes, directory takes the
    // matching central entry. Building both from the same crc, size and offset keeps them in
    // agreement; the directory can only follow once the last member is written.
    QByteArray out, directory;
    for (const auto& [name, data] : members) {
        // Taken over the plain bytes. Members are stored with method 0, so the compressed and
        // uncompressed sizes written below are the same number.
        const unsigned long crc = crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size()));
        // Read before the header is written, because the central entry must point at the header's
        // first byte. After a "mimetype" member of 46 bytes, the next offset is 30 + 8 + 46 = 84.
        const qsizetype offset = out.size();
        le32(out, 0x04034b50); le16(out, 20); le16(out, 0); le16(out, 0); le16(out, 0); le16(out, 0);
        le32(out, crc); le32(out, data.size()); le32(out, data.size()); le16(out, unsigned(name.size())); le16(out, 0);
        out += name;
        out += data;
        le32(directory, 0x02014b50); le16(directory, 20); le16(directory, 20); le16(directory, 0); le16(directory, 0);
        le16(directory, 0); le16(directory, 0); le32(directory, crc); le32(directory, data.size()); le32(directory, data.size());
        le16(directory, unsigned(name.size())); le16(directory, 0); le16(directory, 0); le16(directory, 0); le16(directory, 0);
        le32(directory, 0); le32(directory, offset);
        directory += name;
    }
    // The end record needs the directory's start, so it is noted before the directory is appended.
    const qsizetype at = out.size();
    out += directory;
    // The entry count appears twice, for this disk and for the whole archive; with a single disk
    // both are the member count.
    le32(out, 0x06054b50); le16(out, 0); le16(out, 0); le16(out, unsigned(members.size())); le16(out, unsigned(members.size()));
    le32(out, directory.size()); le32(out, at); le16(out, 0);
    return out;
}

const QByteArray kTypes = R"(<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>)";
const QByteArray kRoot = R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)";
const QByteArray kWorkbook = R"(<?xml version="1.0"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>)";
// rId1 is the id the sheet in kWorkbook refers to, so the two must change together. One target is
// absolute and the other relative to xl/, which takes the reader through both forms.
const QByteArray kWorkbookRels = R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/worksheets/sheet1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/></Relationships>)";
// The one cell is of type "s" with value 0, an index into the shared strings. That makes a fuzzed
// strings part matter to the result, and with kStrings the cell reads "a".
const QByteArray kSheet = R"(<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData><row r="1"><c r="A1" t="s"><v>0</v></c></row></sheetData></worksheet>)";
// Cells that keep only their values, so that every one is shown through the styles.
const QByteArray kOdsContent = R"(<?xml version="1.0"?><office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"><office:automatic-styles><style:style style:name="ce1" style:family="table-cell" style:parent-style-name="Three"/></office:automatic-styles><office:body><office:spreadsheet><table:table table:name="S"><table:table-column table:default-cell-style-name="Default"/><table:table-row><table:table-cell office:value-type="float" office:value="-1234.5678" table:style-name="ce1"/><table:table-cell office:value-type="float" office:value="0.125" table:style-name="N1"/><table:table-cell office:value-type="percentage" office:value="0.5"/><table:table-cell office:value-type="date" office:date-value="2024-03-02T14:30:00" table:style-name="Date"/><table:table-cell office:value-type="time" office:time-value="PT14H30M00S" table:style-name="Time"/></table:table-row></table:table></office:spreadsheet></office:body></office:document-content>)";
const QByteArray kStrings = R"(<?xml version="1.0"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><t>a</t></si></sst>)";

// Turns a fuzzer input into the bytes of a file, with the first byte as selector and the rest as
// payload.
QByteArray fileOf(const QByteArray& input)
{
    // Without this, at(0) below would read past the end of an empty input.
    if (input.isEmpty())
        return input;
    const QByteArray part = input.mid(1);
    switch (input.at(0)) {
    case 1:
    case 2:
        // Only one part is replaced: selector 1 puts the payload in the worksheet and keeps
        // kStrings, selector 2 puts it in the strings and keeps kSheet.
        return zipOf({{"[Content_Types].xml", kTypes}, {"_rels/.rels", kRoot}, {"xl/workbook.xml", kWorkbook},
                      {"xl/_rels/workbook.xml.rels", kWorkbookRels},
                      {"xl/worksheets/sheet1.xml", input.at(0) == 1 ? part : kSheet},
                      {"xl/sharedStrings.xml", input.at(0) == 2 ? part : kStrings}});
    case 3:
        // The mimetype member comes first and uncompressed, as OpenDocument packages require.
        return zipOf({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}, {"content.xml", part}});
    case 4:
        // The fixed content names styles such as Three, N1, Date and Time, which a fuzzed styles
        // part may define, so its number and date formats get applied to real values.
        return zipOf({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}, {"content.xml", kOdsContent},
                      {"styles.xml", part}});
    // Any other first byte, not just 0, lands here and is dropped. A real spreadsheet used as a
    // seed therefore needs one extra byte in front.
    default:
        return part;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray file = fileOf(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    QString error;
    // The name is the same for each selector, ODS archives included, so it says nothing of which
    // format the bytes hold.
    const auto schedule = schedule::readScheduleBytes(file, QStringLiteral("fuzz.xlsx"), {}, &error);
    if (!schedule) {
        // A refusal needs a message of 1 to 300 characters ending in a full stop.
        if (error.isEmpty() || error.size() > 300 || !error.endsWith(u'.'))
            std::abort();
        return 0;
    }
    for (const schedule::ScheduleSheet& sheet : schedule->sheets) {
        // The bounds hold for each sheet by itself; nothing here limits their sum.
        if (sheet.rowCount() > schedule::kMaxRows || sheet.columnCount() > schedule::kMaxColumns)
            std::abort();
        for (int r = 0; r < sheet.rowCount(); ++r)
            for (const QString& cell : sheet.row(r))
                if (cell.size() > schedule::kMaxCellChars)
                    std::abort();
    }
    return 0;
}
