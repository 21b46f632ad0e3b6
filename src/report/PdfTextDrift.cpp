#include "PdfTextDrift.h"

#include <cmath>

namespace report {
namespace {

// cairo moves the text position afresh rather than correct a run by more than 10 ems, and
// writes no correction below 3 thousandths of an em.
constexpr double kAfreshEms = 10;
constexpr double kLeastCorrection = 3;

} // namespace

double PdfTextDrift::glyphLag(int advance, int unitsPerEm, double emUnits)
{
    // The width cairo writes: the advance in thousandths of an em, cut by a cast to long.
    const double em = double(advance) / unitsPerEm;
    return (em - std::trunc(em * 1000) / 1000) * emUnits;
}

bool PdfTextDrift::placesAfresh(double x, double y, double emUnits) const
{
    return y != FLastY || std::abs(x - FCairoX) > kAfreshEms * emUnits;
}

double PdfTextDrift::corrected(double x, double emUnits) const
{
    double thousandths = std::round(-1000 * (x - FCairoX) / emUnits);
    if (std::abs(thousandths) < kLeastCorrection)
        thousandths = 0;
    return FCairoX - thousandths / 1000 * emUnits;
}

double PdfTextDrift::errorAt(double x, double y, double emUnits) const
{
    if (placesAfresh(x, y, emUnits))
        return 0;
    return FBehind + corrected(x, emUnits) - x;
}

void PdfTextDrift::place(double x, double y, double emUnits, double advance, double lag)
{
    if (placesAfresh(x, y, emUnits)) {
        FCairoX = x;
        FBehind = 0;
    } else {
        FCairoX = corrected(x, emUnits);
    }
    FLastY = y;
    FCairoX += advance;
    FBehind -= lag;
}

void PdfTextDrift::breakRun()
{
    FLastY = std::numeric_limits<double>::quiet_NaN();
}

} // namespace report
