#pragma once

// Qt before Units.h: moc reads <compare> only after Qt's own headers.
#include <QString>

#include "Units.h"

#include <optional>
#include <span>

// The media the Brother tape printers take, one row a medium: what a page of it measures, the
// band of it the layout may ink, how the printer's status block names it, and the pins each
// print head prints it on. Layout and print both read this table and keep no copy of it.
namespace report {

enum class MediaKind { Laminated, NonLaminated, Fabric, Flexible, Satin, HeatShrink2to1, HeatShrink3to1 };

// The pins of a print head a medium is printed on, counted from the most significant bit of a
// raster line's first byte (the label's bottom edge); no pins: that head does not take it.
struct HeadPins {
    int first = 0;
    int count = 0;
    bool taken() const { return count > 0; }
};

struct Medium {
    const char* name = "";       // as the command line takes it: "12", "3.5", "hse-5.8"
    Mm width;                    // nominal width; a tube's flat width
    MediaKind kind = MediaKind::Laminated;   // a tape row holds every kind of tape of its width
    Mm paperHeight;              // a page of it across the medium
    Mm printable;                // the band the layout inks, centred, inside every head's pins
    int statusWidth = 0;         // byte 10 of the status block
    HeadPins pins128;            // 180 dpi heads of 128 pins
    HeadPins pins560;            // 360 dpi heads of 560 pins
    Mm shrinksFrom, shrinksTo;   // tubes: the diameters they shrink onto

    bool tube() const { return kind == MediaKind::HeatShrink2to1 || kind == MediaKind::HeatShrink3to1; }
    HeadPins pins(int headPins) const { return headPins == 560 ? pins560 : headPins == 128 ? pins128 : HeadPins{}; }
};

std::span<const Medium> media();

// The tape (not tube) of a nominal width, within a page's rounding (a 9.17 mm page is 9 mm).
const Medium* tapeOfWidth(Mm width);
// The medium a page of this height across is made for: a tape, else a tube.
const Medium* mediumOfPaper(Mm paperHeight);
// "12", "12mm", "3.5", "hse-5.8", "HSe-3:1-21"; nullptr for anything else.
const Medium* mediumNamed(const QString& name);
// "3.5|6|9|..." for usage lines.
QString mediumNames();

// What a status block says is loaded. Nullopt for no medium, an incompatible one, or codes
// this table does not hold: never guessed.
struct LoadedMedium {
    const Medium* medium = nullptr;
    MediaKind kind = MediaKind::Laminated;
};
std::optional<LoadedMedium> mediumWithStatus(int statusWidth, int statusType);
// Whether byte 11 names a kind of medium this table holds.
bool knownStatusType(int statusType);
// "laminated", "heat-shrink 2:1"; empty for an unknown type code.
QString statusTypeName(int statusType);
int statusTypeOf(MediaKind kind);

// "12 mm", "3.5 mm", "5.8 mm heat-shrink 2:1 tube"
QString mediumText(const Medium& m);

// The shortest and longest label the printers make on a medium, along it.
Mm minLabelLength(const Medium& m);
Mm maxLabelLength(const Medium& m);

} // namespace report
