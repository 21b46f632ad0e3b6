#include "BlockPages.h"

#include "BlockFill.h"
#include "BlockLimits.h"

#include <algorithm>
#include <utility>

namespace {

template <class Field>
std::optional<TBlockFault<Field>> fault(Field field, const QString& message)
{
    return TBlockFault<Field>{field, message};
}

// The first non-empty sentence of `rules`, with its field.
template <class Field, std::size_t N>
std::optional<TBlockFault<Field>> firstFault(const std::pair<QString, Field> (&rules)[N])
{
    for (const auto& [message, field] : rules)
        if (!message.isEmpty())
            return fault(field, message);
    return std::nullopt;
}

template <class Field, class Rec>
std::optional<TBlockFault<Field>> limitsFault(const std::optional<LabelLimits::TTextOverLimits<Rec>>& over,
                                              std::initializer_list<std::pair<QString Rec::*, Field>> fields)
{
    if (!over)
        return std::nullopt;
    Field field = fields.begin()->second;
    for (const auto& [text, f] : fields)
        if (text == over->field)
            field = f;
    return fault(field, over->message);
}

template <class Fill>
void addSheets(report::Report& report, Fill fill)
{
    TBlockList blocks;
    if (fill(blocks))
        LayoutBlockSheetsAndFree(report, std::move(blocks));
}

} // namespace

std::optional<TBlockFault<TE1Field>> CheckE1(const TRec_E1sGeneral& rec)
{
    using F = TE1Field;
    if (rec.SysName.isEmpty())
        return fault(F::SysName, QStringLiteral("System Name needs a value"));
    if (rec.SysPos.isEmpty())
        return fault(F::SysPos, QStringLiteral("System Position needs a value"));
    const QString tooMany = BlockCountMessage(QStringLiteral("Number of Ports"), rec.TotalPorts);
    if (!tooMany.isEmpty())
        return fault(F::TotalPorts, tooMany);
    const bool shared = rec.BlockType == 1 || rec.BlockType == 3;   // RXI and TXO on one strip
    const std::int64_t positions = BlockPositionsPrinted(rec.TotalPorts, shared ? 4 : 10);
    const std::int64_t perCard = std::max(rec.PortsPerCard, 1);     // fewer: a card per port
    const std::int64_t cards = rec.TotalPorts <= 0 ? 0 : (rec.TotalPorts + perCard - 1) / perCard;
    const std::pair<QString, F> tops[] = {
        {BlockTopMessage(QStringLiteral("First Card No"), rec.Card, cards), F::Card},
        {BlockTopMessage(QStringLiteral("First RXI Position"), rec.FirstRxiPos, positions), F::FirstRxiPos},
        {shared ? QString() : BlockTopMessage(QStringLiteral("First TXO Position"), rec.FirstTxoPos, positions),
         F::FirstTxoPos}};
    if (auto top = firstFault(tops))
        return top;
    // What could not be saved and opened again is not made.
    return limitsFault<F>(CheckE1Limits(rec), {{&TRec_E1sGeneral::SysName, F::SysName},
                                               {&TRec_E1sGeneral::SysPos, F::SysPos}});
}

std::optional<TBlockFault<TTieCableField>> CheckTieCable(const TRec_TieCable& rec, std::int32_t firstTie)
{
    using F = TTieCableField;
    if (rec.RackA.isEmpty())
        return fault(F::RackA, QStringLiteral("Rack A needs a value"));
    if (rec.RackB.isEmpty())
        return fault(F::RackB, QStringLiteral("Rack B needs a value"));
    if (rec.CableName.isEmpty())
        return fault(F::CableName, QStringLiteral("Cable name needs a value"));
    if (rec.NumTies == 0)
        return fault(F::NumTies, QStringLiteral("Number of ties cannot be 0"));
    if (const QString tooMany = BlockCountMessage(QStringLiteral("Number of ties"), rec.NumTies); !tooMany.isEmpty())
        return fault(F::NumTies, tooMany);
    const std::int64_t positions = BlockPositionsPrinted(rec.NumTies, 10);
    const std::pair<QString, F> tops[] = {
        {BlockTopMessage(QStringLiteral("Position Side A"), rec.PosA, positions), F::PosA},
        {BlockTopMessage(QStringLiteral("Position Side B"), rec.PosB, positions), F::PosB},
        {BlockTopMessage(QStringLiteral("First Tie"), firstTie, rec.NumTies), F::FirstTie}};
    if (auto top = firstFault(tops))
        return top;
    return limitsFault<F>(CheckTieCableLimits(rec, firstTie), {{&TRec_TieCable::RackA, F::RackA},
                                                               {&TRec_TieCable::RackB, F::RackB},
                                                               {&TRec_TieCable::CableName, F::CableName}});
}

std::optional<TBlockFault<TMartisSubsField>> CheckMartisSubs(const TRec_MartisSubs& rec)
{
    using F = TMartisSubsField;
    if (rec.Node.isEmpty())
        return fault(F::Node, QStringLiteral("Node needs a value"));
    if (rec.MdfPos.isEmpty())
        return fault(F::MdfPos, QStringLiteral("MDF position needs a value"));
    if (const QString tooMany = BlockCountMessage(QStringLiteral("Number of ties"), rec.NumTies); !tooMany.isEmpty())
        return fault(F::NumTies, tooMany);
    const std::pair<QString, F> tops[] = {
        {BlockTopMessage(QStringLiteral("T&P Position"), rec.TpPos, BlockPositionsPrinted(rec.NumTies, 10)), F::TpPos},
        {BlockTopMessage(QStringLiteral("Start Tie No"), rec.StartTie, rec.NumTies), F::StartTie}};
    if (auto top = firstFault(tops))
        return top;
    return limitsFault<F>(CheckMartisSubsLimits(rec), {{&TRec_MartisSubs::Node, F::Node},
                                                       {&TRec_MartisSubs::MdfPos, F::MdfPos}});
}

void AddE1Pages(report::Report& report, const TRec_E1sGeneral& rec)
{
    addSheets(report, [&rec](TBlockList& blocks) { return FillE1Blocks(blocks, rec); });
}

void AddTieCablePages(report::Report& report, const TRec_TieCable& rec, std::int32_t firstTie)
{
    addSheets(report, [&](TBlockList& blocks) { return FillTieCableBlocks(blocks, rec, firstTie); });
}

void AddMartisSubsPages(report::Report& report, const TRec_MartisSubs& rec)
{
    addSheets(report, [&rec](TBlockList& blocks) { return FillMartisSubsBlocks(blocks, rec); });
}
