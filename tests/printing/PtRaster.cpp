/*
 * Reads the raster commands sent to a label printer back into pages, so tests can look at the dots
 * and settings. parse() runs a Reader once over the data: run() picks a branch by the next byte,
 * escape() handles the ESC commands, and raster lines go through unpackBits() when compressed and
 * then into addLine(). Tape width and modes can be sent ahead of the pages they hold for, so the
 * Reader keeps them and copies them into each page as it ends. The first error stops the reading,
 * with the pages finished so far kept.
 */
#include "PtRaster.h"

namespace ptraster {
namespace {

constexpr unsigned char kEsc = 0x1B;

// Holds a reference to the data, which must outlive it, and a read position that is never rewound,
// so one Reader serves one run.
class Reader {
public:
    explicit Reader(const QByteArray& d) : FData(d) {}

    Stream run()
    {
        Stream out;
        Page page;
        bool inPage = false;
        // Each branch either moves FPos past its whole command or returns; a new one must do the
        // same or the loop will not end.
        while (FPos < FData.size()) {
            const unsigned char b = byte(FPos);
            if (b == 0x00) {   // invalidate / padding
                ++FPos;
            } else if (b == kEsc) {
                if (!escape(page))
                    return fail(out, "unknown or short ESC command");
            } else if (b == 'M') {
                if (!need(2)) return fail(out, "short M command");
                // Stays in force over page ends until the next M command, which is why it is kept
                // in the stream and not in the page.
                out.compressed = byte(FPos + 1) == 0x02;
                FPos += 2;
            } else if (b == 'G' || b == 'g') {
                int n = 0;
                if (!need(3)) return fail(out, "short raster command");
                // 'G' has a two-byte length, low byte first: 2C 01 is 0x012C, or 300 bytes. For
                // 'g' the length is the third byte alone, so 00 10 is 16.
                if (b == 'G')
                    n = byte(FPos + 1) | (byte(FPos + 2) << 8);
                else
                    n = byte(FPos + 2);
                // Checked before cutting the line out, because mid() would quietly return fewer
                // bytes than announced.
                if (!need(3 + n)) return fail(out, "raster data cut short");
                QByteArray line = FData.mid(FPos + 3, n);
                FPos += 3 + n;
                if (out.compressed) {
                    auto unpacked = unpackBits(line);
                    if (!unpacked) return fail(out, "bad packed raster line");
                    line = *unpacked;
                }
                addLine(page, line);
                inPage = true;
            } else if (b == 'Z') {
                // A blank line carries no data but still gets an entry in both lists, so that
                // index i means the same line in inkedPins and rows.
                ++page.lines;
                page.inkedPins.push_back(0);
                page.rows.emplace_back();
                ++FPos;
                inPage = true;
            } else if (b == 0x0C || b == 0x1A) {
                // 0x0C ends a page with more to come, 0x1A the last one.
                page.last = b == 0x1A;
                page.mode = FMode;
                page.expandedMode = FExpanded;
                // A width from the page's own "z" command wins over the one given for the job.
                if (!page.tapeWidthMm && FTapeFromJob > 0)
                    page.tapeWidthMm = FTapeFromJob;
                out.pages.push_back(page);
                page = Page{};
                inPage = false;
                ++FPos;
            } else {
                return fail(out, QStringLiteral("unknown byte 0x%1 at offset %2")
                                     .arg(b, 2, 16, QLatin1Char('0')).arg(FPos));
            }
        }
        // Set by raster lines alone, so trailing commands or padding after the last page are no
        // error.
        if (inPage)
            return fail(out, "stream ends inside a page");
        return out;
    }

private:
    // Plain char may be signed; without the cast 0xFF would read as -1 and spoil lengths and
    // comparisons.
    unsigned char byte(qsizetype i) const { return static_cast<unsigned char>(FData[i]); }
    // Counts from the start of the command, its own first bytes included: "ESC i z" and its ten
    // parameters need 13.
    bool need(qsizetype n) const { return FPos + n <= FData.size(); }

