#include "CableFlagPages.h"

#include "LabelLayout.h"
#include "OutputLimits.h"

#include <tuple>

QStringList cableFlagEnds()
{
    return {QStringLiteral("Both"), QStringLiteral("Point A"), QStringLiteral("Point B")};
}

std::optional<TCableCheckFailure> CheckCableLabel(const TCableLabel& entry)
{
    // Only an empty text fails: blanks count as a value.
    if (entry.PointA.isEmpty())
        return TCableCheckFailure{TCableField::PointA, QStringLiteral("Point A needs a value")};
    if (entry.PointB.isEmpty())
        return TCableCheckFailure{TCableField::PointB, QStringLiteral("Point B needs a value")};
    if (entry.Diameter <= 0)
        return TCableCheckFailure{TCableField::Diameter, QStringLiteral("Cable diameter must be more than 0")};
    // A negative margin may shorten the wrap, but a wrap of no length would lay the two
    // segments over each other.
    if (2.0 * entry.Margin + 3.15 * entry.Diameter <= 0)
        return TCableCheckFailure{TCableField::Margin,
                                  QStringLiteral("Text margin is too small for the cable diameter")};
    // What could not be opened again is not made. Both ends' flags hold the same four
    // texts, so they are as long as each other.
    const auto length = [&entry](int diameter) {
        return LabelLayout::cableFlagLengthMm(entry.PointA, entry.PointB, diameter, entry.Margin, entry.Sides);
    };
    const double lengthMm = length(entry.Diameter);
    if (lengthMm > report::limits::kMaxPaperMm)
        return TCableCheckFailure{length(1) > report::limits::kMaxPaperMm ? TCableField::PointA : TCableField::Diameter,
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

std::optional<TCableCheckFailure> CheckCableCodes(const TCableLabel& e, LabelLayout::TCodeKind code,
                                                  const QString& entryName)
{
    using namespace LabelLayout;
    if (code == TCodeKind::None)
        return std::nullopt;
    // Both texts are measured for the codes' slot whichever ends are printed, so both must fit.
    for (const auto& [field, text, name] : {std::tuple{TCableField::PointA, e.PointA, QStringLiteral("Point A")},
                                            std::tuple{TCableField::PointB, e.PointB, QStringLiteral("Point B")}}) {
        if (!fitCode(code, text, 9))
            return TCableCheckFailure{field, QStringLiteral("%1 of %2 does not fit in a %3 on 9 mm tape")
                                                 .arg(name, entryName, codeSentenceName(code))};
    }
    const double lengthMm = cableFlagLengthMm(e.PointA, e.PointB, e.Diameter, e.Margin, e.Sides, code);
    if (lengthMm > report::limits::kMaxPaperMm)
        return TCableCheckFailure{TCableField::PointA,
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
