/*
 * Checks a block dialog's record and adds its sheets to a report. Every check goes from cheap to
 * costly and stops at the first broken rule: empty texts, the count, the highest number reached,
 * and last the size of the saved sheets, for which the strips must be made. The Add functions
 * repeat only the fill's own test of the count, so a caller has to run the matching check first.
 */
#include "BlockPages.h"

#include "BlockFill.h"
#include "BlockLimits.h"

#include <algorithm>
#include <utility>

namespace {

template <class Field>
std::optional<TRefusal<Field>> fault(Field field, const QString& message)
{
    return TRefusal<Field>{field, message, std::nullopt};
}

// The first non-empty sentence of `rules`, with its field.
template <class Field, std::size_t N>
std::optional<TRefusal<Field>> firstFault(const std::pair<QString, Field> (&rules)[N])
{
    // The order of the array decides which field the user hears of; an empty sentence means the
    // rule is kept.
    for (const auto& [message, field] : rules)
        if (!message.isEmpty())
            return fault(field, message);
    return std::nullopt;
}

// Turns the record member that went over a limit into the dialog's field by comparing member
// pointers. A member not in the list falls to the first pair's field, so the list must not be
// empty.
template <class Field, class Rec>
std::optional<TRefusal<Field>> limitsFault(const std::optional<LabelLimits::TTextOverLimits<Rec>>& over,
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

// Makes the strips and hands them over to the layout, which frees them. When `fill` refuses, the
// report is left as it was.
template <class Fill>
void addSheets(report::Report& report, Fill fill)
{
    TBlockList blocks;
    if (fill(blocks))
        LayoutBlockSheetsAndFree(report, std::move(blocks));
}

} // namespace

std::optional<TRefusal<TE1Field>> CheckE1(const TRec_E1sGeneral& rec)
{
    using F = TE1Field;
    if (rec.SysName.isEmpty())
        return fault(F::SysName, fieldLimitSentence(fieldSpec(F::SysName)));
    if (rec.SysPos.isEmpty())
        return fault(F::SysPos, fieldLimitSentence(fieldSpec(F::SysPos)));
    // This must come before the size check at the end: the fill refuses such a count, and the size
    // check then finds nothing to object to.
    const QString tooMany = BlockCountMessage(fieldSpec(F::TotalPorts).label(), rec.TotalPorts);
    if (!tooMany.isEmpty())
        return fault(F::TotalPorts, tooMany);
    const bool shared = rec.BlockType == 1 || rec.BlockType == 3;   // RXI and TXO on one strip
    // Every strip prints ten numbers however few positions it holds. 12 ports make 3 shared strips
    // and 30 numbers, but only 2 strips and 20 numbers when RXI and TXO are apart.
    const std::int64_t positions = BlockPositionsPrinted(rec.TotalPorts, shared ? 4 : 10);
    // Follows PortCounter, which moves to the next card after every port when a card has fewer
    // than one.
    const std::int64_t perCard = std::max(rec.PortsPerCard, 1);     // fewer: a card per port
    // Rounded up, as a part-filled card takes a number too: 100 ports at 30 a card use 4 cards, so
    // card 5 leads to card 8. A count of 0 or less uses none.
    const std::int64_t cards = rec.TotalPorts <= 0 ? 0 : (rec.TotalPorts + perCard - 1) / perCard;
    // Listed in the order the user is told. Shared strips have no TXO pass, so the first TXO
    // position is left unjudged by an empty sentence.
    const std::pair<QString, F> tops[] = {
        {BlockTopMessage(fieldSpec(F::Card).label(), rec.Card, cards), F::Card},
        {BlockTopMessage(fieldSpec(F::FirstRxiPos).label(), rec.FirstRxiPos, positions), F::FirstRxiPos},
        {shared ? QString() : BlockTopMessage(fieldSpec(F::FirstTxoPos).label(), rec.FirstTxoPos, positions),
         F::FirstTxoPos}};
    if (auto top = firstFault(tops))
        return top;
    // What could not be saved and opened again is not made.
    return limitsFault<F>(CheckE1Limits(rec), {{&TRec_E1sGeneral::SysName, F::SysName},
                                               {&TRec_E1sGeneral::SysPos, F::SysPos}});
}

std::optional<TRefusal<TTieCableField>> CheckTieCable(const TRec_TieCable& rec, std::int32_t firstTie)
{
    using F = TTieCableField;
    if (rec.RackA.isEmpty())
        return fault(F::RackA, fieldLimitSentence(fieldSpec(F::RackA)));
    if (rec.RackB.isEmpty())
        return fault(F::RackB, fieldLimitSentence(fieldSpec(F::RackB)));
    if (rec.CableName.isEmpty())
        return fault(F::CableName, fieldLimitSentence(fieldSpec(F::CableName)));
    // Refused here although the fill would lay one empty strip a side for it.
    if (rec.NumTies == 0)
        return fault(F::NumTies, QStringLiteral("%1 cannot be 0").arg(fieldSpec(F::NumTies).label()));
    if (const QString tooMany = BlockCountMessage(fieldSpec(F::NumTies).label(), rec.NumTies); !tooMany.isEmpty())
        return fault(F::NumTies, tooMany);
    // Positions are judged by the numbers printed and ties by those used: 12 ties fill two strips,
    // so positions go up by 20 but ties by 12.
    const std::int64_t positions = BlockPositionsPrinted(rec.NumTies, 10);
    const std::pair<QString, F> tops[] = {
        {BlockTopMessage(fieldSpec(F::PosA).label(), rec.PosA, positions), F::PosA},
        {BlockTopMessage(fieldSpec(F::PosB).label(), rec.PosB, positions), F::PosB},
        {BlockTopMessage(fieldSpec(F::FirstTie).label(), firstTie, rec.NumTies), F::FirstTie}};
    if (auto top = firstFault(tops))
        return top;
    return limitsFault<F>(CheckTieCableLimits(rec, firstTie), {{&TRec_TieCable::RackA, F::RackA},
                                                               {&TRec_TieCable::RackB, F::RackB},
                                                               {&TRec_TieCable::CableName, F::CableName}});
}

std::optional<TRefusal<TMartisSubsField>> CheckMartisSubs(const TRec_MartisSubs& rec)
{
    using F = TMartisSubsField;
    if (rec.Node.isEmpty())
        return fault(F::Node, fieldLimitSentence(fieldSpec(F::Node)));
    if (rec.MdfPos.isEmpty())
        return fault(F::MdfPos, fieldLimitSentence(fieldSpec(F::MdfPos)));
    // A count of 0 is let through, unlike a tie cable's, and makes one empty strip.
    if (const QString tooMany = BlockCountMessage(fieldSpec(F::NumTies).label(), rec.NumTies); !tooMany.isEmpty())
        return fault(F::NumTies, tooMany);
    // The T&P position is judged for whole strips of ten, the start tie for the ties alone.
    const std::pair<QString, F> tops[] = {
        {BlockTopMessage(fieldSpec(F::TpPos).label(), rec.TpPos, BlockPositionsPrinted(rec.NumTies, 10)), F::TpPos},
        {BlockTopMessage(fieldSpec(F::StartTie).label(), rec.StartTie, rec.NumTies), F::StartTie}};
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
    // The references captured here hold because addSheets calls the fill before it returns.
    addSheets(report, [&](TBlockList& blocks) { return FillTieCableBlocks(blocks, rec, firstTie); });
}

void AddMartisSubsPages(report::Report& report, const TRec_MartisSubs& rec)
{
    addSheets(report, [&rec](TBlockList& blocks) { return FillMartisSubsBlocks(blocks, rec); });
}
