/*
 * Converts a table between its in-memory form and a little-endian byte stream, and refuses a
 * stream that doesn't match the layout exactly. Both directions take their offsets from the same
 * width helpers, so a record is laid out and picked apart by one set of rules. Writing builds each
 * record in a zeroed buffer and appends it; reading moves a bounds-checked cursor through markers,
 * definitions and records, and stops at the first mismatch with a reason.
 */
#include "TableStream.h"

#include <cstring>

namespace tablestream {
namespace {

constexpr std::int32_t kFieldsMarker = 1;
constexpr std::int32_t kRecordsMarker = 2;
constexpr std::int32_t kEndMarker = 0;
constexpr std::int64_t kDateTimeBytes = 8;
constexpr std::int64_t kTrailerBytes = 8;   // record number and bookmark flag

// Gives the width of a field inside a record, present or not: a string of size 10 takes 11 bytes
// with its terminator. The -1 for an unknown type or a negative size makes recordSize fail as a
// whole.
std::int64_t fieldBytes(const FieldDef& f)
{
    switch (f.type) {
    case ftString:
        return f.size >= 0 ? std::int64_t(f.size) + 1 : -1;
    case ftDateTime:
        return kDateTimeBytes;
    default:
        return -1;
    }
}

// Rounds up to whole bytes: 8 fields need 1 byte, 9 need 2.
std::int64_t maskBytes(std::size_t fieldCount)
{
    return std::int64_t((fieldCount + 7) / 8);
}

void putInt(std::vector<std::uint8_t>& out, std::int32_t v)
{
    // Shifting an unsigned copy emits the low byte first whatever the byte order of the host.
    const auto u = std::uint32_t(v);
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t(u >> (8 * i)));
}

std::int32_t getInt(const std::uint8_t* p)
{
    // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would be
    // shifted into the sign bit.
    const std::uint32_t u = std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8
        | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
    return std::int32_t(u);
}

void putDouble(std::uint8_t* p, double v)
{
    std::uint64_t u = 0;
    // memcpy takes over the bit pattern without breaking the aliasing rules, and the shifts then
    // fix the byte order.
    std::memcpy(&u, &v, sizeof u);
    for (int i = 0; i < 8; ++i)
        p[i] = std::uint8_t(u >> (8 * i));
}

double getDouble(const std::uint8_t* p)
{
    std::uint64_t u = 0;
    for (int i = 0; i < 8; ++i)
        u |= std::uint64_t(p[i]) << (8 * i);
    double v = 0;
    std::memcpy(&v, &u, sizeof v);
    return v;
}

// Reads from a byte range; every read is checked against what is left.
class Cursor {
public:
    Cursor(const std::uint8_t* data, std::size_t size) : FData(data), FSize(size) {}

    std::size_t pos() const { return FPos; }
    // Cannot wrap below zero, because readInt and skip test the remaining bytes before they
    // advance FPos.
    std::size_t left() const { return FSize - FPos; }
    const std::uint8_t* here() const { return FData + FPos; }

    bool readInt(std::int32_t& v)
    {
        if (left() < 4)
            return false;
        v = getInt(here());
        FPos += 4;
        return true;
    }
    bool skip(std::size_t n)
    {
        if (left() < n)
            return false;
        FPos += n;
        return true;
    }

private:
    const std::uint8_t* FData = nullptr;
    std::size_t FSize = 0;
    std::size_t FPos = 0;
};

std::string at(const Cursor& c)
{
    return " at byte " + std::to_string(c.pos());
}

// Always returns false, so a caller can set the reason and leave in one statement.
bool fail(std::string& error, std::string reason)
{
    error = std::move(reason);
    return false;
}

} // namespace

// Adds mask, fields and trailer. A string of size 10 and a date-time give 1 + 11 + 8 + 8 = 28
// bytes.
std::int64_t recordSize(const std::vector<FieldDef>& fields)
{
    std::int64_t size = maskBytes(fields.size());
    for (const FieldDef& f : fields) {
        const std::int64_t n = fieldBytes(f);
        if (n < 0)
            return -1;
        size += n;
    }
    return size + kTrailerBytes;
}

