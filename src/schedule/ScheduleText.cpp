/*
 * Writes numbers in groups of three digits and turns 0-based columns into letters and back.
 */
#include "ScheduleText.h"

#include "ScheduleLimits.h"

namespace schedule {

QString groupedNumber(long long n)
{
    QString digits = QString::number(n < 0 ? -n : n);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, u' ');
    return n < 0 ? u'-' + digits : digits;
}

QString columnLetters(int column)
{
    QString out;
    // Letters have no zero digit, hence the n - 1: column 27 starts at 28, gives B, then 1 gives
    // A, so "AB".
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        out.prepend(QChar(u'A' + (n - 1) % 26));
    return out;
}

std::optional<int> columnOfLetters(QStringView letters)
{
    // Three letters keep n at 18 278 or less.
    if (letters.isEmpty() || letters.size() > 3)
        return std::nullopt;
    int n = 0;
    for (QChar c : letters) {
        const char16_t u = c.toUpper().unicode();
        if (u < u'A' || u > u'Z')
            return std::nullopt;
        n = n * 26 + (u - u'A' + 1);
    }
    if (n > kMaxColumns)
        return std::nullopt;
    return n - 1;
}

} // namespace schedule
