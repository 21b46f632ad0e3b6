#pragma once

#include "LabelFields.h"
#include "Labels.Types.h"
#include "ReportModel.h"

#include <QString>
#include <QStringList>

#include <optional>

// A wrap around a cable: tape as long as the circumference plus the overlap, its text turned
// across the tape and repeated along it so that it reads from every side, and the overlap
// left clear.
namespace LabelLayout {

inline constexpr double kMinWrapCopyGapMm = 0.5;   // blank tape between two copies at least
inline constexpr int kMinWrapCopies = 2;

// The length of a wrap in mm: pi x diameter + overlap.
double cableWrapLengthMm(double diameterMm, double overlapMm);

// How one wrap's text is set: its font size and how many copies go round the cable; a font
// size of 0 when it fits neither across the tape nor twice round.
struct TWrapFit {
    int fontSize = 0;
    int copies = 0;
    bool acrossTooLong = false;   // else too few copies
};
TWrapFit cableWrapFit(const QString& line, double diameterMm, std::uint8_t tape);

} // namespace LabelLayout

// The checks a run of wraps must pass, in their order; the first failure or none. The limits
// and the fields' names are the table's (LabelFields.h); the item is the wrap at fault.
[[nodiscard]] std::optional<TRefusal<TWrapField>> CheckCableWrap(const TRec_CableWrap& rec);

// One page a line of Texts (a record that passed CheckCableWrap). The caller clears the
// report first and shows the preview after.
void AddCableWrapPages(report::Report& report, const TRec_CableWrap& rec);
