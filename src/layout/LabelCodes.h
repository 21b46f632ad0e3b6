#pragma once

#include "CodeModules.h"
#include "ReportModel.h"
#include "Units.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace report { struct Medium; }

// Machine-readable codes beside a label's text: the symbol that carries the text, chosen and
// sized for the tape in whole dots of the 180 dpi print head, and its place on the page.
namespace LabelLayout {

enum class TCodeKind { None, QR, DataMatrix, Code128 };

// The choices as the dialogs list them, in TCodeKind's order: "None", "QR", "Data Matrix",
// "Code 128".
QStringList codeChoices();
QString codeKindName(TCodeKind kind);

// One dot of the print head: 180 to the inch.
inline constexpr double kDotsPerInch = 180;
inline constexpr double kDotMm = report::Mm::fromDots(1, kDotsPerInch).value();
// The smallest module a code is made of, in dots: a 2D symbol's square module, a bar code's
// narrowest bar.
inline constexpr int kMinMatrixModuleDots = 3;
inline constexpr int kMinBarModuleDots = 2;

// The band of a tape the head inks, in mm (as the print path knows it), less what the print
// path keeps clear inside its edges.
double codeBandMm(double tapeMm);
// The same for a medium named as one (a tube whose page is as wide as a tape's).
double mediumBandMm(const report::Medium& medium);

// A symbol fitted to a tape: its modules, the size of one, and where it lies across the tape.
struct TCodeFit {
    report::CodeModules modules;
    int moduleDots = 0;   // a module's width, and its height in a 2D symbol
    int heightDots = 0;   // the symbol's height
    int topDots = 0;      // its top edge from the tape's edge
    int quietDots = 0;    // the quiet zone it needs before and after it
    int widthDots() const { return modules.columns() * moduleDots; }
};

// The smallest symbol of that kind which carries the text and lies within the tape's band
// with its quiet zones on the tape; its modules as large as the band allows (a bar code's
// bars as narrow as allowed). nullopt when no allowed size carries it.
std::optional<TCodeFit> fitCode(TCodeKind kind, const QString& text, double tapeMm);

// The tape a code takes along the label before (or after) a text, with `leadMm` of blank
// tape between it and the label's end: the symbol, its quiet zone towards the text, what of
// the outer quiet zone the lead does not cover, and one dot for placing it on a whole dot.
double codeSlotMm(const TCodeFit& fit, double leadMm);

// Adds the code's box to the page: the symbol starts at the first whole dot at or after
// `fromMm` (from the page's left edge).
void addCodeBox(report::ReportPage& page, const TCodeFit& fit, double fromMm);

// "QR code", "Data Matrix code", "Code 128 code" for the sentences that refuse a text.
QString codeSentenceName(TCodeKind kind);

// Why `text` does not fit in a code of that kind, said after the refusal: a character the kind
// cannot carry (": "€" is not a Latin-1 character, and a Code 128 carries no other"), or how
// much of the text would fit (": it holds the first 14 of its 20 characters"). Empty when the
// text fits.
QString codeMisfitReason(TCodeKind kind, const QString& text, double tapeMm);

} // namespace LabelLayout
