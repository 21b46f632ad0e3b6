/*
 * Converts git's log output to revision entries, and entries to and from the bytes of a table
 * stream. On the generating side parseGitLog splits the raw output, entriesFromCommits shapes the
 * commits into entries and write packs them; read goes the other way and checks the table's layout
 * before it takes a row. Both directions rely on fields() for the layout and on Column for the
 * cell positions, so the two have to change together. Dates travel as a millisecond count held in
 * a double, built on a pair of day number conversions.
 */
#include "HistoryStream.h"

#include <cmath>

namespace history {
namespace {

using tablestream::FieldDef;

constexpr std::int64_t kMSecsPerDay = 86'400'000;
enum Column : std::size_t { cHash, cRev, cAuthor, cDateTime, cNotes, cCount };

// Days from 1970-01-01 to a proleptic Gregorian date (H. Hinnant's days_from_civil).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // January and February count towards the year before, which puts the leap day at the end of
    // the counted year.
    y -= m <= 2;
    // Integer division truncates towards zero, so a negative year is shifted first to get the
    // floor: -1 gives (-1 - 399) / 400 = -1, not 0.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = unsigned(y - era * 400);
    // Days before the month are counted from March: April is month 1, and (153 * 1 + 2) / 5 = 31,
    // the length of March.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + std::int64_t(doe) - 719468;
}

void civilFromDays(std::int64_t z, int& year, int& month, int& day)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = unsigned(z - era * 146097);
    // Leap days are taken out before the division: day 1460 of an era is the leap day closing its
    // fourth year, and (1460 - 1) / 365 = 3, where a plain division would give 4.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = int(doy - (153 * mp + 2) / 5 + 1);
    month = int(mp < 10 ? mp + 3 : mp - 9);
    year = int(std::int64_t(yoe) + era * 400 + (month <= 2));
}

// Day number counted from 0001-01-01 = 1.
std::int64_t dayNumber(int y, int m, int d)
{
    return daysFromCivil(y, unsigned(m), unsigned(d)) - daysFromCivil(1, 1, 1) + 1;
}

bool validDate(int y, int m, int d)
{
    // The month has to be checked before it indexes kDays.
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1)
        return false;
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= kDays[m - 1] + (m == 2 && leap ? 1 : 0);
}

std::optional<std::string> textOf(const tablestream::Cell& c)
{
    return c.present ? std::optional<std::string>(c.text) : std::nullopt;
}

tablestream::Cell cellOf(const std::optional<std::string>& s)
{
    tablestream::Cell c;
    c.present = s.has_value();
    if (s)
        c.text = *s;
    return c;
}

} // namespace

double toStoredDateTime(const CivilTime& t)
{
    const std::int64_t ms = ((std::int64_t(t.hour) * 60 + t.minute) * 60 + t.second) * 1000 + t.msec;
    // The largest value, at the end of year 9999, is about 3.2e14 and far below 2^53, so the
    // double holds each millisecond exactly. The parts of t are not checked here.
    return double(dayNumber(t.year, t.month, t.day) * kMSecsPerDay + ms);
}

std::optional<CivilTime> fromStoredDateTime(double value)
{
    static const double kFirst = double(kMSecsPerDay);
    static const double kEnd = double((dayNumber(9999, 12, 31) + 1) * kMSecsPerDay);
    // The range is tested before the cast, since converting a double that does not fit
    // std::int64_t is undefined.
    if (!std::isfinite(value) || value < kFirst || value >= kEnd || value != std::floor(value))
        return std::nullopt;
    const auto v = std::int64_t(value);
    CivilTime t;
    // Stored days start at 1, hence the - 1: 86 401 500 is day 1 with 1500 ms left, so 0001-01-01
    // 00:00:01.500.
    civilFromDays(v / kMSecsPerDay - 1 + daysFromCivil(1, 1, 1), t.year, t.month, t.day);
    std::int64_t ms = v % kMSecsPerDay;
    t.msec = int(ms % 1000);
    ms /= 1000;
    t.second = int(ms % 60);
    ms /= 60;
    t.minute = int(ms % 60);
    t.hour = int(ms / 60);
    return t;
}

std::optional<CivilTime> parseIsoDateTime(const std::string& text)
{
    // YYYY-MM-DDTHH:MM:SS, then anything (fraction, offset).
    static const char kShape[] = "dddd-dd-ddTdd:dd:dd";
    const std::size_t n = sizeof kShape - 1;
    if (text.size() < n)
        return std::nullopt;
    for (std::size_t i = 0; i < n; ++i) {
        const char c = text[i];
        // A 'd' in the shape stands for a digit; other characters must match, except that a blank
        // may replace the T.
        if (kShape[i] == 'd' ? (c < '0' || c > '9') : (c != kShape[i] && !(kShape[i] == 'T' && c == ' ')))
            return std::nullopt;
    }
    auto num = [&](std::size_t pos, std::size_t len) {
        int v = 0;
        for (std::size_t i = pos; i < pos + len; ++i)
            v = v * 10 + (text[i] - '0');
        return v;
    };
    CivilTime t;
    t.year = num(0, 4);
    t.month = num(5, 2);
    t.day = num(8, 2);
    t.hour = num(11, 2);
    t.minute = num(14, 2);
    t.second = num(17, 2);
    if (!validDate(t.year, t.month, t.day) || t.hour > 23 || t.minute > 59 || t.second > 59)
        return std::nullopt;
    return t;
}

