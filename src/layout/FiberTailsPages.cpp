/*
 * Turns a tails record into label pages and checks the texts they need. A short-lived helper holds
 * the report, the record and the two traffic lines, and each of its methods adds one group of
 * pages. AddFiberTailsPages picks the groups from the record's switches, always in the order
 * system tails, 3M tails, drawer labels. The check looks for missing texts first and tries the
 * limits only when none is missing.
 */
#include "FiberTailsPages.h"

#include "FiberTexts.h"
#include "LabelLayout.h"

namespace {

// The numbers are the values the record's FirstPort holds, so they must not be renumbered.
enum FirstPort : std::uint8_t { kTxoFirst = 0, kRxiFirst = 1 };

// Keeps pointers to the report and the record, so both must outlive it. The traffic lines are
// worked out once, in the constructor, and do not follow later changes to the record.
class TailsRun {
public:
    TailsRun(report::Report& report, const TRec_Tails& rec)
        : FReport(&report), FRec(&rec), FLines(FiberTexts::trafficLines(rec.Traffic, rec.Circuit))
    {
    }

    void AddSystemTailsTxoFirst() { add(FiberTexts::systemTailsTxoFirst(FRec->SysSys, FRec->SysRem)); }
    void AddSystemTailsRxiFirst() { add(FiberTexts::systemTailsRxiFirst(FRec->SysSys, FRec->SysRem)); }
    void Add3MTailsStraight() { add(FiberTexts::tails3MStraight(FRec->Sys3M, FRec->Rem3M)); }
    void Add3MTailsSwapped() { add(FiberTexts::tails3MSwapped(FRec->Sys3M, FRec->Rem3M)); }

    void AddDrawerLabels()
    {
        // One page carries the traffic lines, the other the equipment type above the system name.
        LabelLayout::AddDrawerPage(*FReport, FLines.line1, FLines.line2);
        LabelLayout::AddDrawerPage(*FReport, FRec->EquipType, FRec->SysSys);
    }

private:
    // One page for each block: the traffic lines are the same on all of them, and only the upper
    // and lower texts change.
    void add(const FiberTexts::TailBlocks& blocks)
    {
        for (const FiberTexts::TailBlock& b : blocks)
            LabelLayout::AddTailPage(*FReport, FLines.line1, FLines.line2, b.upper, b.lower);
    }

    report::Report* FReport = nullptr;
    const TRec_Tails* FRec = nullptr;
    FiberTexts::TrafficLines FLines;
};

} // namespace

TTailsOutcome AddFiberTailsPages(report::Report& report, const TRec_Tails& rec)
{
    TailsRun run(report, rec);
    TTailsOutcome outcome = TTailsOutcome::Complete;
    if (rec.SystemTails) {
        switch (rec.FirstPort) {
        case kTxoFirst: run.AddSystemTailsTxoFirst(); break;
        case kRxiFirst: run.AddSystemTailsRxiFirst(); break;
        // An unknown first port adds no system tails, but the other groups are still made; the
        // outcome is how the caller learns of the gap.
        default: outcome = TTailsOutcome::NoSystemTails; break;
        }
    }
    if (rec.Labels3M) {
        if (rec.Swapped)
            run.Add3MTailsSwapped();
        else
            run.Add3MTailsStraight();
    }
    if (rec.DrawerLabels)
        run.AddDrawerLabels();
    return outcome;
}

std::optional<LabelLimits::TTextOverLimits<TRec_Tails>> CheckFiberTailsLimits(const TRec_Tails& rec)
{
    // The lambda drops the outcome of AddFiberTailsPages, so an unknown first port is not reported
    // by this check.
    return LabelLimits::firstTextOverLimits<TRec_Tails>(rec,
                                                        {{&TRec_Tails::Traffic, fieldSpec(TTailsField::Traffic).label()},
                                                         {&TRec_Tails::Circuit, fieldSpec(TTailsField::Circuit).label()},
                                                         {&TRec_Tails::SysSys, fieldSpec(TTailsField::SysSys).label()},
                                                         {&TRec_Tails::SysRem, fieldSpec(TTailsField::SysRem).label()},
                                                         {&TRec_Tails::Sys3M, fieldSpec(TTailsField::Sys3M).label()},
                                                         {&TRec_Tails::Rem3M, fieldSpec(TTailsField::Rem3M).label()},
                                                         {&TRec_Tails::EquipType, fieldSpec(TTailsField::EquipType).label()}},
                                                        [](report::Report& r, const TRec_Tails& x) { AddFiberTailsPages(r, x); });
}

std::optional<TRefusal<TTailsField>> CheckFiberTails(const TRec_Tails& rec)
{
    using F = TTailsField;
    // Each field is paired with the switch that makes it necessary, in the order the faults are
    // reported. Traffic is needed whatever the switches say; Circuit is not in the table and may
    // stay empty.
    const std::pair<bool, F> needed[] = {
        {true, F::Traffic},       {rec.SystemTails, F::SysSys}, {rec.SystemTails, F::SysRem},
        {rec.Labels3M, F::Sys3M}, {rec.Labels3M, F::Rem3M},     {rec.DrawerLabels, F::EquipType},
    };
    for (const auto& [active, field] : needed) {
        // The result is null for a field whose member is not a QString, and such an entry is
        // skipped. The test of the pointer must therefore come before it is used.
        const auto* member = std::get_if<QString TRec_Tails::*>(&fieldOf(field).member);
        if (active && member && (rec.**member).isEmpty())
            return TRefusal<F>{field, fieldLimitSentence(fieldSpec(field))};
    }
    // The limit check names a record member, which is mapped back to its form field; if no field
    // keeps that member, the refusal goes to Traffic.
    if (const auto over = CheckFiberTailsLimits(rec))
        return TRefusal<F>{fieldKeeping<F>(over->field).value_or(F::Traffic), over->message};
    return std::nullopt;
}
