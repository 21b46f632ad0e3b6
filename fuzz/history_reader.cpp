// Any bytes: the readers never crash or read outside the data, and what they accept writes and
// reads back to the same thing.
#include "HistoryStream.h"
#include "TableStream.h"

#include <cstring>

namespace {

// Only cells are compared, not the field definitions, and the first table's field count sets how
// many cells of each row are visited in both. The bytes of dateTime are compared rather than its
// value, so a round trip must keep every bit.
bool sameCells(const tablestream::Table& a, const tablestream::Table& b)
{
    // This has to come first, since the loop indexes both tables by the first one's rows.
    if (a.rows.size() != b.rows.size())
        return false;
    for (std::size_t r = 0; r < a.rows.size(); ++r) {
        for (std::size_t i = 0; i < a.fields.size(); ++i) {
            const tablestream::Cell& x = a.rows[r][i];
            const tablestream::Cell& y = b.rows[r][i];
            if (x.present != y.present || x.text != y.text
                || std::memcmp(&x.dateTime, &y.dateTime, sizeof x.dateTime) != 0)
                return false;
        }
    }
    return true;
}

} // namespace

// The same input goes to both readers in turn, and most inputs suit neither, so a refusal is a
// normal result as long as it leaves an error text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string error;
    tablestream::Table table;
    if (tablestream::read(data, size, table, error)) {
        const std::vector<std::uint8_t> bytes = tablestream::write(table);
        tablestream::Table again;
        if (!tablestream::read(bytes.data(), bytes.size(), again, error) || !sameCells(table, again))
            __builtin_trap();
    } else if (error.empty()) {
        __builtin_trap();
    }

    std::vector<history::Entry> entries;
    if (history::read(data, size, entries, error)) {
        const std::vector<std::uint8_t> bytes = history::write(entries);
        std::vector<history::Entry> again;
        if (!history::read(bytes.data(), bytes.size(), again, error) || again != entries)
            __builtin_trap();
    } else if (error.empty()) {
        __builtin_trap();
    }
    return 0;
}
