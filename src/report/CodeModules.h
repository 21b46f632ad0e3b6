#pragma once

#include <QtGlobal>

#include <cstdint>
#include <memory>
#include <vector>

// The modules of a machine-readable code (a 2D symbol's matrix, or a bar code's one row),
// dark or light, as the box that holds it draws them: the box is exactly the symbol, each
// module Width / columns by Height / rows units. The engine only draws them; making them is
// the encoder's matter.
namespace report {

class CodeModules {
public:
    CodeModules() = default;
    CodeModules(int columns, int rows) : FColumns(columns), FRows(rows), FBits((std::size_t(columns) * std::size_t(rows) + 7) / 8, 0) {}

    int columns() const { return FColumns; }
    int rows() const { return FRows; }
    bool dark(int column, int row) const
    {
        const std::size_t i = std::size_t(row) * std::size_t(FColumns) + std::size_t(column);
        return (FBits[i >> 3] >> (7 - (i & 7))) & 1;
    }
    void setDark(int column, int row)
    {
        const std::size_t i = std::size_t(row) * std::size_t(FColumns) + std::size_t(column);
        FBits[i >> 3] = std::uint8_t(FBits[i >> 3] | (0x80u >> (i & 7)));
    }
    // Row by row, eight modules a byte, the first in the high bit; the last byte padded with 0.
    const std::vector<std::uint8_t>& bits() const { return FBits; }

    friend bool operator==(const CodeModules&, const CodeModules&) = default;

private:
    int FColumns = 0;
    int FRows = 0;
    std::vector<std::uint8_t> FBits;
};

// A box's code: none for a text box. Shared, since a box is copied as it moves through the
// store and the prepared output; compared by its modules.
class CodeRef {
public:
    CodeRef() = default;
    explicit CodeRef(CodeModules modules) : FModules(std::make_shared<const CodeModules>(std::move(modules))) {}

    explicit operator bool() const { return FModules != nullptr; }
    const CodeModules* get() const { return FModules.get(); }
    const CodeModules& operator*() const { return *FModules; }
    const CodeModules* operator->() const { return FModules.get(); }

    friend bool operator==(const CodeRef& a, const CodeRef& b)
    {
        if (a.FModules == b.FModules)
            return true;
        return a.FModules && b.FModules && *a.FModules == *b.FModules;
    }

private:
    std::shared_ptr<const CodeModules> FModules;
};

} // namespace report
