#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

// Reader of the Brother P-touch raster stream that the tape drivers write: enough of the
// protocol to tell how long each printed page is, on which tape, and where it inks.
namespace ptraster {

struct Page {
    int lines = 0;              // raster lines fed, blank ones included
    int bytesPerLine = 0;       // widest unpacked line seen (0 when every line was blank)
    int firstInkedPin = -1;     // lowest pin that inks on any line, -1 when the page is blank
    int lastInkedPin = -1;
    std::optional<int> tapeWidthMm;   // from the page's media command, where the model sends one
    std::optional<int> declaredLines; // line count the media command announces (ESC i z)
    bool last = false;                // ended by 0x1A rather than 0x0C
    int mode = -1;                    // ESC i M in force (0x40 auto cut), -1 when never sent
    int expandedMode = -1;            // ESC i K in force (0x08 no chain printing, 0x04 half cut)
    std::vector<int> inkedPins;       // per raster line in feed order, how many pins it inks
    std::vector<QByteArray> rows;     // every line fed, unpacked, the first pin in the high bit (blank: empty)
};

struct Stream {
    std::vector<Page> pages;
    bool compressed = false;    // the stream switched on run-length packed lines (M 02)
    QString error;              // empty when the whole stream was understood
};

// Parses a whole stream. Never throws; a byte it does not know, or a command cut short,
// stops the parse with `error` set and the pages read so far kept.
Stream parse(const QByteArray& data);

// Unpacks one PackBits-coded raster line.
std::optional<QByteArray> unpackBits(const QByteArray& packed);

} // namespace ptraster
