#pragma once

#include <QString>

#include <vector>

// Checks of a schedule before any label is made: warnings the user reads and may pass, each
// naming the rows (as the file numbers them).
namespace schedule {

// At most this many warnings of one check are listed; one more sentence counts the rest.
inline constexpr int kMaxWarnings = 100;

struct RowText {
    int row = 0;   // the sheet's row, 0-based
    QString text;
};

struct CableEnds {
    int row = 0;
    QString endA;
    QString endB;
};

// The same text in two rows where each label must be unique (cable ids, ports): `what` names
// it ("cable", "port"). Blank texts are not compared.
std::vector<QString> checkUnique(const std::vector<RowText>& texts, const QString& what);

// A cable with one end, or neither, given.
std::vector<QString> checkCableEnds(const std::vector<CableEnds>& cables);

// Texts numbered with and without leading zeros in one column (`P1` beside `P01`): texts
// alike but for their numbers, where one number is padded with zeros and another is shorter.
std::vector<QString> checkLeadingZeros(const std::vector<RowText>& texts, const QString& column);

} // namespace schedule
