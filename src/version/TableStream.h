#pragma once

// The stream format of the in-memory table: field definitions, then fixed-size records.
// Plain C++ without Qt, so that the build-time history generator shares it.
//
//   int32 1, int32 field count, per field: int32 name length, name bytes, int32 size,
//   int32 type, int32 required; int32 2, int32 record block length, the records; int32 0.
//
// A record: presence mask ((fields + 7) / 8 bytes, bit 0 = first field), the fields (a string
// takes size + 1 bytes, zero-terminated; a date-time an 8-byte double), int32 record number,
// int32 zero. All integers little-endian.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tablestream {

enum FieldType : std::int32_t {
    ftString = 1,
    ftDateTime = 11,
};

struct FieldDef {
    std::string name;
    std::int32_t size = 0;      // declared string size in bytes; 0 for a date-time
    std::int32_t type = ftString;
    std::int32_t required = 0;
};

// One field's value in a record; absent when its presence bit is clear.
struct Cell {
    bool present = false;
    std::string text;           // string fields: UTF-8 bytes, without terminator
    double dateTime = 0;        // date-time fields: milliseconds, see HistoryStream.h
};

struct Table {
    std::vector<FieldDef> fields;
    std::vector<std::vector<Cell>> rows;   // each row holds one cell per field
};

// Bytes one record takes with these fields; -1 when a definition cannot be stored.
std::int64_t recordSize(const std::vector<FieldDef>& fields);

// Longest prefix of text that fits into maxBytes without splitting a UTF-8 character;
// a zero byte ends the text, since the stored string could not hold it.
std::string cutUtf8(const std::string& text, std::size_t maxBytes);

// Writes a table; strings longer than their field are cut at a character boundary.
// Rows with fewer cells than fields leave the missing ones absent.
std::vector<std::uint8_t> write(const Table& table);

// Reads a table, checking every count, length and terminator against the data; on failure
// returns false and sets error to a short reason (no capital, no full stop).
bool read(const std::uint8_t* data, std::size_t size, Table& table, std::string& error);

} // namespace tablestream
