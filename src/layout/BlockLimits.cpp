/*
 * Estimates how large a block run's sheets would be when saved and picks the text to blame when
 * they go past a limit. Each dialog's check gives its named texts and its fill function to
 * firstTextOverBlockLimits, which makes the strips and has them weighed here. All the strips are
 * made, but only a sample of each stretch becomes sheets, which keeps the cost of layout low.
 */
#include "BlockLimits.h"

#include "BlockFill.h"
#include "OutputLimits.h"
#include "PreparedFile.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace LabelLimits {

namespace {

// About a sheet of strips: 24 fit on a sheet without a header.
constexpr std::size_t kSampleStrips = 24;

// Strips printed alike differ only in their numbers.
bool alike(const TBlock& a, const TBlock& b)
{
    return a.Kind == b.Kind && a.Header == b.Header && a.Title == b.Title;
}

QString sizeText(double bytes)
{
    constexpr double kMiB = 1024.0 * 1024;
    // Below 1 GiB the size is rounded up to whole MiB, so one just past a limit does not read as
    // equal to it: 512.3 MiB shows as 513.
    if (bytes >= 1024 * kMiB)
        return QStringLiteral("%1 GiB").arg(bytes / (1024 * kMiB), 0, 'f', 1);
    return QStringLiteral("%1 MiB").arg(std::ceil(bytes / kMiB), 0, 'f', 0);
}

} // namespace

TBlockRunEstimate estimateBlockRun(const TBlockList& blocks)
{
    TBlockRunEstimate out;
    // Takes the run stretch by stretch, [from, to) being neighbours that print alike. An E1 run
    // with separate TXO strips has two, as their headers differ. An empty list gives 0 bytes and
    // no problem.
    for (std::size_t from = 0; from < blocks.size();) {
        std::size_t to = from + 1;
        while (to < blocks.size() && alike(*blocks[from], *blocks[to]))
            ++to;
        // Copies share their texts with the run's strips.
        TBlockList sample;
        for (std::size_t i = from; i < std::min(to, from + kSampleStrips); ++i)
            sample.push_back(std::make_unique<TBlock>(*blocks[i]));
        report::Report scratch;
        LayoutBlockSheets(scratch, sample);
        const auto prepared = scratch.Prepare();
        // The first problem found is kept; later stretches still add to the size.
        if (out.problem.isEmpty())
            out.problem = report::preparedLimitProblem(*prepared);
        // Scales the sample up to its stretch: 240 strips judged by 24 count ten times the
        // sample's size. The sample holds at least one strip, so the division is sound.
        out.bytes += double(report::preparedFileSize(*prepared)) * double(to - from) / double(sample.size());
        from = to;
    }
    // The sample's page numbers are not the run's.
    static const QRegularExpression samplePage(QStringLiteral("^Page \\d+ "));
    // "Page 1 " at the start of the sentence becomes "A sheet "; the rest stays as it is.
    if (out.problem.contains(samplePage))
        out.problem.replace(samplePage, QStringLiteral("A sheet "));
    return out;
}

std::optional<TBlockRunEstimate> CheckBlockRunLimits(const TBlockList& blocks)
{
    TBlockRunEstimate e = estimateBlockRun(blocks);
    // Either a problem or the size is enough to refuse; a size equal to the limit passes.
    if (e.problem.isEmpty() && e.bytes <= double(report::limits::kMaxFileBytes))
        return std::nullopt;
    return e;
}

QString blockRunMessage(const QString& what, const TBlockRunEstimate& over)
{
    // A problem goes before the size, and its sentence is returned without `what`.
    if (!over.problem.isEmpty())
        return over.problem;
    return QStringLiteral("%1 would make sheets of about %2, more than the %3 MiB a file can hold")
        .arg(what, sizeText(over.bytes))
        .arg(report::limits::kMaxFileBytes / (1024 * 1024));
}

} // namespace LabelLimits

std::optional<LabelLimits::TTextOverLimits<TRec_E1sGeneral>> CheckE1Limits(const TRec_E1sGeneral& rec)
{
    using R = TRec_E1sGeneral;
    // The fill works on the record it is handed, not on `rec`, so that the weighing follows
    // whichever record firstTextOver passes in.
    return LabelLimits::firstTextOverBlockLimits<R>(
        rec, {{&R::SysName, QStringLiteral("System Name")}, {&R::SysPos, QStringLiteral("System Position")}},
        [](TBlockList& blocks, const R& r) { return FillE1Blocks(blocks, r); });
}

std::optional<LabelLimits::TTextOverLimits<TRec_TieCable>> CheckTieCableLimits(const TRec_TieCable& rec,
                                                                               std::int32_t firstTie)
{
    using R = TRec_TieCable;
    // The first tie is captured because the record does not hold it.
    return LabelLimits::firstTextOverBlockLimits<R>(
        rec,
        {{&R::RackA, QStringLiteral("Rack A")}, {&R::RackB, QStringLiteral("Rack B")},
         {&R::CableName, QStringLiteral("Cable name")}},
        [firstTie](TBlockList& blocks, const R& r) { return FillTieCableBlocks(blocks, r, firstTie); });
}

std::optional<LabelLimits::TTextOverLimits<TRec_MartisSubs>> CheckMartisSubsLimits(const TRec_MartisSubs& rec)
{
    using R = TRec_MartisSubs;
    // A count the fill refuses gives no estimate and so no refusal here; CheckMartisSubs has to
    // test the count before it calls this.
    return LabelLimits::firstTextOverBlockLimits<R>(
        rec, {{&R::Node, QStringLiteral("Node")}, {&R::MdfPos, QStringLiteral("MDF position")}},
        [](TBlockList& blocks, const R& r) { return FillMartisSubsBlocks(blocks, r); });
}