std::string cutUtf8(const std::string& text, std::size_t maxBytes)
{
    // Without a zero byte find returns npos, and substr then takes the whole text.
    std::string s = text.substr(0, text.find('\0'));
    if (s.size() <= maxBytes)
        return s;
    // s[cut] is the first byte to be dropped; it exists because s is longer than maxBytes. If it
    // is a continuation byte, the cut would split a character. For the bytes 61 C3 A9 and maxBytes
    // 2, s[2] is A9, so back moves to 1, where C3 starts the character, and only 61 is kept.
    std::size_t cut = maxBytes;
    // Step back over at most three continuation bytes to the start of the split character;
    // malformed text (longer runs) is cut where it is.
    std::size_t back = cut;
    for (int i = 0; i < 3 && back > 0 && (std::uint8_t(s[back]) & 0xC0) == 0x80; ++i)
        --back;
    if ((std::uint8_t(s[back]) & 0xC0) != 0x80)
        cut = back;
    s.resize(cut);
    return s;
}

std::vector<std::uint8_t> write(const Table& table)
{
    std::vector<std::uint8_t> out;
    putInt(out, kFieldsMarker);
    putInt(out, std::int32_t(table.fields.size()));
    for (const FieldDef& f : table.fields) {
        putInt(out, std::int32_t(f.name.size()));
        out.insert(out.end(), f.name.begin(), f.name.end());
        putInt(out, f.size);
        putInt(out, f.type);
        putInt(out, f.required);
    }
    putInt(out, kRecordsMarker);
    const std::int64_t recSize = recordSize(table.fields);
    if (recSize < 0) {
        // Definitions this format cannot hold get no records rather than a broken block.
        putInt(out, 0);
        putInt(out, kEndMarker);
        return out;
    }
    putInt(out, std::int32_t(recSize * std::int64_t(table.rows.size())));
    const std::int64_t mask = maskBytes(table.fields.size());
    std::int32_t number = 0;
    for (const std::vector<Cell>& row : table.rows) {
        // The zero fill supplies the string terminators, the clear presence bits, the content of
        // absent fields and the last four trailer bytes, so the loop writes only what is present.
        std::vector<std::uint8_t> rec(std::size_t(recSize), 0);
        std::size_t off = std::size_t(mask);
        for (std::size_t i = 0; i < table.fields.size(); ++i) {
            const FieldDef& f = table.fields[i];
            const Cell* cell = i < row.size() ? &row[i] : nullptr;
            if (cell && cell->present) {
                // Field index 8 lands in byte 1, bit 0.
                rec[i / 8] |= std::uint8_t(1u << (i % 8));
                if (f.type == ftString) {
                    const std::string s = cutUtf8(cell->text, std::size_t(f.size));
                    std::memcpy(rec.data() + off, s.data(), s.size());
                } else {
                    putDouble(rec.data() + off, cell->dateTime);
                }
            }
            // Advances for absent fields too, since every field keeps its fixed place in the
            // record.
            off += std::size_t(fieldBytes(f));
        }
        // The record number counts from 0, low byte first, and read insists on this sequence.
        const std::vector<std::uint8_t> num{std::uint8_t(number), std::uint8_t(number >> 8),
                                            std::uint8_t(number >> 16), std::uint8_t(number >> 24)};
        std::memcpy(rec.data() + off, num.data(), 4);
        out.insert(out.end(), rec.begin(), rec.end());
        ++number;
    }
    putInt(out, kEndMarker);
    return out;
}

