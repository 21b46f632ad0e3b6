#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The 32-byte status block the printers answer ESC i S with, and send on their own while
// printing. Read from outside data: every value is checked, nothing is trusted.
namespace report { struct Medium; class Mm; }

namespace printing::ptouch {

inline constexpr int kStatusSize = 32;

enum class StatusType { Reply = 0x00, Completed = 0x01, Error = 0x02, TurnedOff = 0x04,
                        Notification = 0x05, PhaseChange = 0x06, Other = -1 };

// Error bits: byte 8 in the low byte, byte 9 in the high byte.
enum ErrorBit : unsigned {
    NoMedia = 0x0001, CutterJam = 0x0004, WeakBatteries = 0x0008, HighVoltageAdapter = 0x0040,
    WrongMedia = 0x0100, CoverOpen = 0x1000, Overheating = 0x2000,
};

struct Status {
    int modelCode = 0;
    unsigned errors = 0;
    int widthMm = 0;        // 0: no tape; 4 is 3.5 mm tape
    int mediaType = 0;      // byte 11, read by the table of media; 0xFF incompatible
    int mode = 0;
    StatusType type = StatusType::Other;
    bool printingPhase = false;
    int phaseNumber = 0;
    int notification = 0;   // 0x01 cover open, 0x02 cover closed
    int tapeColour = 0;
    int textColour = 0;

    bool hasTape() const { return widthMm > 0; }
    // Errors that stop printing (weak batteries alone do not).
    bool blocking() const { return (errors & ~unsigned(WeakBatteries)) != 0; }
    // The loaded medium's nominal width as the table of media knows it (a 2:1 tube in a 6 mm
    // cassette is 5.8 mm), else the width the printer reports.
    report::Mm tapeWidth() const;
};

// Nullopt unless `data` is exactly one status block with the block's fixed header.
std::optional<Status> parseStatus(const QByteArray& data);

// Takes the next status block off what a printer has sent so far, skipping bytes that
// belong to none; leaves an incomplete block for later. Nullopt when no whole block is there.
std::optional<Status> takeStatus(QByteArray* pending);

// The tape as the user knows it: "12 mm laminated tape, black on white"; "no tape".
QString tapeText(const Status& s);
// The first error in the printer's words for a user: "there is no tape in it", "its cover is open".
QString errorText(const Status& s);
QString colourName(int code);
// Whether `type` (byte 11) is a tape this program knows: laminated, non-laminated, heat-shrink ...
bool knownMediaType(int type);
// The medium of the table of media the printer reports; nullptr when the table holds none by
// its codes.
const report::Medium* loadedMedium(const Status& s);
// Whether the loaded medium is the one a label this wide across is made for (a 6 mm label is
// not for the 5.8 mm tube in a 6 mm cassette).
bool loadedFor(const Status& s, report::Mm labelWidth);
// The loaded medium in a sentence: "12 mm tape", "5.8 mm heat-shrink 2:1 tube".
QString loadedText(const Status& s);
// A medium of the table in a sentence: "24 mm tape", "5.8 mm heat-shrink 2:1 tube".
QString mediumSentence(const report::Medium& m);
// What a label this wide across is made for: "12 mm tape", "5.8 mm heat-shrink 2:1 tube".
QString mediumTextFor(report::Mm labelWidth);

} // namespace printing::ptouch
