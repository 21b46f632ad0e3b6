#pragma once

#include <limits>

// Where a PDF reader puts the glyphs that cairo's PDF writer runs together on one baseline.
// cairo places each glyph from the one before by its own advance and writes a correction
// only when its idea of the place is 3 thousandths of an em or more off; the reader
// advances by the widths the PDF holds, our advances cut (not rounded) to thousandths of an
// em. So along a baseline the reader falls behind, unseen by cairo: across a strip of eight
// blocks 0.07 mm. This follows both, in report units, so that the renderer can see where a
// text would land and place it afresh where it would be off.
namespace report {

class PdfTextDrift {
public:
    // How far behind our place the reader ends up on one glyph of that advance, in units
    // (0 or more), at a font of `emUnits` units to the em.
    static double glyphLag(int advance, int unitsPerEm, double emUnits);

    // Whether cairo places a glyph at (x, y) afresh (a new baseline, or too far off for a
    // correction within the run), and where the reader puts it against x, before it is placed.
    bool placesAfresh(double x, double y, double emUnits) const;
    double errorAt(double x, double y, double emUnits) const;

    // A glyph placed at (x, y), then its own advance (cairo's) and lag.
    void place(double x, double y, double emUnits, double advance, double lag);
    // A glyph placed off every baseline: the next one is placed afresh.
    void breakRun();

    double lastY() const { return FLastY; }

private:
    // cairo's place after a glyph at x once it has written its correction, if any.
    double corrected(double x, double emUnits) const;

    double FLastY = std::numeric_limits<double>::quiet_NaN();
    double FCairoX = 0;   // where cairo thinks the next glyph goes
    double FBehind = 0;   // how far the reader is behind cairo's idea (0 or less)
};

} // namespace report
