#include "CableFlagPages.h"

#include "LabelLayout.h"
#include "OutputLimits.h"

#include <tuple>

QStringList cableFlagEnds()
{
    QStringList ends;
    for (const char16_t* end : fieldSpec(TCableField::Ends).choices)
        ends << QString::fromUtf16(end);
    return ends;
}

std::optional<TRefusal<TCableField>> CheckCableLabel(const TCableLabel& entry)
{
    using F = TCableField;
    using Refusal = TRefusal<F>;
    // Only an empty text fails: blanks count as a value.
    for (const auto& [field, text] : {std::pair{F::PointA, &entry.PointA}, std::pair{F::PointB, &entry.PointB}})
        if (text->isEmpty())
            return Refusal{field, fieldLimitSentence(fieldSpec(field))};
    if (!fieldWithinLimits(fieldSpec(F::Diameter), entry.Diameter))
        return Refusal{F::Diameter, fieldLimitSentence(fieldSpec(F::Diameter))};
    // A negative margin may shorten the wrap, but a wrap of no length would lay the two
    // segments over each other.
    if (2.0 * entry.Margin + 3.15 * entry.Diameter <= 0)
        return Refusal{TCableField::Margin,
                                  QStringLiteral("Text margin is too small for the cable diameter")};
    // What could not be opened again is not made. Both ends' flags hold the same four
    // texts, so they are as long as each other.
    const auto length = [&entry](int diameter) {
        return LabelLayout::cableFlagLengthMm(entry.PointA, entry.PointB, diameter, entry.Margin, entry.Sides);
    };
    const double lengthMm = length(entry.Diameter);
    if (lengthMm > report::limits::kMaxPaperMm)
        return Refusal{length(1) > report::limits::kMaxPaperMm ? TCableField::PointA : TCableField::Diameter,
                                  QStringLiteral("A flag for this cable would be %1 m long, longer than the %2 m a label can be")
                                      .arg(lengthMm / 1000, 0, 'f', 2)
                                      .arg(report::limits::kMaxPaperMm / 1000)};
    return std::nullopt;
}

void AddCableLabelPages(report::Report& report, const TCableLabel& e, LabelLayout::TCodeKind code)
{
    const bool a = e.Ends != QLatin1String("Point B");
    const bool b = e.Ends != QLatin1String("Point A");
    if (a)
        LabelLayout::AddCableFlagPage(report, e.PointA, e.PointB, e.Diameter, e.Margin, e.Sides, code);
    if (b)
        LabelLayout::AddCableFlagPage(report, e.PointB, e.PointA, e.Diameter, e.Margin, e.Sides, code);
}

std::optional<TRefusal<TCableField>> CheckCableCodes(const TCableLabel& e, LabelLayout::TCodeKind code,
                                                  const QString& entryName)
{
    using namespace LabelLayout;
    using Refusal = TRefusal<TCableField>;
    if (code == TCodeKind::None)
        return std::nullopt;
    // Both texts are measured for the codes' slot whichever ends are printed, so both must fit.
    for (const auto& [field, text] : {std::pair{TCableField::PointA, &e.PointA}, std::pair{TCableField::PointB, &e.PointB}}) {
        if (!fitCode(code, *text, 9))
            return Refusal{field, QStringLiteral("%1 of %2 does not fit in a %3 on 9 mm tape%4")
                                      .arg(fieldSpec(field).label(), entryName, codeSentenceName(code),
                                           codeMisfitReason(code, *text, 9))};
    }
    const double lengthMm = cableFlagLengthMm(e.PointA, e.PointB, e.Diameter, e.Margin, e.Sides, code);
    if (lengthMm > report::limits::kMaxPaperMm)
        return Refusal{TCableField::PointA,
                                  QStringLiteral("A flag of %1 would be %2 m long, longer than the %3 m a label can be")
                                      .arg(entryName)
                                      .arg(lengthMm / 1000, 0, 'f', 2)
                                      .arg(report::limits::kMaxPaperMm / 1000)};
    return std::nullopt;
}

void AddCableFlagsPages(report::Report& report, const std::vector<std::unique_ptr<TCableLabel>>& entries,
                        LabelLayout::TCodeKind code)
{
    for (const auto& e : entries)
        AddCableLabelPages(report, *e, code);
}
