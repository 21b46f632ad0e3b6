/*
 * Holds the fixed table of printer models and finds rows in it by name, status code or USB id. The
 * lookups return pointers into that table, which stay valid for the whole run and can be compared,
 * or nullptr when no row fits. tapeBand joins a row with the table of media to tell which pins a
 * tape covers.
 */
#include "PtouchModels.h"

#include "Media.h"

#include <QStringList>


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

// Brings both sides of a name comparison to one form: " pt-p750w " and "PTP750W" both become
// "P750W". "PT-" is tried before "PT", or the hyphen would stay behind.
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

// The whole squeezed name must match, so "P750" finds nothing; neither does "PT-", which squeezes
// to nothing.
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
    // Rows without this mode hold 0, so without the first test an id of 0 would find the PT-H500.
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

// The band's width is the medium's status number, not `tapeWidth` itself. Nullopt means either
// that no medium has this width or that it takes no pins on a head of this size.
std::optional<TapeBand> tapeBand(const Model& model, report::Mm tapeWidth)
{
    const report::Medium* medium = report::mediumOfPaper(tapeWidth);
    if (!medium)
        return std::nullopt;
    const report::HeadPins pins = medium->pins(model.headPins);
    if (!pins.taken())
        return std::nullopt;
    return TapeBand{medium->statusWidth, pins.first, pins.count};
}

} // namespace printing::ptouch
