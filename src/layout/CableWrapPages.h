#pragma once

#include "LabelFields.h"
#include "Labels.Types.h"
#include "ReportModel.h"

#include <QString>
#include <QStringList>

#include <optional>

// A wrap around a cable: tape as long as the circumference plus the overlap, its text turned
// across the tape and repeated along it so that it reads from every side, and the overlap
// left clear. On heat-shrink tube a wrap is a sleeve slid over the cable: its text runs along
// the tube, the sleeve as long as the text, and the tube must shrink onto the cable.
namespace report { struct Medium; }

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
TWrapFit cableWrapFit(const QString& line, double diameterMm, const report::Medium& medium);

// A sleeve on a tube: its font size (0 when its lines do not fit across the tube even at the
// smallest) and its length in mm, at least the tube's shortest label.
struct TSleeveFit {
    int fontSize = 0;
    double lengthMm = 0;
};
TSleeveFit cableSleeveFit(const QString& line, const report::Medium& tube);

// Why a tube does not fit a cable, naming a tube that does: "A 6 mm cable needs a tube for
// 3.6 to 7.0 mm; the loaded 5.8 mm tube shrinks onto 1.7 to 3.2 mm"; empty when it fits, or
// when the table lists no diameters for that tube.
QString tubeMisfit(const report::Medium& tube, double diameterMm);

} // namespace LabelLayout

// The checks a run of wraps must pass, in their order; the first failure or none. The limits
// and the fields' names are the table's (LabelFields.h); the item is the wrap at fault.
[[nodiscard]] std::optional<TRefusal<TWrapField>> CheckCableWrap(const TRec_CableWrap& rec);

// One page a line of Texts (a record that passed CheckCableWrap). The caller clears the
// report first and shows the preview after.
void AddCableWrapPages(report::Report& report, const TRec_CableWrap& rec);
