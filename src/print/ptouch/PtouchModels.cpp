#include "PtouchModels.h"

#include <QStringList>

#include <cmath>

namespace printing::ptouch {
namespace {

// Every job is sent packed (PackBits), which the PT-E550W, PT-P750W and PT-P950NW need: without
// it they print blank tape.
//                name        status  usb     P-Lite  pins dpi  half   net    notify
constexpr Model kModels[] = {
    {"PT-H500",   0x64, 0x205E, 0,      128, 180, false, false, true},
    {"PT-E500",   0x65, 0x205F, 0,      128, 180, false, false, true},
    {"PT-E550W",  0x66, 0x2060, 0,      128, 180, true,  true,  false},
    {"PT-P700",   0x67, 0x2061, 0x2064, 128, 180, false, false, true},
    {"PT-P750W",  0x68, 0x2062, 0x2065, 128, 180, true,  true,  false},
    {"PT-P710BT", 0x76, 0x20AF, 0,      128, 180, false, false, false},
    {"PT-P900W",  0x69, 0x2085, 0,      560, 360, true,  true,  true},
    {"PT-P950NW", 0x70, 0x2086, 0,      560, 360, true,  true,  true},
    {"PT-P900",   0x71, 0x2083, 0,      560, 360, true,  false, true},
};

struct BandRow {
    double tapeMm;
    int widthMm;
    int first128, pins128;   // 180 dpi heads, centred
    int first560, pins560;   // 360 dpi heads, placed off centre
};

// From Brother's raster references (pins left unused on the bottom edge's side / printed).
constexpr BandRow kBands[] = {
    {3.5, 4, 52, 24, 264, 48},
    {6, 6, 48, 32, 256, 64},
    {9, 9, 39, 50, 235, 106},
    {12, 12, 29, 70, 213, 150},
    {18, 18, 8, 112, 171, 234},
    {24, 24, 0, 128, 128, 320},
    {36, 36, -1, 0, 61, 454},
};

QString squeezed(QString name)
{
    name = name.trimmed().toUpper();
    if (name.startsWith(QStringLiteral("PT-")))
        name.remove(0, 3);
    else if (name.startsWith(QStringLiteral("PT")))
        name.remove(0, 2);
    return name;
}

} // namespace

std::span<const Model> models()
{
    return kModels;
}

const Model* modelNamed(const QString& name)
{
    const QString wanted = squeezed(name);
    if (wanted.isEmpty())
        return nullptr;
    for (const Model& m : kModels)
        if (squeezed(QString::fromLatin1(m.name)) == wanted)
            return &m;
    return nullptr;
}

const Model* modelWithStatusCode(int code)
{
    for (const Model& m : kModels)
        if (m.statusCode == code)
            return &m;
    return nullptr;
}

const Model* modelWithUsbId(int productId)
{
    for (const Model& m : kModels)
        if (m.usbProductId == productId)
            return &m;
    return nullptr;
}

const Model* modelWithMassStorageId(int productId)
{
    for (const Model& m : kModels)
        if (m.massStorageId != 0 && m.massStorageId == productId)
            return &m;
    return nullptr;
}

QString modelNames()
{
    QStringList names;
    for (const Model& m : kModels)
        names << QString::fromLatin1(m.name);
    return names.join(QStringLiteral(", "));
}

std::optional<TapeBand> tapeBand(const Model& model, double tapeWidthMm)
{
    for (const BandRow& b : kBands) {
        if (std::abs(b.tapeMm - tapeWidthMm) > 0.3)
            continue;
        if (model.headPins == 560)
            return TapeBand{b.widthMm, b.first560, b.pins560};
        if (model.headPins == 128 && b.pins128 > 0)
            return TapeBand{b.widthMm, b.first128, b.pins128};
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace printing::ptouch
