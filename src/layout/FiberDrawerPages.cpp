#include "FiberDrawerPages.h"

#include "DrawerTexts.h"
#include "LabelLayout.h"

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
