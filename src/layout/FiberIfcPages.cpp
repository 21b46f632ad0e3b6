/*
 * Builds the pages of an IFC cable record and checks the record for them. Both sides share one
 * fibre range, and each side's text is composed once and then used in both orders. CheckFiberIfc
 * tests the racks, then the typed count, and last the limits, for which it hands over
 * AddFiberIfcPages itself.
 */
#include "FiberIfcPages.h"

#include "FiberTexts.h"
#include "QuotedText.h"
#include "LabelLayout.h"

void AddFiberIfcPages(report::Report& report, const TRec_IFC& rec)
{
    using namespace FiberTexts;
    const QString range = fibreRange(rec.Fibers);
    const QString sideA = sideText(rec.RackA, rec.ShelfA, faceText(rec.FaceA), range);
    const QString sideB = sideText(rec.RackB, rec.ShelfB, faceText(rec.FaceB), range);
    const QString tf = tfText(rec.TFNo);
    const QString route = RouteNames[rec.Route];

    LabelLayout::AddTape9mmPage(report, shelfText(rec.ShelfA), 16);
    LabelLayout::AddTape9mmPage(report, shelfText(rec.ShelfB), 16);
    LabelLayout::AddTape9mmPage(report, route, 16);
    LabelLayout::AddTape9mmPage(report, route, 16);
    LabelLayout::AddIfcPage(report, tf, sideA, sideB);
    LabelLayout::AddIfcPage(report, tf, sideB, sideA);
}

std::optional<LabelLimits::TTextOverLimits<TRec_IFC>> CheckFiberIfcLimits(const TRec_IFC& rec)
{
    // Only the two racks are listed, so an overlong label is put down to one of them.
    return LabelLimits::firstTextOverLimits<TRec_IFC>(
        rec, {{&TRec_IFC::RackA, fieldSpec(TIfcField::RackA).label()}, {&TRec_IFC::RackB, fieldSpec(TIfcField::RackB).label()}},
        AddFiberIfcPages);
}

std::optional<TRefusal<TIfcField>> CheckFiberIfc(const TRec_IFC& rec, const QString& fibersText)
{
    using F = TIfcField;
    using Refusal = TRefusal<F>;
    // The pairs hold pointers to the racks, which avoids copying the strings; side A is reported
    // first.
    for (const auto& [field, text] : {std::pair{F::RackA, &rec.RackA}, std::pair{F::RackB, &rec.RackB}})
        if (text->isEmpty())
            return Refusal{field, fieldLimitSentence(fieldSpec(field))};
    // The typed count is judged but not stored; the pages take their range from rec.Fibers.
    const auto count = FiberTexts::parseWhole(fibersText);
    if (!count)
        return Refusal{F::Fibers, QStringLiteral("Fiber count %1 is not a whole number").arg(report::quotedText(fibersText))};
    if (!fieldWithinLimits(fieldSpec(F::Fibers), *count))
        return Refusal{F::Fibers, fieldLimitSentence(fieldSpec(F::Fibers))};
    // What could not be saved and opened again is not made.
    if (const auto over = CheckFiberIfcLimits(rec))
        return Refusal{fieldKeeping<F>(over->field).value_or(F::RackA), over->message};
    return std::nullopt;
}
