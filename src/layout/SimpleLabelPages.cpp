#include "SimpleLabelPages.h"

#include "LabelLayout.h"

namespace LabelLayout {

int simpleLabelFontSize(TapeWidth tape)
{
    return tape == TapeWidth::Tape12mm ? 30 : 16;
}

void AddSimpleLabelPages(report::Report& report, const QStringList& lines, TapeWidth tape, int endMarginMm)
{
    const int fontSize = simpleLabelFontSize(tape);
    for (const QString& line : lines) {
        if (tape == TapeWidth::Tape12mm)
            AddTape12mmPage(report, line, fontSize, endMarginMm);
        else
            AddTape9mmPage(report, line, fontSize, endMarginMm);
    }
}

std::optional<TSimpleLineOverLimits> firstSimpleLineOverLimits(const QStringList& lines, TapeWidth tape,
                                                               int endMarginMm)
{
    using namespace report::limits;
    const int fontSize = simpleLabelFontSize(tape);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Counted before measuring: a text past the count need not be measured at all.
        if (lines[i].size() > kMaxLabelTextLength)
            return TSimpleLineOverLimits{i, {i, true, 0}};
        const double lengthMm = TapeLabelLengthMm(lines[i], fontSize, endMarginMm);
        if (lengthMm > kMaxPaperMm)
            return TSimpleLineOverLimits{i, {i, false, lengthMm}};
    }
    return std::nullopt;
}

QString simpleLineMessage(const QString& lineName, const TSimpleLineOverLimits& found)
{
    if (found.over.tooManyCharacters)
        return QStringLiteral("%1 holds more than %2 characters, more than a label can carry")
            .arg(lineName)
            .arg(report::limits::kMaxLabelTextLength);
    return LabelLimits::overLimitsMessage(lineName, found.over);
}

} // namespace LabelLayout
