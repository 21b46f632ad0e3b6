/*
 * Makes the tape pages for a fibre drawer record and finds the first reason not to make them. The
 * three label kinds are independent: a kind that is switched off adds no page, and its own fields
 * are not required. CheckFiberDrawer goes through the kinds in turn and then passes the finished
 * record to the limit check, which is given AddFiberDrawerPages itself, so a change to the pages
 * also reaches that check.
 */
#include "FiberDrawerPages.h"

#include "QuotedText.h"

#include "DrawerTexts.h"
#include "LabelLayout.h"

#include <cstdint>
#include <limits>

void AddFiberDrawerPages(report::Report& report, const TRec_3MDrawer& rec)
{
    if (rec.CableInfo) {
        // The pair is put in order on a copy, so the caller's record keeps the stacs as they were
        // entered.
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
    // An empty answer for a start or count of 0 or less does not accept it; CheckFiberDrawer holds
    // both to their field limits before it calls this.
    if (!rec.EndPointInfo || rec.RemStartFib <= 0 || rec.RemFibers <= 0)
        return {};
    // Counts the start fibre itself: from 2147483640 there is room for 8 fibres, the last being
    // 2147483647.
    const std::int64_t room = kLastFibre - rec.RemStartFib + 1;
    if (rec.RemFibers <= room)
        return {};
    return QStringLiteral("Fibers can be at most %1 from start fiber %2").arg(room).arg(rec.RemStartFib);
}

std::optional<TRefusal<TFiberDrawerField>> CheckFiberDrawer(const TRec_3MDrawer& rec, const QString& fibersText,
                                                  const std::function<bool()>& zeroDistanceWanted)
{
    using F = TFiberDrawerField;
    const auto fault = [](F field, const QString& message) { return TRefusal<F>{field, message, std::nullopt}; };

    if (!rec.CableInfo && !rec.EndPointInfo && !rec.DrawerInfo)
        return fault(F::CableInfo, QStringLiteral("Nothing is checked to be printed"));
    if (rec.CableInfo) {
        if (rec.StacA.isEmpty())
            return fault(F::StacA, fieldLimitSentence(fieldSpec(F::StacA)));
        if (rec.StacB.isEmpty())
            return fault(F::StacB, fieldLimitSentence(fieldSpec(F::StacB)));
        // Asked before the conversion, which would fail on an empty text as well and give a
        // message quoting nothing.
        if (fibersText.isEmpty())
            return fault(F::Fibers, QStringLiteral("%1 needs a value").arg(fieldSpec(F::Fibers).label()));
        bool ok = false;
        // The number is only judged here. The label prints rec.Fibers, so the caller has to have
        // stored the same count in the record.
        const int fibers = fibersText.toInt(&ok);
        if (!ok)
            return fault(F::Fibers, QStringLiteral("%1 is not a valid number of fibers").arg(report::quotedText(fibersText)));
        if (!fieldWithinLimits(fieldSpec(F::Fibers), fibers))
            return fault(F::Fibers, fieldLimitSentence(fieldSpec(F::Fibers)));
    }
    if (rec.EndPointInfo) {
        if (rec.RemStac.isEmpty())
            return fault(F::RemStac, fieldLimitSentence(fieldSpec(F::RemStac)));
        for (const auto& [field, value] : {std::pair{F::RemStartFib, rec.RemStartFib}, std::pair{F::RemFibers, rec.RemFibers}})
            if (!fieldWithinLimits(fieldSpec(field), value))
                return fault(field, fieldLimitSentence(fieldSpec(field)));
        // The range is refused at the fibre count, not at the start fibre, because the sentence
        // names the largest count for that start.
        if (const QString range = CheckFiberDrawerRange(rec); !range.isEmpty())
            return fault(F::RemFibers, range);
        // The question is put only for a distance of exactly 0, and only once the earlier rules
        // have passed. A no ends the check with an empty message.
        if (rec.Distance == 0 && !zeroDistanceWanted())
            return fault(F::Distance, {});
    }
    if (rec.DrawerInfo && !fieldWithinLimits(fieldSpec(F::DrawerNo), rec.DrawerNo))
        return fault(F::DrawerNo, fieldLimitSentence(fieldSpec(F::DrawerNo)));
    // What could not be saved and opened again is not made.
    if (const auto over = CheckFiberDrawerLimits(rec)) {
        // Turns the member pointer back into a form field. CheckFiberDrawerLimits lists only these
        // three texts, so what is neither StacB nor RemStac is StacA; a text added to that list
        // needs its own case here.
        const F field = over->field == &TRec_3MDrawer::StacB ? F::StacB
                        : over->field == &TRec_3MDrawer::RemStac ? F::RemStac
                                                                  : F::StacA;
        return fault(field, over->message);
    }
    return std::nullopt;
}
