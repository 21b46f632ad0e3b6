#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// Reads a P-touch raster job back into pages of dots, with every control code a page was
// sent with, so that tests can check what the printer would do with it.
namespace ptstream {

struct Page {
    std::vector<QByteArray> rows;   // one unpacked line each (blank lines all zero)
    int bytesPerLine = 0;
    bool rasterMode = false;   // ESC i a 1 seen for this page
    int infoFlags = -1;        // ESC i z
    int mediaType = -1;
    int widthMm = -1;
    int declaredLines = -1;
    int kind = -1;             // 0 first, 1 other, 2 last
    int mode = -1;             // ESC i M
    int cutEvery = -1;         // ESC i A
    int advanced = -1;         // ESC i K
    int marginDots = -1;       // ESC i d
    bool packed = false;       // M 02 before this page's lines
    bool packedLines = true;   // every inked line arrived packed (G with M 02 on)
    bool last = false;         // ended by Control-Z
    int lines() const { return int(rows.size()); }
    int firstPin() const;      // -1 when blank
    int lastPin() const;
    bool dot(int line, int pin) const;
};

struct Stream {
    int leadingZeros = 0;
    int initialisations = 0;
    int statusRequests = 0;
    std::vector<Page> pages;
    bool ended = false;        // the last page ended by Control-Z and nothing followed
    QString error;
};

Stream decode(const QByteArray& data);

} // namespace ptstream
