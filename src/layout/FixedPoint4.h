#pragma once

#include <QLocale>
#include <QString>

#include <cstdint>
#include <optional>

// Values with four decimals kept as a 64-bit count of ten-thousandths, so that what the user
// typed is what is printed: no binary fraction ever stands in between.
namespace FixedPoint4 {

inline constexpr std::int64_t kScale = 10000;
// The largest whole part accepted from text: far beyond any distance, far within 64 bits.
inline constexpr std::int64_t kMaxWhole = 99'999'999'999'999;

// Shortest plain form: no grouping, no trailing zeros, no separator for whole numbers.
QString toPlain(std::int64_t value, const QLocale& locale = QLocale());
// Display form "#,0.000": grouped whole part, three decimals (the fourth rounded half away
// from zero).
QString toDisplay(std::int64_t value, const QLocale& locale = QLocale());
// Reads a plain or display form: an optional minus, digits with the locale's group separator
// anywhere in the whole part, the locale's decimal separator (or "."), at most four decimals.
// Empty text (or a lone sign) is 0, so every start of an acceptable text is acceptable too.
// Nothing else is accepted.
std::optional<std::int64_t> parse(const QString& text, const QLocale& locale = QLocale());

} // namespace FixedPoint4
