#pragma once

#include <QString>

#include <optional>
#include <span>

// The Brother P-touch tape printers the direct print path speaks to, one row a model, and
// where each tape lies on their print heads.
namespace report { class Mm; }

namespace printing::ptouch {

inline constexpr int kBrotherVendorId = 0x04F9;

struct Model {
    const char* name = "";
    int statusCode = 0;          // byte 4 of the printer's status
    int usbProductId = 0;        // printer mode
    int massStorageId = 0;       // "P-Lite" mode (a USB disk), 0 when the model has none
    int headPins = 128;
    int dpi = 180;
    bool halfCut = false;
    bool network = false;               // raw TCP on port 9100
    bool statusNotification = true;     // takes ESC i ! (automatic status)
    int bytesPerLine() const { return headPins / 8; }
};

std::span<const Model> models();
const Model* modelNamed(const QString& name);   // "PT-P750W", "p750w", "P750W"
const Model* modelWithStatusCode(int code);
const Model* modelWithUsbId(int productId);
const Model* modelWithMassStorageId(int productId);
QString modelNames();   // "PT-P700, PT-P750W, ..." for messages

// The pins a tape may ink, counted from the most significant bit of a raster line's first
// byte; pin order runs from the label's bottom edge to its top edge.
struct TapeBand {
    int widthMm = 0;    // the printer's own number: 4 for 3.5 mm tape, 24 for the 21 mm tube
    int firstPin = 0;
    int pins = 0;
};
// The pins of the medium a page of this width across is made for (the table of media).
std::optional<TapeBand> tapeBand(const Model& model, report::Mm tapeWidth);

inline constexpr double kMinMarginMm = 2.0;     // shortest feed the printers take
inline constexpr double kMaxMarginMm = 127.0;   // 900 dots at 180 dpi
inline constexpr double kLeaderMm = 24.5;       // tape between head and cutter, fed before the first label

} // namespace printing::ptouch