    Stream& fail(Stream& out, const QString& why)
    {
        out.error = why;
        return out;
    }

    static void addLine(Page& page, const QByteArray& line)
    {
        ++page.lines;
        page.rows.push_back(line);
        page.bytesPerLine = std::max(page.bytesPerLine, int(line.size()));
        int inked = 0;
        for (int i = 0; i < line.size(); ++i) {
            const unsigned char v = static_cast<unsigned char>(line[i]);
            if (v == 0)
                continue;
            for (int bit = 0; bit < 8; ++bit) {
                if (v & (0x80 >> bit)) {
                    // Pins count from 0 at the top bit of the first byte: 0x10 in byte 2 is bit 3,
                    // so pin 2 * 8 + 3 = 19.
                    const int pin = i * 8 + bit;
                    ++inked;
                    if (page.firstInkedPin < 0 || pin < page.firstInkedPin)
                        page.firstInkedPin = pin;
                    page.lastInkedPin = std::max(page.lastInkedPin, pin);
                }
            }
        }
        page.inkedPins.push_back(inked);
    }

    bool escape(Page& page)
    {
        if (!need(2)) return false;
        const unsigned char c = byte(FPos + 1);
        if (c == '@') {   // initialise
            FPos += 2;
            return true;
        }
        if (c != 'i' || !need(3)) return false;
        const unsigned char s = byte(FPos + 2);
        switch (s) {
        case 'z': {   // print information: flags, media, width, length, lines (4, LE), page, 0
            if (!need(13)) return false;
            page.tapeWidthMm = byte(FPos + 5);
            // Four bytes, low byte first. The top one is shifted as unsigned, since 128 or more
            // would overflow an int.
            page.declaredLines = int(byte(FPos + 7) | (byte(FPos + 8) << 8)
                                     | (byte(FPos + 9) << 16) | (unsigned(byte(FPos + 10)) << 24));
            FPos += 13;
            return true;
        }
        case 'c': {   // older media command: flags, media, width, length, 0
            if (!need(8)) return false;
            // Sent once per job: it holds for every page that follows.
            FTapeFromJob = byte(FPos + 5);
            FPos += 8;
            return true;
        }
        case 'S':     // status request
            FPos += 3;
            return true;
        case 'M': case 'K':   // various mode, expanded mode: hold until changed
            if (!need(4)) return false;
            (s == 'M' ? FMode : FExpanded) = byte(FPos + 3);
            FPos += 4;
            return true;
        case 'a': case 'A': case 'R':   // command mode, cut every n labels, one byte
            if (!need(4)) return false;
            FPos += 4;
            return true;
        case 'd':     // feed margin, two bytes
            if (!need(5)) return false;
            FPos += 5;
            return true;
        default:
            // The length of an unknown command is unknown too, so there is no telling where the
            // next one starts; run() gives up.
            return false;
        }
    }

    const QByteArray& FData;
    qsizetype FPos = 0;
    int FTapeFromJob = 0;
    // -1 in a page means that the command had not been sent by the time the page ended.
    int FMode = -1;
    int FExpanded = -1;
};

} // namespace

// Undoes PackBits. A count n of 0 or more copies the next n + 1 bytes, a negative one repeats the
// next byte 1 - n times: FE AA 02 01 02 03 gives AA AA AA 01 02 03. Returns nullopt when the input
// ends inside a group.
std::optional<QByteArray> unpackBits(const QByteArray& packed)
{
    QByteArray out;
    qsizetype i = 0;
    while (i < packed.size()) {
        const int n = static_cast<signed char>(packed[i]);
        if (n >= 0) {
            if (i + 1 + n + 1 > packed.size())
                return std::nullopt;
            out += packed.mid(i + 1, n + 1);
            i += n + 2;
        } else if (n != -128) {
            if (i + 1 >= packed.size())
                return std::nullopt;
            out += QByteArray(1 - n, packed[i + 1]);
            i += 2;
        } else {
            ++i;   // no-op code
        }
    }
    return out;
}

Stream parse(const QByteArray& data)
{
    return Reader(data).run();
}

} // namespace ptraster
