#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace report {

// Distinct values numbered in the order they came, found again by hash: an open-addressed
// table of indices + 1 (0 free), kept at most half full. Values are only added, so a number
// once handed out stays that value's.
template <typename T, typename Hash, typename Equal>
class DistinctTable {
public:
    std::size_t size() const { return FValues.size(); }
    bool empty() const { return FValues.empty(); }
    const T& operator[](std::uint32_t i) const { return FValues[i]; }

    // The number of `v`, added if it is new.
    std::uint32_t indexOf(const T& v)
    {
        if (FSlots.size() < 2 * (FValues.size() + 1))
            grow();
        const std::size_t mask = FSlots.size() - 1;
        for (std::size_t at = Hash{}(v) & mask;; at = (at + 1) & mask) {
            const std::uint32_t slot = FSlots[at];
            if (slot == 0) {
                FValues.push_back(v);
                FSlots[at] = std::uint32_t(FValues.size());
                return std::uint32_t(FValues.size() - 1);
            }
            if (Equal{}(FValues[slot - 1], v))
                return slot - 1;
        }
    }

private:
    void grow()
    {
        std::vector<std::uint32_t> table(std::max<std::size_t>(64, FSlots.size() * 2), 0);
        const std::size_t mask = table.size() - 1;
        for (std::uint32_t i = 0; i < FValues.size(); ++i) {
            std::size_t at = Hash{}(FValues[i]) & mask;
            while (table[at] != 0)
                at = (at + 1) & mask;
            table[at] = i + 1;
        }
        FSlots = std::move(table);
    }

    std::vector<T> FValues;
    std::vector<std::uint32_t> FSlots;
};

} // namespace report
