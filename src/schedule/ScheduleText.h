#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// Small pieces of text the schedule's sentences share.
namespace schedule {

// 100000 -> "100 000", as the program's other sentences write numbers.
QString groupedNumber(long long n);
// A column's letters, as spreadsheets name them: 0 -> "A", 26 -> "AA".
QString columnLetters(int column);
// The column of letters ("C", "aa"): 0-based; nothing when they are not letters or name a
// column past kMaxColumns.
std::optional<int> columnOfLetters(QStringView letters);

} // namespace schedule
