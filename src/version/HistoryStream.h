#pragma once

// The revision history embedded in the program: a table of five fields (Hash, Rev, Author,
// DateTime, Notes), newest revision first, in the table stream format. Written by the build's
// history generator and read by the About dialog. Plain C++ without Qt.

#include "TableStream.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace history {

// A wall-clock date and time without a time zone.
struct CivilTime {
    int year = 1;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int msec = 0;

    bool operator==(const CivilTime&) const = default;
};

// Stored date-time value: (days since 0001-01-01, plus one) x 86 400 000 + milliseconds since
// midnight. Years 1 to 9999.
double toStoredDateTime(const CivilTime& t);
// nullopt when the value is not a whole millisecond count of a day in years 1 to 9999.
std::optional<CivilTime> fromStoredDateTime(double value);

// Reads the date and time of an ISO 8601 stamp such as git's "2025-11-07T16:27:13+01:00",
// keeping the wall-clock time it names; the offset is ignored.
std::optional<CivilTime> parseIsoDateTime(const std::string& text);

// One revision; absent values are std::nullopt.
struct Entry {
    std::optional<std::string> hash;
    std::optional<std::string> rev;
    std::optional<std::string> author;
    std::optional<CivilTime> dateTime;
    std::optional<std::string> notes;

    bool operator==(const Entry&) const = default;
};

// "Hash" 20, "Rev" 6, "Author" 50 (strings), "DateTime" (date-time), "Notes" 255 (string).
const std::vector<tablestream::FieldDef>& fields();

// Texts longer than their field are cut at a UTF-8 character boundary.
std::vector<std::uint8_t> write(const std::vector<Entry>& entries);

// False with a short reason (no capital, no full stop) when the data is not a history table.
bool read(const std::uint8_t* data, std::size_t size, std::vector<Entry>& entries,
          std::string& error);

// A commit as the generator gets it from git.
struct Commit {
    std::string id;          // full hexadecimal commit id
    std::string author;
    std::string date;        // ISO 8601 with offset
    std::string message;     // as git stores it, LF line breaks
};

// Splits git's output of `log -z --format=%H%x00%an%x00%aI%x00%B` into commits; false when it
// does not have that shape.
bool parseGitLog(const std::string& output, std::vector<Commit>& commits);

// The table entries of commits listed newest first: hash = the first seven digits of the id and
// a blank, Rev = the count down from the number of commits, the message with CR LF line breaks
// and without trailing blank lines.
std::vector<Entry> entriesFromCommits(const std::vector<Commit>& commits);

} // namespace history
