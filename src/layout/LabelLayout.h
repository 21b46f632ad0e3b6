#pragma once

#include "LabelCodes.h"
#include "ReportModel.h"

#include <QString>

// Page builders of the tape labels (every page is the size of the printed label) and the
// small text functions the dialogs compose their texts with. The callers clear the report
// before the first page and show the preview after the last; these only add pages.
namespace report { struct Medium; }

namespace LabelLayout {

// One-line label on 9 mm (12 mm) tape, as long as its text plus a 4 mm lead at each end.
// endMarginMm is the page's left and right margin: each lead is 3 mm plus it.
// With a code, the code carrying the text comes first, after the lead, and the text after
// it; the label grows by the code's length. A text no code of that kind carries on the tape
// (see fitCode) gets none: the callers refuse such texts first.
void AddTape9mmPage(report::Report& report, const QString& labelText, int fontSize, int endMarginMm = 1,
                    TCodeKind code = TCodeKind::None);
void AddTape12mmPage(report::Report& report, const QString& labelText, int fontSize, int endMarginMm = 1,
                     TCodeKind code = TCodeKind::None);

// The same label on any medium of the table of media: 9 and 12 mm tape as above, any other
// with its text box across the medium's printable band, centred.
void addMediumPage(report::Report& report, const QString& labelText, int fontSize, int endMarginMm, TCodeKind code,
                 const report::Medium& medium);

// The largest size, up to `fontSize`, at which the text's ink lies inside the medium's
// printable band as the pages above place it: `fontSize` itself for every text whose ink
// fits there.
int inkFittingFontSize(const QString& labelText, int fontSize, const report::Medium& medium);

// The length (page width, mm) of a tape label of that text, as AddTape9mmPage and
// AddTape12mmPage lay it out with that font size (and with a code on a tape that wide).
double tapeLabelLengthMm(const QString& labelText, int fontSize, int endMarginMm = 1);
double tapeLabelLengthMm(const QString& labelText, int fontSize, int endMarginMm, TCodeKind code, double tapeMm);

// Wrap-around cable flag: two lines on each outer segment, a "|" on the segment that goes
// round the cable (2 x margin + 3.15 x diameter mm). Returns the page width in mm.
// With a code, each outer segment starts (the right one ends) with a code of the upper text,
// the end's own designation; both segments are as long as the longer code of either text,
// so that the two flags of a cable stay as long as each other.
double AddCableFlagPage(report::Report& report, const QString& upperText, const QString& lowerText,
                        int diameter, int margin, bool bothSides, TCodeKind code = TCodeKind::None);
// The length (page width, mm) of the flag AddCableFlagPage makes of these.
double cableFlagLengthMm(const QString& upperText, const QString& lowerText, int diameter, int margin,
                         bool bothSides, TCodeKind code = TCodeKind::None);

// IFC label, 66 mm: the TF number on the left, two small lines on the right.
double AddIfcPage(report::Report& report, const QString& tfText, const QString& upperText,
                  const QString& lowerText);
// Patch tail label: two lines either side of a 14 mm bar segment; as wide as the widest text.
double AddTailPage(report::Report& report, const QString& leftUpper, const QString& leftLower,
                   const QString& rightUpper, const QString& rightLower);
// Drawer label, 40 mm: two short centred lines.
double AddDrawerPage(report::Report& report, const QString& upperText, const QString& lowerText);

// S without its leading and trailing blanks and control characters (codes up to 32).
QString trimControls(const QString& s);

// S with the number at its end advanced by one, zero-filled to the digits it had; "Error"
// when S (trimmed of blanks and control characters) does not end in a 32-bit number.
QString IncTrailingNumber(const QString& s);
// Head := text before the first blank, Tail := text after it; no blank: Head empty, Tail S.
void SplitAtFirstSpace(const QString& s, QString& head, QString& tail);
// Leaves A and B in ascending order by the user's locale, without regard to case.
void OrderPair(QString& a, QString& b);

} // namespace LabelLayout
