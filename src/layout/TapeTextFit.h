#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

// What the strip and wrap labels share: the band of tape they print on, their texts of one
// or two lines, and the font size that fits them.
namespace LabelLayout {

// The paper of a tape page across the tape, in mm: what a tape choice (0 9 mm, 1 12 mm) gives;
// its margins leave the band the head prints (codeBandMm), centred on the tape.
struct TapeBand {
    double paperHeight = 9;
    double topMargin = 1;
    double bottomMargin = 1;
    int widthMm = 9;            // how the messages name the tape
    int fontSize = 16;          // the tape's one-line labels; no text is set larger
    double printableMm() const { return paperHeight - topMargin - bottomMargin; }
};
TapeBand tapeBand(std::uint8_t tape);

// The smallest text any tape label is set in; a text that fits only smaller is refused.
inline constexpr int kMinTapeFontSize = 6;

// The lines of a list as typed or read: a line ends at CR, LF or CR LF, a break at the very
// end adds none. Unlike pasted simple labels, tabs stay: they split a label's own lines.
QStringList listLines(const QString& text);
// A label's text with its tab turned into a line break (a sheet's two columns, two lines).
QString tabbedText(const QString& line);
int tabbedLineCount(const QString& line);

// Width in report units of the widest line at `points` plus 2 x gapX, as CalcWidth measures.
double textWidthUnits(const QString& text, int points, double gapX);
// Height in report units that `lines` lines at `points` take, with `lineSpacing` between them.
double textStackUnits(int lines, int points, double lineSpacing);

// An item of a list named with its text in a sentence, a tab shown as a blank: "Port 3
// (SRV1)"; a long text by its head and length only.
QString namedWithText(const QString& name, const QString& text);

// A length in mm as the messages write it: at most two decimals, no trailing zeros.
QString mmText(double mm);

} // namespace LabelLayout
