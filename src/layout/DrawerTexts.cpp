/*
 * Formats single label texts from a drawer record, without checking its values.
 */
#include "DrawerTexts.h"

#include "FixedPoint4.h"

namespace DrawerTexts {

QString cableLabel(const TRec_3MDrawer& rec)
{
    // Pads the cable number to four digits, so 42 prints as 0042.
    return QStringLiteral("%1-%2 %3 %4 (%5)")
        .arg(rec.StacA, rec.StacB, rec.Route, QString::asprintf("%.4d", int(rec.CableID)),
             QString::number(rec.Fibers));
}

QString endPointLabel(const TRec_3MDrawer& rec)
{
    // Start 13 with 12 fibres ends at 24; the sum is 64-bit so it cannot overflow.
    const std::int64_t lastFiber = std::int64_t(rec.RemStartFib) + rec.RemFibers - 1;
    return QStringLiteral("%1 FIB %2-%3 (%4 KM)")
        .arg(rec.RemStac, QString::number(rec.RemStartFib), QString::number(lastFiber),
             FixedPoint4::toPlain(rec.Distance));
}

QString drawerLabel(const TRec_3MDrawer& rec)
{
    return QStringLiteral("D%1").arg(rec.DrawerNo);
}

bool isFiberCountChar(QChar c)
{
    return (c >= u'0' && c <= u'9') || c == QChar(8) || c == QChar(9);
}

} // namespace DrawerTexts
