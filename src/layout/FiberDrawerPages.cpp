#include "FiberDrawerPages.h"

#include "DrawerTexts.h"
#include "LabelLayout.h"

#include <cstdint>
#include <limits>

void AddFiberDrawerPages(report::Report& report, const TRec_3MDrawer& rec)
{
    if (rec.CableInfo) {
        TRec_3MDrawer ordered = rec;
        LabelLayout::OrderPair(ordered.StacA, ordered.StacB);
        const QString text = DrawerTexts::cableLabel(ordered);
        LabelLayout::AddTape9mmPage(report, text, 16);
        LabelLayout::AddTape9mmPage(report, text, 16);
    }
    if (rec.EndPointInfo)
        LabelLayout::AddTape9mmPage(report, DrawerTexts::endPointLabel(rec), 16);
    if (rec.DrawerInfo)
        LabelLayout::AddTape9mmPage(report, DrawerTexts::drawerLabel(rec), 16);
}

std::optional<LabelLimits::TTextOverLimits<TRec_3MDrawer>> CheckFiberDrawerLimits(const TRec_3MDrawer& rec)
{
    return LabelLimits::firstTextOverLimits<TRec_3MDrawer>(rec,
                                                           {{&TRec_3MDrawer::StacA, QStringLiteral("Stac A")},
                                                            {&TRec_3MDrawer::StacB, QStringLiteral("Stac B")},
                                                            {&TRec_3MDrawer::RemStac, QStringLiteral("Remote STAC")}},
                                                           AddFiberDrawerPages);
}

QString CheckFiberDrawerRange(const TRec_3MDrawer& rec)
{
    constexpr std::int64_t kLastFibre = std::numeric_limits<std::int32_t>::max();
    if (!rec.EndPointInfo || rec.RemStartFib <= 0 || rec.RemFibers <= 0)
        return {};
    const std::int64_t room = kLastFibre - rec.RemStartFib + 1;
    if (rec.RemFibers <= room)
        return {};
    return QStringLiteral("Fibers can be at most %1 from start fiber %2").arg(room).arg(rec.RemStartFib);
}