const std::vector<FieldDef>& fields()
{
    static const std::vector<FieldDef> defs{
        {"Hash", 20, tablestream::ftString, 0},
        {"Rev", 6, tablestream::ftString, 0},
        {"Author", 50, tablestream::ftString, 0},
        {"DateTime", 0, tablestream::ftDateTime, 0},
        {"Notes", 255, tablestream::ftString, 0},
    };
    return defs;
}

std::vector<std::uint8_t> write(const std::vector<Entry>& entries)
{
    tablestream::Table table;
    table.fields = fields();
    for (const Entry& e : entries) {
        std::vector<tablestream::Cell> row(cCount);
        row[cHash] = cellOf(e.hash);
        row[cRev] = cellOf(e.rev);
        row[cAuthor] = cellOf(e.author);
        row[cDateTime].present = e.dateTime.has_value();
        if (e.dateTime)
            row[cDateTime].dateTime = toStoredDateTime(*e.dateTime);
        row[cNotes] = cellOf(e.notes);
        table.rows.push_back(std::move(row));
    }
    return tablestream::write(table);
}

bool read(const std::uint8_t* data, std::size_t size, std::vector<Entry>& entries, std::string& error)
{
    entries.clear();
    tablestream::Table table;
    if (!tablestream::read(data, size, table, error))
        return false;
    const auto& expected = fields();
    if (table.fields.size() != expected.size()) {
        error = "it has " + std::to_string(table.fields.size()) + " fields instead of "
            + std::to_string(expected.size());
        return false;
    }
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (table.fields[i].name != expected[i].name) {
            error = "field " + std::to_string(i + 1) + " is \"" + table.fields[i].name
                + "\" instead of \"" + expected[i].name + "\"";
            return false;
        }
        if (table.fields[i].type != expected[i].type) {
            error = "field \"" + expected[i].name + "\" has the type "
                + std::to_string(table.fields[i].type) + " instead of " + std::to_string(expected[i].type);
            return false;
        }
        if (table.fields[i].type == tablestream::ftString && table.fields[i].size != expected[i].size) {
            error = "field \"" + expected[i].name + "\" has the size "
                + std::to_string(table.fields[i].size) + " instead of " + std::to_string(expected[i].size);
            return false;
        }
    }
    // Entries are gathered apart and handed over at the end, so a failure leaves the caller's list
    // empty rather than half filled.
    std::vector<Entry> out;
    out.reserve(table.rows.size());
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        const auto& row = table.rows[r];
        Entry e;
        e.hash = textOf(row[cHash]);
        e.rev = textOf(row[cRev]);
        e.author = textOf(row[cAuthor]);
        if (row[cDateTime].present) {
            e.dateTime = fromStoredDateTime(row[cDateTime].dateTime);
            // An absent date-time is accepted, but one that cannot be converted rejects the whole
            // table.
            if (!e.dateTime) {
                error = "the date-time of record " + std::to_string(r + 1) + " is not a valid date";
                return false;
            }
        }
        e.notes = textOf(row[cNotes]);
        out.push_back(std::move(e));
    }
    entries = std::move(out);
    return true;
}

bool parseGitLog(const std::string& output, std::vector<Commit>& commits)
{
    commits.clear();
    std::vector<std::string> parts;
    std::size_t start = 0;
    // A NUL at the very end adds no empty part, while two in a row give an empty field, such as
    // the message of a commit without one.
    while (start < output.size()) {
        const std::size_t end = output.find('\0', start);
        if (end == std::string::npos) {
            parts.push_back(output.substr(start));
            break;
        }
        parts.push_back(output.substr(start, end - start));
        start = end + 1;
    }
    // Empty output has zero parts and passes as an empty history.
    if (parts.size() % 4 != 0)
        return false;
    for (std::size_t i = 0; i < parts.size(); i += 4) {
        Commit c{parts[i], parts[i + 1], parts[i + 2], parts[i + 3]};
        // Older git versions put a line break before each further commit.
        while (!c.id.empty() && (c.id.front() == '\n' || c.id.front() == '\r'))
            c.id.erase(0, 1);
        // entriesFromCommits takes the first seven digits, so shorter ids are refused. Commits
        // added before a bad id stay in the vector, so its content counts only after true.
        if (c.id.size() < 7 || c.id.find_first_not_of("0123456789abcdef") != std::string::npos)
            return false;
        commits.push_back(std::move(c));
    }
    return true;
}

std::vector<Entry> entriesFromCommits(const std::vector<Commit>& commits)
{
    std::vector<Entry> out;
    out.reserve(commits.size());
    std::size_t rev = commits.size();
    for (const Commit& c : commits) {
        Entry e;
        e.hash = c.id.substr(0, 7) + " ";
        // Three commits get "3", "2" and "1".
        e.rev = std::to_string(rev--);
        e.author = c.author;
        // An unreadable date leaves the entry without one; the commit itself is kept.
        if (const auto t = parseIsoDateTime(c.date))
            e.dateTime = t;
        std::string msg = c.message;
        while (!msg.empty() && (msg.back() == '\n' || msg.back() == '\r' || msg.back() == ' '))
            msg.pop_back();
        std::string notes;
        // Dropping each CR and writing each LF as CR LF keeps a message that already has CR LF
        // breaks from getting a doubled CR. This comes before the cut, so the added characters
        // count towards the field's size.
        for (const char ch : msg) {
            if (ch == '\r')
                continue;
            if (ch == '\n')
                notes += "\r\n";
            else
                notes += ch;
        }
        // A cut between CR and LF would leave half a line break.
        notes = tablestream::cutUtf8(notes, std::size_t(fields()[cNotes].size));
        if (!notes.empty() && notes.back() == '\r')
            notes.pop_back();
        e.notes = notes;
        out.push_back(std::move(e));
    }
    return out;
}

} // namespace history
