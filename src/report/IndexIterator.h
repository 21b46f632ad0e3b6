#pragma once

#include <cstddef>
#include <iterator>

namespace report {

// A forward iterator over a list read by index whose elements are made when read (values,
// not references into storage): `*it` is `list[i]`.
template <class List, class Value>
class IndexIterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Value;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = Value;
    IndexIterator() = default;
    IndexIterator(const List* list, std::size_t i) : FList(list), FIndex(i) {}
    Value operator*() const { return (*FList)[FIndex]; }
    IndexIterator& operator++() { ++FIndex; return *this; }
    IndexIterator operator++(int) { IndexIterator old = *this; ++FIndex; return old; }
    friend bool operator==(const IndexIterator& a, const IndexIterator& b) { return a.FIndex == b.FIndex; }

private:
    const List* FList = nullptr;
    std::size_t FIndex = 0;
};

} // namespace report
