/*
 * Makes a shelf's labels for three kinds of record and checks the record beforehand. Each
 * AddShelfPages overload adds its labels in a fixed order through addLabel. CheckShelf goes
 * through checkShelfRecord, which tests single fields against the field table and then calls
 * CheckShelfLimits. That hands firstTextOverLimits the same AddShelfPages that makes the labels,
 * so a change to a label's wording reaches the check as well. AddShelfPages tests no limits
 * itself, so CheckShelf has to come first.
 */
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
    // Without these tests an empty value would still make a label, with only its caption on it.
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
    // The lambda picks the overload for this record; the bare name of an overloaded function could
    // not be passed to a template.
    return LabelLimits::firstTextOverLimits(rec, texts, [](report::Report& r, const Rec& x) { AddShelfPages(r, x); });
}

} // namespace

// A text the table keeps, named as the table names it.
template <class Field, class Rec>
LabelLimits::TNamedText<Rec> named(Field field)
{
    // get_if gives null unless the table keeps the field as a QString member of this Rec, so only
    // such fields may be named here.
    return {*std::get_if<QString Rec::*>(&fieldOf(field).member), fieldSpec(field).label()};
}

std::optional<LabelLimits::TTextOverLimits<TRec_ATN>> CheckShelfLimits(const TRec_ATN& rec)
{
    using F = TAtnField;
    return checkShelf<TRec_ATN>(rec, {named<F, TRec_ATN>(F::NodeID), named<F, TRec_ATN>(F::NodeIP)});
}

std::optional<LabelLimits::TTextOverLimits<TRec_NG>> CheckShelfLimits(const TRec_NG& rec)
{
    using F = TNgField;
    return checkShelf<TRec_NG>(rec, {named<F, TRec_NG>(F::NodeID), named<F, TRec_NG>(F::NodeIP),
                                     named<F, TRec_NG>(F::ManIP), named<F, TRec_NG>(F::Mask)});
}

std::optional<LabelLimits::TTextOverLimits<TRec_SASD>> CheckShelfLimits(const TRec_SASD& rec)
{
    using F = TSasdField;
    // Circuit, Serial and Faults may be empty, yet a given one can still be too long, so they
    // stand here though CheckShelf does not list them.
    return checkShelf<TRec_SASD>(rec, {named<F, TRec_SASD>(F::NodeID), named<F, TRec_SASD>(F::NodeIP),
                                       named<F, TRec_SASD>(F::Circuit), named<F, TRec_SASD>(F::Serial),
                                       named<F, TRec_SASD>(F::Faults)});
}

namespace {

// The texts that need a value, then the numbers out of their limits, in the order given,
// then what would make a label past its limits.
template <class Field, class Rec>
std::optional<TRefusal<Field>> checkShelfRecord(const Rec& rec, std::initializer_list<Field> fields)
{
    // The member's type chooses the rule: a text is refused when it is empty and its minimum is at
    // least 1, a number when it is outside its limits. The list must not be empty, as its first
    // field is blamed further down for an overlong text that no field keeps.
    for (const Field field : fields) {
        const auto& row = fieldOf(field);
        if (const auto* text = std::get_if<QString Rec::*>(&row.member)) {
            if (row.spec.min >= 1 && (rec.**text).isEmpty())
                return TRefusal<Field>{field, fieldLimitSentence(row.spec)};
        } else if (const auto* number = std::get_if<std::int32_t Rec::*>(&row.member)) {
            if (!fieldWithinLimits(row.spec, rec.**number))
                return TRefusal<Field>{field, fieldLimitSentence(row.spec)};
        }
    }
    // What could not be saved and opened again is not made.
    if (const auto over = CheckShelfLimits(rec))
        return TRefusal<Field>{fieldKeeping<Field>(over->field).value_or(*fields.begin()), over->message};
    return std::nullopt;
}

} // namespace

std::optional<TRefusal<TAtnField>> CheckShelf(const TRec_ATN& rec)
{
    return checkShelfRecord(rec, {TAtnField::NodeID, TAtnField::NodeIP});
}

std::optional<TRefusal<TNgField>> CheckShelf(const TRec_NG& rec)
{
    return checkShelfRecord(rec, {TNgField::NodeID, TNgField::NodeIP, TNgField::ManIP, TNgField::Mask});
}

std::optional<TRefusal<TSasdField>> CheckShelf(const TRec_SASD& rec)
{
    // Faults are told in the order of this list, so one in NodeID comes before one in VLAN.
    return checkShelfRecord(rec, {TSasdField::NodeID, TSasdField::NodeIP, TSasdField::VLAN});
}
