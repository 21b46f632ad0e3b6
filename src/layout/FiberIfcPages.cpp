#include "FiberIfcPages.h"

#include "FiberTexts.h"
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
    return LabelLimits::firstTextOverLimits<TRec_IFC>(
        rec, {{&TRec_IFC::RackA, QStringLiteral("Rack A")}, {&TRec_IFC::RackB, QStringLiteral("Rack B")}},
        AddFiberIfcPages);
}
