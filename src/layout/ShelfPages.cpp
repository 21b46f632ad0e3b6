#include "ShelfPages.h"

#include "LabelLayout.h"

namespace {

void addLabel(report::Report& report, const QString& text)
{
    LabelLayout::AddTape9mmPage(report, text, 16);
}

} // namespace

void AddShelfPages(report::Report& report, const TRec_ATN& rec)
{
    addLabel(report, QStringLiteral("SHELF %1").arg(rec.Shelf));
    addLabel(report, rec.NodeID);
    addLabel(report, QStringLiteral("IP %1").arg(rec.NodeIP));
}

void AddShelfPages(report::Report& report, const TRec_NG& rec)
{
    addLabel(report, QStringLiteral("SHELF %1").arg(rec.Shelf));
    addLabel(report, QStringLiteral("NODE ID %1").arg(rec.NodeID));
    addLabel(report, QStringLiteral("NODE IP %1").arg(rec.NodeIP));
    addLabel(report, QStringLiteral("MAN IP %1").arg(rec.ManIP));
    addLabel(report, QStringLiteral("MASK %1").arg(rec.Mask));
}

void AddShelfPages(report::Report& report, const TRec_SASD& rec)
{
    addLabel(report, QStringLiteral("SHELF %1").arg(rec.Shelf));
    addLabel(report, rec.NodeID);
    addLabel(report, QStringLiteral("IP %1").arg(rec.NodeIP));
    addLabel(report, QStringLiteral("VLAN %1").arg(rec.VLAN));
    if (!rec.Circuit.isEmpty())
        addLabel(report, QStringLiteral("CIRCUIT %1").arg(rec.Circuit));
    if (!rec.Serial.isEmpty())
        addLabel(report, QStringLiteral("SERIAL %1").arg(rec.Serial));
    if (!rec.Faults.isEmpty())
        addLabel(report, QStringLiteral("FAULTS TEL %1").arg(rec.Faults));
}
