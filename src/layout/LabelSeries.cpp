#include "LabelSeries.h"

#include "LabelLayout.h"

#include <cstdint>
#include <limits>

namespace LabelLayout {

LabelSeries numberedSeries(const QString& first, int count, int step)
{
    LabelSeries out;
    // The same trimming and digit run as IncTrailingNumber, so that a series and a text
    // advanced one by one agree.
    const QString trimmed = trimControls(first);
    const QStringView t(trimmed);
    qsizetype digitsStart = t.size();
    while (digitsStart > 0 && t[digitsStart - 1] >= u'0' && t[digitsStart - 1] <= u'9')
        --digitsStart;
    const QStringView digits = t.mid(digitsStart);

    if (digits.isEmpty()) {
        out.error = QStringLiteral("First Text must end in a number");
        out.fault = LabelSeries::Fault::First;
        return out;
    }
    if (count < 1 || count > kMaxSeriesCount) {
        out.error = QStringLiteral("Count must be from 1 to %1").arg(kMaxSeriesCount);
        out.fault = LabelSeries::Fault::Count;
        return out;
    }
    if (step == 0) {
        out.error = QStringLiteral("Step must not be 0");
        out.fault = LabelSeries::Fault::Step;
        return out;
    }

    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    std::int64_t value = 0;
    for (QChar c : digits) {
        value = value * 10 + (c.unicode() - u'0');
        if (value > kMax)
            break;
    }
    const std::int64_t last = value + std::int64_t(count - 1) * step;
    if (value <= kMax && last < 0) {
        // Counting down takes the step past the first number.
        out.error = QStringLiteral("The series would go below 0");
        out.fault = LabelSeries::Fault::Step;
        return out;
    }
    if (value > kMax || last > kMax) {
        out.error = QStringLiteral("The numbers of the series must stay from 0 to %1").arg(kMax);
        // The first number alone may be too large; otherwise count and step carry it out.
        out.fault = value > kMax ? LabelSeries::Fault::First : LabelSeries::Fault::Count;
        return out;
    }

    const QString prefix = t.left(digitsStart).toString();
    const int width = int(digits.size());
    out.texts.reserve(count);
    for (int i = 0; i < count; ++i)
        out.texts << prefix + QStringLiteral("%1").arg(value + std::int64_t(i) * step, width, 10, QLatin1Char('0'));
    return out;
}

} // namespace LabelLayout
