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

std::optional<TSimpleLabelsFault> CheckSimpleLabels(const TRec_SimpleLabels& rec)
{
    using Field = TSimpleLabelsFault::Field;
    // The margin matters only when there is something to lay out.
    if (rec.Lines.isEmpty())
        return std::nullopt;
    if (rec.EndMarginMm < 0 || rec.EndMarginMm > kMaxSimpleLabelMargin)
        return TSimpleLabelsFault{Field::Margin, std::nullopt,
                                  QStringLiteral("Text Margin must be from 0 to %1 mm").arg(kMaxSimpleLabelMargin)};
    // What could not be saved and opened again is not made.
    const qsizetype count = rec.Lines.size();
    if (count > qsizetype(report::limits::kMaxRunPages))
        return TSimpleLabelsFault{Field::Lines, std::nullopt,
                                  QStringLiteral("The list holds %1 lines, more than the %2 labels one run can make")
                                      .arg(count)
                                      .arg(report::limits::kMaxRunPages)};
    const TapeWidth tape = rec.Tape.value_or(TapeWidth::Tape9mm);
    if (const auto found = firstSimpleLineOverLimits(rec.Lines, tape, rec.EndMarginMm))
        return TSimpleLabelsFault{Field::Lines, found->line,
                                  simpleLineMessage(QStringLiteral("Line %1").arg(found->line + 1), *found)};
    return std::nullopt;
}

void AddSimpleLabelsPages(report::Report& report, const TRec_SimpleLabels& rec)
{
    if (rec.Tape)
        AddSimpleLabelPages(report, rec.Lines, *rec.Tape, rec.EndMarginMm);
}

} // namespace LabelLayout
