/*
 * Handles the string steps that label texts go through: stripping the ends, advancing a trailing
 * number, splitting at a blank and ordering two texts. The functions share no state, and
 * IncTrailingNumber builds on trimControls. SplitAtFirstSpace and OrderPair hand their results
 * back through reference parameters.
 */
#include "LabelLayout.h"

#include <QCollator>
#include <QLocale>

#include <limits>

namespace LabelLayout {

QString trimControls(const QString& s)
{
    qsizetype first = 0, last = s.size();
    while (first < last && s[first].unicode() <= 32)
        ++first;
    while (last > first && s[last - 1].unicode() <= 32)
        --last;
    return s.mid(first, last - first);
}

QString IncTrailingNumber(const QString& s)
{
    const QString error = QStringLiteral("Error");
    const QString trimmed = trimControls(s);
    const QStringView t(trimmed);

    qsizetype digitsStart = t.size();
    while (digitsStart > 0 && t[digitsStart - 1] >= u'0' && t[digitsStart - 1] <= u'9')
        --digitsStart;
    const QStringView digits = t.mid(digitsStart);
    if (digits.isEmpty())
        return error;

    // Leading zeros do not count against the 32-bit range; the value and its successor do.
    long long value = 0;
    for (QChar c : digits) {
        value = value * 10 + (c.unicode() - u'0');
        // Checked after each digit, so a long run of digits stops here well before the 64-bit
        // value could overflow.
        if (value > std::numeric_limits<std::int32_t>::max())
            return error;
    }
    const long long next = value + 1;
    if (next > std::numeric_limits<std::int32_t>::max())
        return error;
    // The width is a minimum: P09 gives P10, and P99 grows to P100.
    return t.left(digitsStart).toString()
           + QStringLiteral("%1").arg(next, int(digits.size()), 10, QLatin1Char('0'));
}

void SplitAtFirstSpace(const QString& s, QString& head, QString& tail)
{
    const qsizetype blank = s.indexOf(u' ');
    if (blank < 0) {
        head.clear();
        tail = s;
        return;
    }
    // s must not be the same object as head, since s is read again for tail.
    head = s.left(blank);
    tail = s.mid(blank + 1);
}

void OrderPair(QString& a, QString& b)
{
    QCollator collator(QLocale::system());
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    if (collator.compare(a, b) > 0)
        std::swap(a, b);
}

} // namespace LabelLayout