bool read(const std::uint8_t* data, std::size_t size, Table& table, std::string& error)
{
    // Drops earlier content. After a failure the table may still hold the definitions and records
    // read up to that point, so callers must go by the return value.
    table = Table{};
    Cursor c(data, size);
    std::int32_t v = 0;

    if (!c.readInt(v))
        return fail(error, "the stream is empty or ends before its first marker");
    if (v != kFieldsMarker)
        return fail(error, "the field definitions marker is " + std::to_string(v) + " instead of 1");
    // Four int32 values and a name of at least one byte make up the 17 bytes used as the minimum
    // below.
    std::int32_t count = 0;
    if (!c.readInt(count))
        return fail(error, "the stream ends before the field count");
    // Each definition takes at least 17 bytes, which bounds the count by the data.
    if (count <= 0 || std::size_t(count) > c.left() / 17)
        return fail(error, "the field count " + std::to_string(count) + " does not fit the stream");

    for (std::int32_t i = 0; i < count; ++i) {
        const std::string which = "field definition " + std::to_string(i + 1);
        FieldDef f;
        std::int32_t len = 0;
        if (!c.readInt(len))
            return fail(error, "the stream ends inside " + which);
        // The sign is tested before the cast, which would turn a negative length into a huge
        // unsigned one.
        if (len <= 0 || std::size_t(len) > c.left())
            return fail(error, which + " has a name length of " + std::to_string(len)
                                   + " that does not fit the stream");
        f.name.assign(reinterpret_cast<const char*>(c.here()), std::size_t(len));
        c.skip(std::size_t(len));
        if (!c.readInt(f.size) || !c.readInt(f.type) || !c.readInt(f.required))
            return fail(error, "the stream ends inside " + which);
        if (f.type != ftString && f.type != ftDateTime)
            return fail(error, which + " (\"" + f.name + "\") has the unknown type "
                                   + std::to_string(f.type));
        if (f.type == ftString && f.size < 0)
            return fail(error, which + " (\"" + f.name + "\") has the negative size "
                                   + std::to_string(f.size));
        table.fields.push_back(std::move(f));
    }

    if (!c.readInt(v))
        return fail(error, "the stream ends before the records marker");
    if (v != kRecordsMarker)
        return fail(error, "the records marker is " + std::to_string(v) + " instead of 2" + at(c));
    std::int32_t length = 0;
    if (!c.readInt(length))
        return fail(error, "the stream ends before the record block length");
    // Cannot be -1 here, because the loop above has refused unknown types and negative string
    // sizes. It is therefore positive and valid as a divisor.
    const std::int64_t recSize = recordSize(table.fields);
    if (length < 0 || length % recSize != 0)
        return fail(error, "the record block length " + std::to_string(length)
                               + " is not a multiple of the record size " + std::to_string(recSize));
    if (std::size_t(length) > c.left())
        return fail(error, "the record block length " + std::to_string(length)
                               + " is longer than the rest of the stream");

    // The stream stores the block's length in bytes, not a record count: 84 bytes of 28-byte
    // records are 3 records.
    const std::int64_t records = length / recSize;
    const std::size_t mask = std::size_t(maskBytes(table.fields.size()));
    table.rows.reserve(std::size_t(records));
    for (std::int64_t r = 0; r < records; ++r) {
        // The whole block was checked against the remaining bytes, so reads at offsets within this
        // record need no further test.
        const std::uint8_t* rec = c.here();
        std::vector<Cell> row(table.fields.size());
        std::size_t off = mask;
        for (std::size_t i = 0; i < table.fields.size(); ++i) {
            const FieldDef& f = table.fields[i];
            Cell& cell = row[i];
            cell.present = (rec[i / 8] >> (i % 8)) & 1;
            const std::size_t n = std::size_t(fieldBytes(f));
            // The bytes of an absent field are undefined and left unread.
            if (f.type == ftString && cell.present) {
                // The search is limited to the field's own n bytes, so a missing terminator is
                // reported instead of running on into the next field.
                const void* end = std::memchr(rec + off, 0, n);
                if (!end)
                    return fail(error, "field \"" + f.name + "\" of record " + std::to_string(r + 1)
                                           + " has no terminator");
                cell.text.assign(reinterpret_cast<const char*>(rec + off),
                                     static_cast<const std::uint8_t*>(end) - (rec + off));
            } else if (cell.present) {
                cell.dateTime = getDouble(rec + off);
            }
            off += n;
        }
        // After the last field, off stands at the trailer. Stored numbers start at 0, while the
        // messages count records from 1.
        const std::int32_t number = getInt(rec + off);
        if (number != r)
            return fail(error, "record " + std::to_string(r + 1) + " carries the record number "
                                   + std::to_string(number) + " instead of " + std::to_string(r));
        c.skip(std::size_t(recSize));
        table.rows.push_back(std::move(row));
    }

    if (!c.readInt(v))
        return fail(error, "the stream ends before its end marker");
    if (v != kEndMarker)
        return fail(error, "the end marker is " + std::to_string(v) + " instead of 0" + at(c));
    // The end marker must be the last thing in the stream; leftover bytes make the read fail.
    if (c.left() != 0)
        return fail(error, std::to_string(c.left()) + " bytes follow the end marker");
    return true;
}

} // namespace tablestream
