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

namespace {

template <class Rec>
std::optional<LabelLimits::TTextOverLimits<Rec>> checkShelf(const Rec& rec,
                                                            std::initializer_list<LabelLimits::TNamedText<Rec>> texts)
{
    return LabelLimits::firstTextOverLimits(rec, texts, [](report::Report& r, const Rec& x) { AddShelfPages(r, x); });
}

} // namespace

std::optional<LabelLimits::TTextOverLimits<TRec_ATN>> CheckShelfLimits(const TRec_ATN& rec)
{
    return checkShelf<TRec_ATN>(rec, {{&TRec_ATN::NodeID, QStringLiteral("Node ID")},
                                      {&TRec_ATN::NodeIP, QStringLiteral("Node IP")}});
}

std::optional<LabelLimits::TTextOverLimits<TRec_NG>> CheckShelfLimits(const TRec_NG& rec)
{
    return checkShelf<TRec_NG>(rec, {{&TRec_NG::NodeID, QStringLiteral("Node ID")},
                                     {&TRec_NG::NodeIP, QStringLiteral("Node IP")},
                                     {&TRec_NG::ManIP, QStringLiteral("Management IP")},
                                     {&TRec_NG::Mask, QStringLiteral("Management IP Mask")}});
}

std::optional<LabelLimits::TTextOverLimits<TRec_SASD>> CheckShelfLimits(const TRec_SASD& rec)
{
    return checkShelf<TRec_SASD>(rec, {{&TRec_SASD::NodeID, QStringLiteral("Node ID")},
                                       {&TRec_SASD::NodeIP, QStringLiteral("Node IP")},
                                       {&TRec_SASD::Circuit, QStringLiteral("Circuit No")},
                                       {&TRec_SASD::Serial, QStringLiteral("Serial No")},
                                       {&TRec_SASD::Faults, QStringLiteral("Faults No")}});
}
