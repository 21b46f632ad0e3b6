/*
 * Turns a raster print job into pages of unpacked rows plus the settings sent with them. decode
 * walks the bytes with one offset, writing each command into the current page or the stream's
 * counters, and a page-end byte files that page and starts a fresh one. Compression and line width
 * carry over from page to page, while the page's own fields start again from their defaults. The
 * first error ends the walk, leaving the finished pages in the result. The pin queries then read
 * the stored rows, high bit first.
 */
#include "PtouchStream.h"

namespace ptstream {
namespace {

// Goes through unsigned char because plain char may be signed, and 0x84 would then turn negative
// in comparisons and shifts. The caller checks the bounds.
unsigned char at(const QByteArray& d, qsizetype i)
{
    return static_cast<unsigned char>(d[i]);
}

// Undoes PackBits: a control byte n from 0 up copies the next n + 1 bytes, a negative one repeats
// the next byte 1 - n times (0xFE is -2, so three copies), and -128 is skipped. A width of 0 or
// less turns off the length check. On failure out may hold a partial line.
bool unpack(const QByteArray& packed, int width, QByteArray* out)
{
    out->clear();
    qsizetype i = 0;
    while (i < packed.size()) {
        const int n = static_cast<signed char>(packed[i++]);
        if (n >= 0) {
            if (i + n + 1 > packed.size())
                return false;
            out->append(packed.mid(i, n + 1));
            i += n + 1;
        } else if (n != -128) {
            if (i >= packed.size())
                return false;
            out->append(QByteArray(1 - n, packed[i++]));
        }
    }
    return width <= 0 || out->size() == width;
}

} // namespace

int Page::firstPin() const
{
    int best = -1;
    for (const QByteArray& r : rows)
        for (int p = 0; p < r.size() * 8; ++p)
            if (r[p / 8] & (0x80 >> (p % 8))) {
                if (best < 0 || p < best)
                    best = p;
                // Leaves only the pin loop; later rows may still have ink further left.
                break;
            }
    return best;
}

int Page::lastPin() const
{
    int best = -1;
    // Scans from the right and stops at the best pin so far, since nothing at or below it can
    // raise the result.
    for (const QByteArray& r : rows)
        for (int p = int(r.size()) * 8 - 1; p > best; --p)
            if (r[p / 8] & (0x80 >> (p % 8))) {
                best = p;
                break;
            }
    return best;
}

bool Page::dot(int line, int pin) const
{
    if (line < 0 || line >= lines() || pin < 0 || pin >= rows[std::size_t(line)].size() * 8)
        return false;
    return rows[std::size_t(line)][pin / 8] & (0x80 >> (pin % 8));
}

Stream decode(const QByteArray& d)
{
    Stream s;
    Page page;
    bool compression = false;
    int width = 0;
    qsizetype i = 0;
    // Every check runs before i moves on, so the reported offset is the start of the offending
    // command, or the stream's length when a page is left open.
    auto fail = [&](const QString& why) {
        s.error = QStringLiteral("%1 at offset %2").arg(why).arg(i);
        return s;
    };
    while (i < d.size()) {
        if (s.ended)
            return fail(QStringLiteral("bytes after Control-Z"));
        const unsigned char b = at(d, i);
        // Once the page has a row, a zero is no longer skipped and ends up as an unknown byte.
        if (b == 0x00 && page.rows.empty()) {   // invalidate, also before a repeated question
            ++s.leadingZeros;
            ++i;
        } else if (b == 0x1B) {
            if (i + 1 >= d.size())
                return fail(QStringLiteral("short ESC"));
            if (at(d, i + 1) == 0x40) {
                ++s.initialisations;
                i += 2;
                continue;
            }
            if (at(d, i + 1) != 0x69 || i + 2 >= d.size())
                return fail(QStringLiteral("unknown ESC"));
            const unsigned char c = at(d, i + 2);
            // n counts the argument bytes after the three-byte ESC i prefix.
            auto need = [&](int n) { return i + 3 + n <= d.size(); };
            switch (c) {
            case 'S': ++s.statusRequests; i += 3; break;
            case 'c': if (!need(5)) return fail("short ESC i c"); page.widthMm = at(d, i + 5); i += 8; break;   // older drivers' media
            case 'R': if (!need(1)) return fail("short ESC i R"); i += 4; break;
            case 'a': if (!need(1)) return fail("short ESC i a"); page.rasterMode = at(d, i + 3) == 1; i += 4; break;
            case '!': if (!need(1)) return fail("short ESC i !"); i += 4; break;
            case 'M': if (!need(1)) return fail("short ESC i M"); page.mode = at(d, i + 3); i += 4; break;
            case 'A': if (!need(1)) return fail("short ESC i A"); page.cutEvery = at(d, i + 3); i += 4; break;
            case 'K': if (!need(1)) return fail("short ESC i K"); page.advanced = at(d, i + 3); i += 4; break;
            case 'd': if (!need(2)) return fail("short ESC i d"); page.marginDots = at(d, i + 3) | (at(d, i + 4) << 8); i += 5; break;
            case 'z':
                if (!need(10)) return fail("short ESC i z");
                page.infoFlags = at(d, i + 3);
                page.mediaType = at(d, i + 4);
                page.widthMm = at(d, i + 5);
                // Low byte first: 2C 01 00 00 gives 300. The length byte at i + 6 and the final
                // byte at i + 12 are stepped over without being stored.
                page.declaredLines = at(d, i + 7) | (at(d, i + 8) << 8) | (at(d, i + 9) << 16) | (at(d, i + 10) << 24);
                page.kind = at(d, i + 11);
                i += 13;
                break;
            default:
                return fail(QStringLiteral("unknown ESC i %1").arg(c, 2, 16, QLatin1Char('0')));
            }
        } else if (b == 'M') {
            if (i + 1 >= d.size())
                return fail("short M");
            compression = at(d, i + 1) == 0x02;
            page.packed = compression;
            i += 2;
        } else if (b == 'G') {
            if (i + 3 > d.size())
                return fail("short G");
            const int n = at(d, i + 1) | (at(d, i + 2) << 8);
            if (i + 3 + n > d.size())
                return fail("raster line cut short");
            QByteArray line = d.mid(i + 3, n);
            if (compression) {
                QByteArray out;
                if (!unpack(line, 0, &out))
                    return fail("bad packed line");
                line = out;
            } else {
                page.packedLines = false;
            }
            // The first raster line sets the width for the whole stream, later pages included;
            // after a 16-byte line, a 12-byte one is an error.
            if (width == 0)
                width = int(line.size());
            if (line.size() != width)
                return fail(QStringLiteral("a line of %1 bytes after lines of %2").arg(line.size()).arg(width));
            page.bytesPerLine = width;
            page.rows.push_back(line);
            i += 3 + n;
        } else if (b == 'Z') {
            if (!compression)
                return fail("Z without compression");
            // Before any raster line the width is unknown, so 16 is a placeholder that the page
            // end corrects.
            page.rows.push_back(QByteArray(width > 0 ? width : 16, '\0'));
            ++i;
        } else if (b == 0x0C || b == 0x1A) {
            page.last = b == 0x1A;
            page.bytesPerLine = width;
            // Raster rows already match the width, so only blank rows added too early are
            // replaced: Z, Z, then a 12-byte line gives three rows of 12.
            for (QByteArray& r : page.rows)
                if (r.size() != width)
                    r = QByteArray(width, '\0');
            s.pages.push_back(page);
            // Compression stays on across this reset, but packed is false again until another M 02
            // arrives.
            page = Page{};
            s.ended = b == 0x1A;
            ++i;
        } else {
            return fail(QStringLiteral("unknown byte %1").arg(b, 2, 16, QLatin1Char('0')));
        }
    }
    // Only rows need a page end; a stream of nothing but zeros, resets or status requests decodes
    // without error and has no pages.
    if (!page.rows.empty())
        return fail("stream ends inside a page");
    return s;
}

} // namespace ptstream
