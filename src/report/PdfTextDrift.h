#pragma once

#include <cmath>
#include <limits>

// Where a PDF reader puts the glyphs that cairo's PDF writer runs together on one baseline.
// cairo places each glyph from the one before by its own advance and writes a correction
// only when its idea of the place is 3 thousandths of an em or more off; the reader
// advances by the widths the PDF holds, our advances cut (not rounded) to thousandths of an
// em. So along a baseline the reader falls behind, unseen by cairo: across a strip of eight
// blocks 0.07 mm. This follows both, in report units, so that the renderer can see where a
// text would land and place it afresh where it would be off.
namespace report {

// Every glyph of a PDF passes here, so all of it is inline.
class PdfTextDrift {
public:
    // How far behind our place the reader ends up on one glyph of that advance, in units
    // (0 or more), at a font of `emUnits` units to the em.
    static double glyphLag(int advance, int unitsPerEm, double emUnits)
    {
        // The width cairo writes: the advance in thousandths of an em, cut by a cast to long.
        const double em = double(advance) / unitsPerEm;
        return (em - std::trunc(em * 1000) / 1000) * emUnits;
    }

    // Whether cairo places a glyph at (x, y) afresh (a new baseline, or too far off for a
    // correction within the run), and where the reader puts it against x, before it is placed.
    bool placesAfresh(double x, double y, double emUnits) const
    {
        return y != FLastY || std::abs(x - FCairoX) > kAfreshEms * emUnits;
    }
    double errorAt(double x, double y, double emUnits) const
    {
        if (placesAfresh(x, y, emUnits))
            return 0;
        return FBehind + corrected(x, emUnits) - x;
    }

    // A glyph placed at (x, y), then its own advance (cairo's) and lag.
    void place(double x, double y, double emUnits, double advance, double lag)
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
    // A glyph placed off every baseline: the next one is placed afresh.
    void breakRun() { FLastY = std::numeric_limits<double>::quiet_NaN(); }

    double lastY() const { return FLastY; }

private:
    // cairo moves the text position afresh rather than correct a run by more than 10 ems, and
    // writes no correction below 3 thousandths of an em.
    static constexpr double kAfreshEms = 10;
    static constexpr double kLeastCorrection = 3;

    // cairo's place after a glyph at x once it has written its correction, if any.
    double corrected(double x, double emUnits) const
    {
        double thousandths = std::round(-1000 * (x - FCairoX) / emUnits);
        if (std::abs(thousandths) < kLeastCorrection)
            thousandths = 0;
        return FCairoX - thousandths / 1000 * emUnits;
    }

    double FLastY = std::numeric_limits<double>::quiet_NaN();
    double FCairoX = 0;   // where cairo thinks the next glyph goes
    double FBehind = 0;   // how far the reader is behind cairo's idea (0 or less)
};

} // namespace report
