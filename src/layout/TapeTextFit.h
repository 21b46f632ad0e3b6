#pragma once

#include <QString>
#include <QStringList>

#include "LabelFields.h"

#include <cstdint>

namespace report { struct Medium; }

// What the strip and wrap labels share: the band of tape they print on, their texts of one
// to three lines, and the font size that fits them.
namespace LabelLayout {

// The paper of a page across the medium, in mm; its margins leave the band the head prints
// (mediumBandMm), centred on it.
struct TapeBand {
    const report::Medium* medium = nullptr;
    double paperHeight = 9;
    double topMargin = 1;
    double bottomMargin = 1;
    int fontSize = 16;          // the medium's one-line labels; no text is set larger
    int maxLines = 1;           // lines a strip's block takes across the band
    double printableMm() const { return paperHeight - topMargin - bottomMargin; }
};
TapeBand tapeBand(const report::Medium& medium);
// A record's tape choice (choiceMedia's index); an index past the list is 9 mm tape, as every
// choice but 12 mm was before there were more.
TapeBand tapeBand(std::uint8_t tape);
const report::Medium& choiceTape(std::uint8_t tape, TMediaChoice which = TMediaChoice::TapesAndTubes);

// The largest font size whose line fits a medium's band: 9 and 12 mm tape keep their own
// sizes (16 and 30 points).
int bandFontSize(const report::Medium& medium);

// How a sentence names the medium: "9 mm tape", "5.8 mm heat-shrink 2:1 tube".
QString mediumPhrase(const report::Medium& medium);
// "one", "two", "three" for the few lines a label takes.
QString linesInWords(int lines);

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
