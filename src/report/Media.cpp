#include "Media.h"

#include <QLocale>
#include <QStringList>

#include <cmath>

namespace report {
namespace {

// Tapes: pins on 128-pin heads and the printable band from Brother's raster reference for the
// PT-E550W/P750W/P710BT ("TZe tape": left margin pins, print area pins); the 560-pin heads of
// the PT-P900 series print every tape centred on pin 288. The band is what the layout has
// always kept to: within what the 180 dpi head prints (50 pins are 7.06 mm, the reference's
// 7.10 mm rounds up; 24 pins are 3.39 mm where it says 3.40 mm), and on 24 mm tape the 128
// pins the smaller heads have.
//
// The tapes' pins on the 560-pin heads are those of the PT-P900 series reference ("Raster
// line": 3.5 mm 48 pins from 264 ... 36 mm 454 from 61, counted as here; Brother's P900W 12 mm
// sample inks 213-362).
//
// Heat-shrink tube 2:1: the E550W reference's "Heat-Shrink Tube" tables, the band the lesser of
// its print area and its pins (48 pins are 6.77 mm where it says 6.80 mm). The P900 series
// reference itself was not at hand for tubes: there they get the same band, twice the pins,
// 16 pins further from pin 0 than from the head's other end, as every tape is. A public driver
// (the "ptouch" Python package) that quotes that reference for the tapes has these same tube
// rows once its own shift, which it says it took from Brother's software rather than the
// reference, is taken out (it prints tubes 17 pins nearer pin 0); that shift is not taken here.
//
// Heat-shrink tube 3:1 sits in the cassette of the next tape width and reports that width
// (the 21 mm tube reports 24 mm), printed as the 2:1 tube of that cassette; it is known by
// its media type. No Brother reference at hand gives 3:1 tubes a band of their own (the package
// above gives narrower ones, without a source). The shrink ranges are Brother's for the 2:1
// tubes; none are listed for 3:1.
constexpr Mm kNoDiameter{0};
constexpr Medium kMedia[] = {
    //name   width     kind                          paper     printable  status  128        560         shrinks onto
    {"3.5",  Mm(3.5),  MediaKind::Laminated,      Mm(3.5),  Mm(3.38),  4,  {52, 24},  {264, 48},  kNoDiameter, kNoDiameter},
    {"6",    Mm(6),    MediaKind::Laminated,      Mm(6),    Mm(4.5),   6,  {48, 32},  {256, 64},  kNoDiameter, kNoDiameter},
    {"9",    Mm(9),    MediaKind::Laminated,      Mm(9),    Mm(7.05),  9,  {39, 50},  {235, 106}, kNoDiameter, kNoDiameter},
    {"12",   Mm(12),   MediaKind::Laminated,      Mm(12),   Mm(9.85),  12, {29, 70},  {213, 150}, kNoDiameter, kNoDiameter},
    {"18",   Mm(18),   MediaKind::Laminated,      Mm(18),   Mm(15.8),  18, {8, 112},  {171, 234}, kNoDiameter, kNoDiameter},
    {"24",   Mm(24),   MediaKind::Laminated,      Mm(24),   Mm(18.0),  24, {0, 128},  {128, 320}, kNoDiameter, kNoDiameter},
    {"36",   Mm(36),   MediaKind::Laminated,      Mm(36),   Mm(27.0),  36, {0, 0},    {61, 454},  kNoDiameter, kNoDiameter},
    {"hse-5.8",  Mm(5.8),  MediaKind::HeatShrink2to1, Mm(5.8),  Mm(3.9),   6,  {50, 28},  {260, 56},  Mm(1.7), Mm(3.2)},
    {"hse-8.8",  Mm(8.8),  MediaKind::HeatShrink2to1, Mm(8.8),  Mm(6.75),  9,  {40, 48},  {240, 96},  Mm(2.6), Mm(5.1)},
    {"hse-11.7", Mm(11.7), MediaKind::HeatShrink2to1, Mm(11.7), Mm(9.3),   12, {31, 66},  {222, 132}, Mm(3.6), Mm(7.0)},
    {"hse-17.7", Mm(17.7), MediaKind::HeatShrink2to1, Mm(17.7), Mm(14.9),  18, {11, 106}, {182, 212}, Mm(5.5), Mm(11.0)},
    {"hse-23.6", Mm(23.6), MediaKind::HeatShrink2to1, Mm(23.6), Mm(18.0),  24, {0, 128},  {160, 256}, Mm(7.4), Mm(15.0)},
    {"hse3-5.2",  Mm(5.2),  MediaKind::HeatShrink3to1, Mm(5.2),  Mm(3.9),  6,  {50, 28},  {260, 56},  kNoDiameter, kNoDiameter},
    {"hse3-9",    Mm(9),    MediaKind::HeatShrink3to1, Mm(9),    Mm(6.75), 9,  {40, 48},  {240, 96},  kNoDiameter, kNoDiameter},
    {"hse3-11.2", Mm(11.2), MediaKind::HeatShrink3to1, Mm(11.2), Mm(9.3),  12, {31, 66},  {222, 132}, kNoDiameter, kNoDiameter},
    {"hse3-21",   Mm(21),   MediaKind::HeatShrink3to1, Mm(21),   Mm(18.0), 24, {0, 128},  {160, 256}, kNoDiameter, kNoDiameter},
};

// Byte 11 of the status block. The E550W reference lists 0x01, 0x03 and 0x11; the others are
// the P900 series reference's as status readers quote it (not read here): 0x04 fabric, 0x13
// FLe (die-cut labels, which this table does not hold: continuous labels would run over their
// gaps), 0x14 flexible ID, 0x15 satin, 0x17 heat-shrink tube 3:1.
struct TypeRow {
    int code;
    MediaKind kind;
    const char* name;
};
constexpr TypeRow kTypes[] = {
    {0x01, MediaKind::Laminated, "laminated"},
    {0x03, MediaKind::NonLaminated, "non-laminated"},
    {0x04, MediaKind::Fabric, "fabric"},
    {0x14, MediaKind::Flexible, "flexible ID"},
    {0x15, MediaKind::Satin, "satin"},
    {0x11, MediaKind::HeatShrink2to1, "heat-shrink 2:1"},
    {0x17, MediaKind::HeatShrink3to1, "heat-shrink 3:1"},
};

// Lengths from the same reference ("Maximum and minimum lengths"): TZe tape 4.4 to 1000 mm,
// heat-shrink tube 4.4 to 500 mm of print data; the printer feeds at least 24.5 mm whatever
// the data, which is the cutter's concern, not the label's.
constexpr Mm kMinLabelLength{4.4};
constexpr Mm kMaxTapeLabelLength{1000};
constexpr Mm kMaxTubeLabelLength{500};

constexpr Mm kPageRounding{0.3};   // a 9.17 mm (26 pt) page is 9 mm tape
constexpr Mm kSameWidth{0.05};

const TypeRow* typeRow(int code)
{
    for (const TypeRow& t : kTypes)
        if (t.code == code)
            return &t;
    return nullptr;
}

QString widthText(Mm width)
{
    return QLocale::c().toString(std::round(width.value() * 10) / 10, 'g', 4) + QStringLiteral(" mm");
}

} // namespace

std::span<const Medium> media()
{
    return kMedia;
}

const Medium* tapeOfWidth(Mm width)
{
    for (const Medium& m : kMedia)
        if (!m.tube() && abs(m.width - width) <= kPageRounding)
            return &m;
    return nullptr;
}

const Medium* mediumOfPaper(Mm paperHeight)
{
    for (const Medium& m : kMedia)
        if (abs(m.paperHeight - paperHeight) < kSameWidth)
            return &m;
    return tapeOfWidth(paperHeight);
}

const Medium* mediumNamed(const QString& name)
{
    QString wanted = name.trimmed().toLower();
    if (wanted.endsWith(QStringLiteral("mm")))
        wanted = wanted.chopped(2).trimmed();
    if (wanted.isEmpty())
        return nullptr;
    for (const Medium& m : kMedia)
        if (wanted == QLatin1String(m.name))
            return &m;
    return nullptr;
}

QString mediumNames()
{
    QStringList names;
    for (const Medium& m : kMedia)
        names << QString::fromLatin1(m.name);
    return names.join(u'|');
}

std::optional<LoadedMedium> mediumWithStatus(int statusWidth, int statusType)
{
    const TypeRow* type = typeRow(statusType);
    if (!type || statusWidth <= 0)
        return std::nullopt;
    const bool tube = type->kind == MediaKind::HeatShrink2to1 || type->kind == MediaKind::HeatShrink3to1;
    for (const Medium& m : kMedia) {
        if (m.statusWidth == statusWidth && m.tube() == tube && (!tube || m.kind == type->kind))
            return LoadedMedium{&m, type->kind};
    }
    return std::nullopt;
}

bool knownStatusType(int statusType)
{
    return typeRow(statusType) != nullptr;
}

QString statusTypeName(int statusType)
{
    const TypeRow* t = typeRow(statusType);
    return t ? QString::fromLatin1(t->name) : QString();
}

int statusTypeOf(MediaKind kind)
{
    for (const TypeRow& t : kTypes)
        if (t.kind == kind)
            return t.code;
    return 0;
}

QString mediumText(const Medium& m)
{
    if (!m.tube())
        return widthText(m.width);
    return widthText(m.width) + u' ' + statusTypeName(statusTypeOf(m.kind)) + QStringLiteral(" tube");
}

Mm minLabelLength(const Medium&)
{
    return kMinLabelLength;
}

Mm maxLabelLength(const Medium& m)
{
    return m.tube() ? kMaxTubeLabelLength : kMaxTapeLabelLength;
}

} // namespace report
