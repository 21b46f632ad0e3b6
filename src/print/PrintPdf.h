#pragma once

#include "PreparedReport.h"

#include <QByteArray>
#include <QImage>
#include <QSizeF>

#include <vector>

// The documents the print path hands to a print system, drawn by the engine's one paint
// routine through cairo's PDF surface (exact sizes, the embedded font, text kept as text).
namespace printing {

// How a landscape label is turned onto the tape printer's portrait page: Plus90 turns it
// counter-clockwise (its left end at the bottom), Minus90 clockwise. Drivers say which
// they expect (a PPD's LandscapeOrientation).
enum class Turn { Plus90, Minus90 };

// Size in PDF points of the portrait page a tape label is printed on: the tape width across,
// the label length down, exactly (Ghostscript keeps fractions of a point; rounding to whole
// points would put a label up to 0.18 mm off before the driver rounds to its dot lines).
QSizeF tapePageSizePt(report::Mm tapeWidth, report::Mm length);

// One portrait page per entry of `order`: the label turned, centred on the page and
// clipped to the tape's printable band, so that no driver inks the tape's edges or beyond.
// Empty when cairo failed.
QByteArray tapePdf(const report::PreparedReport& report, const std::vector<int>& order,
                   report::Mm tapeWidth, report::Mm printable, Turn turn);

// The same page as an image at a device resolution (for print systems that take bitmaps).
QImage tapePageImage(const report::PreparedPage& page, report::Mm tapeWidth, report::Mm printable,
                     Turn turn, double dpi);

// The pages as they are (A4 sheets): one PDF page of each page's own size per entry.
QByteArray sheetPdf(const report::PreparedReport& report, const std::vector<int>& order);

} // namespace printing
