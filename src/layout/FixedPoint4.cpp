/*
 * Converts between text and scaled integers without floating point, taking the separators from the
 * locale passed in. parse gathers the whole part and the fraction apart and joins them at the
 * scale; the two writers split the magnitude again and add the sign themselves. What toPlain
 * writes, parse reads back to the same value under the same locale, while the whole part is within
 * kMaxWhole.
 */
#include "FixedPoint4.h"

namespace FixedPoint4 {
namespace {

QString wholeDigits(std::uint64_t whole, const QLocale& locale, bool grouped)
{
    QString digits = QString::number(whole);
    if (!grouped)
        return digits;
    const QString group = locale.groupSeparator();
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, group);
    return digits;
}

// Negating as unsigned also works for the smallest 64-bit value, whose positive has no signed
// form.
std::uint64_t magnitude(std::int64_t v)
{
    return v < 0 ? std::uint64_t(0) - std::uint64_t(v) : std::uint64_t(v);
}

} // namespace

std::optional<std::int64_t> parse(const QString& text, const QLocale& locale)
{
    const QString decimal = locale.decimalPoint();
    const QString group = locale.groupSeparator();
    qsizetype i = 0;
    bool negative = false;
    if (text.startsWith(u'-')) {
        negative = true;
        i = 1;
    } else if (text.startsWith(locale.negativeSign())) {
        negative = true;
        i = locale.negativeSign().size();
    }
    std::uint64_t whole = 0, frac = 0;
    int fracCount = 0;
    bool inFraction = false;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c >= u'0' && c <= u'9') {
            const unsigned d = c.unicode() - u'0';
            if (inFraction) {
                if (++fracCount > 4)
                    return std::nullopt;
                frac = frac * 10 + d;
            } else {
                whole = whole * 10 + d;
                // Checked after each digit, so whole cannot overflow however long the text is, and
                // the scaled value stays below 10^18.
                if (whole > std::uint64_t(kMaxWhole))
                    return std::nullopt;
            }
            ++i;
        } else if (!inFraction && text.mid(i, decimal.size()) == decimal) {
            inFraction = true;
            i += decimal.size();
        } else if (!inFraction && c == u'.' && group != QStringLiteral(".")) {
            // Where the locale groups with ".", this branch is not taken and "1.234" reads as
            // 1234.
            inFraction = true;
            ++i;
        } else if (!inFraction && !group.isEmpty() && text.mid(i, group.size()) == group) {
            i += group.size();
        } else {
            return std::nullopt;
        }
    }
    // Brings the fraction to four places: "1.5" has frac 5, which becomes 5000, so the value is
    // 15000.
    for (int k = fracCount; k < 4; ++k)
        frac *= 10;
    const std::int64_t v = std::int64_t(whole) * kScale + std::int64_t(frac);
    return negative ? -v : v;
}

QString toPlain(std::int64_t value, const QLocale& locale)
{
    const std::uint64_t m = magnitude(value);
    QString out = value < 0 ? QStringLiteral("-") : QString();
    out += wholeDigits(m / kScale, locale, false);
    std::uint64_t frac = m % kScale;
    if (frac != 0) {
        // width shrinks with each zero removed, which keeps the leading zeros: 10050 leaves frac 5
        // at width 3, written as 1.005.
        int width = 4;
        while (frac % 10 == 0) {
            frac /= 10;
            --width;
        }
        out += locale.decimalPoint() + QStringLiteral("%1").arg(frac, width, 10, QLatin1Char('0'));
    }
    return out;
}

QString toDisplay(std::int64_t value, const QLocale& locale)
{
    // 12345 becomes 1235 thousandths, shown as 1.235; -4 becomes 0 and is shown without a minus.
    const std::uint64_t thousandths = (magnitude(value) + 5) / 10;
    QString out = value < 0 && thousandths != 0 ? QStringLiteral("-") : QString();
    out += wholeDigits(thousandths / 1000, locale, true) + locale.decimalPoint()
           + QStringLiteral("%1").arg(thousandths % 1000, 3, 10, QLatin1Char('0'));
    return out;
}


} // namespace FixedPoint4
