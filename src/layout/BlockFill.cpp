/*
 * Lays the strips of the block dialogs into a list the caller owns. Each dialog's function refuses
 * too high a count first, then describes one or two passes and hands FillBlockPass a function that
 * gives the cell of each position. That function is called once a position, in rising order, which
 * the card and port counter relies on. The helpers at the end repeat the strip arithmetic without
 * making strips, so that a check can refuse numbers that would run too high.
 */
#include "BlockFill.h"

#include <limits>

bool FillBlockPass(TBlockList& blocks, const TFillPass& pass,
                   const std::function<TBlockCell(std::int32_t k)>& cell)
{
    if (pass.Count > kMaxBlockPositions)
        return false;
    // A strip holds at least four positions, so this covers the longest list: 10 positions at four
    // a strip need 3 strips, and 10 / 4 + 1 = 3.
    if (pass.Count > 0)
        blocks.reserve(blocks.size() + std::size_t(pass.Count) / 4 + 1);
    blocks.push_back(TBlock::Create(pass.Kind, pass.First, pass.Header, pass.Title1, pass.Title2));
    std::int64_t next = blocks.back()->NextStart;
    for (std::int32_t k = 0; k < pass.Count; ++k) {
        // A new strip is opened only when a position is waiting for it, so a count that just fills
        // the last strip leaves no empty one behind.
        if (!blocks.back()->HasRoom) {
            blocks.push_back(TBlock::Create(pass.Kind, next, pass.Header, pass.Title1, pass.Title2));
            next = blocks.back()->NextStart;
        }
        const TBlockCell c = cell(k);
        blocks.back()->AddPosition(c.Value, c.Prefix);
    }
    return true;
}

namespace {

// Card/port numbering of an E1 system: ports First..Last on each card, then the next card.
class PortCounter {
public:
    PortCounter(std::int64_t first, std::int64_t last, std::int64_t card)
        : FFirst(first), FLast(last), FPort(first), FCard(card) {}

    TBlockCell next()
    {
        const TBlockCell c{FPort, FCard};
        // With ports 1 to 30, port 30 of card 2 is followed by port 1 of card 3. When last is
        // below first, each position passes it at once and takes a card of its own.
        if (++FPort > FLast) {
            FPort = FFirst;
            ++FCard;
        }
        return c;
    }

private:
    std::int64_t FFirst = 0;
    std::int64_t FLast = 0;
    std::int64_t FPort = 0;
    std::int64_t FCard = 0;
};

} // namespace

bool FillE1Blocks(TBlockList& blocks, const TRec_E1sGeneral& rec)
{
    // Tested before the first pass so that false means nothing was appended; the passes below have
    // the same count and cannot fail.
    if (rec.TotalPorts > kMaxBlockPositions)
        return false;
    const std::int64_t first = rec.PortsCountFrom == 0 ? 0 : 1;
    // 30 ports a card run from 0 to 29 or from 1 to 30.
    const std::int64_t last = first == 0 ? std::int64_t(rec.PortsPerCard) - 1 : rec.PortsPerCard;
    const bool shared = rec.BlockType == 1 || rec.BlockType == 3;   // the (NC) types

    TFillPass pass;
    pass.Kind = shared ? bkRxiTxo : bkRxi;
    pass.Header = shared ? QStringLiteral("RXI/TXO T&P Labels") : QStringLiteral("RXI T&P Labels");
    pass.Title1 = rec.SysName;
    pass.Title2 = rec.SysPos;
    pass.First = rec.FirstRxiPos;
    pass.Count = rec.TotalPorts;
    PortCounter rxi(first, last, rec.Card);
    FillBlockPass(blocks, pass, [&rxi](std::int32_t) { return rxi.next(); });
    if (shared)
        return true;

    pass.Kind = bkTxo;
    pass.Header = QStringLiteral("TXO T&P Labels");
    pass.First = rec.FirstTxoPos;
    // A counter of its own starts the TXO strips at the first card and port again, not where the
    // RXI strips ended.
    PortCounter txo(first, last, rec.Card);
    FillBlockPass(blocks, pass, [&txo](std::int32_t) { return txo.next(); });
    return true;
}

bool FillTieCableBlocks(TBlockList& blocks, const TRec_TieCable& rec, std::int32_t firstTie)
{
    if (rec.NumTies > kMaxBlockPositions)
        return false;
    // Widened before adding, so the sum cannot overflow 32 bits; the prefix of -1 prints the tie
    // number alone.
    const auto tie = [firstTie](std::int32_t k) { return TBlockCell{std::int64_t(firstTie) + k, -1}; };
    TFillPass pass;
    pass.Kind = bkTie;
    pass.Count = rec.NumTies;
    pass.Title1 = rec.CableName;

    // Each side's strips name the rack at the other end. Kind, count and cable name stay in `pass`
    // for both sides, and both number the same ties.
    pass.Header = QStringLiteral("Side A Labels");
    pass.Title2 = rec.RackB;
    pass.First = rec.PosA;
    FillBlockPass(blocks, pass, tie);

    pass.Header = QStringLiteral("Side B Labels");
    pass.Title2 = rec.RackA;
    pass.First = rec.PosB;
    FillBlockPass(blocks, pass, tie);
    return true;
}

bool FillMartisSubsBlocks(TBlockList& blocks, const TRec_MartisSubs& rec)
{
    const std::int64_t startTie = rec.StartTie;
    TFillPass pass;
    pass.Kind = bkTie;
    pass.Header = QStringLiteral("T&P Subs Ties");
    pass.Title1 = rec.Node;
    pass.Title2 = rec.MdfPos;
    pass.First = rec.TpPos;
    pass.Count = rec.NumTies;
    return FillBlockPass(blocks, pass, [startTie](std::int32_t k) { return TBlockCell{startTie + k, -1}; });
}

QString BlockCountMessage(const QString& what, std::int32_t count)
{
    if (count <= kMaxBlockPositions)
        return {};
    return QStringLiteral("%1 cannot be more than %2").arg(what).arg(kMaxBlockPositions);
}

std::int64_t BlockPositionsPrinted(std::int32_t count, std::int32_t capacity)
{
    // Rounds up, since a part-filled strip still prints its ten numbers: 25 positions at 4 a strip
    // make (25 + 3) / 4 = 7 strips and 70 numbers. The capacity must be above 0.
    const std::int64_t strips = count <= 0 ? 1 : (std::int64_t(count) + capacity - 1) / capacity;
    return strips * 10;
}

QString BlockTopMessage(const QString& what, std::int64_t first, std::int64_t count)
{
    constexpr std::int64_t kTop = std::numeric_limits<std::int32_t>::max();
    // The last number used is first + count - 1, so 50 numbers may start at 2147483598 at most. A
    // count of 0 or less uses no number and passes whatever the first is.
    if (count <= 0 || first + count - 1 <= kTop)
        return {};
    return QStringLiteral("%1 can be at most %2, so that no number passes %3").arg(what).arg(kTop - count + 1).arg(kTop);
}
