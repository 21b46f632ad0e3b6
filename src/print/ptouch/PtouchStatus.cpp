/*
 * Decodes the fixed-size status block a printer sends and puts its contents into words for the
 * user. parseStatus reads a single block; takeStatus finds blocks in a running stream of bytes and
 * passes them to it. The functions on width, fit and tape text look the reported width and media
 * type up in the table of media, and fall back on the reported width when it has no entry. Nothing
 * is remembered between calls: takeStatus leaves its progress in the caller's buffer.
 */
#include "PtouchStatus.h"

#include "Media.h"

#include <QLocale>
#include <QStringList>

#include <cmath>

namespace printing::ptouch {
namespace {

// Plain char may be signed, in which case 0x80 would read as -128 and never match the header. The
// index must lie within the array.
unsigned char at(const QByteArray& d, int i)
{
    return static_cast<unsigned char>(d[i]);
}

} // namespace

std::optional<Status> parseStatus(const QByteArray& d)
{
    // Must come first: the fixed indexes below rely on the full length.
    if (d.size() != kStatusSize)
        return std::nullopt;
    if (at(d, 0) != 0x80 || at(d, 1) != 0x20 || at(d, 2) != 0x42 || at(d, 3) != 0x30)
        return std::nullopt;
    Status s;
    s.modelCode = at(d, 4);
    // Low byte first, to match ErrorBit: 0x10 in byte 9 becomes 0x1000, CoverOpen.
    s.errors = unsigned(at(d, 8)) | (unsigned(at(d, 9)) << 8);
    s.widthMm = at(d, 10);
    s.mediaType = at(d, 11);
    s.mode = at(d, 15);
    // Only values that StatusType names are cast; 0x03, for one, becomes Other.
    switch (const int type = at(d, 18)) {
    case 0x00: case 0x01: case 0x02: case 0x04: case 0x05: case 0x06:
        s.type = StatusType(type);
        break;
    default:
        s.type = StatusType::Other;
    }
    s.printingPhase = at(d, 19) == 0x01;
    // High byte first, the reverse of the error bytes: 01 02 is 258.
    s.phaseNumber = (at(d, 20) << 8) | at(d, 21);
    s.notification = at(d, 22);
    s.tapeColour = at(d, 24);
    s.textColour = at(d, 25);
    return s;
}

// Takes at most one block per call, so a caller repeats it until nullopt to empty the buffer.
// Bytes before a header are removed for good, even when no status is returned.
std::optional<Status> takeStatus(QByteArray* pending)
{
    static const QByteArray header("\x80\x20\x42\x30", 4);
    while (pending->size() >= kStatusSize) {
        const qsizetype at = pending->indexOf(header);
        if (at < 0) {
            // Keep a tail that may be the start of a header.
            pending->remove(0, pending->size() - (header.size() - 1));
            return std::nullopt;
        }
        // The block now starts at 0, but dropping what came before may have left less than a whole
        // one; the rest is awaited with the header kept in place.
        pending->remove(0, at);
        if (pending->size() < kStatusSize)
            return std::nullopt;
        if (auto status = parseStatus(pending->left(kStatusSize))) {
            pending->remove(0, kStatusSize);
            return status;
        }
        pending->remove(0, 1);
    }
    return std::nullopt;
}

bool knownMediaType(int type)
{
    return report::knownStatusType(type);
}

const report::Medium* loadedMedium(const Status& s)
{
    const auto loaded = report::mediumWithStatus(s.widthMm, s.mediaType);
    return loaded ? loaded->medium : nullptr;
}

bool loadedFor(const Status& s, report::Mm labelWidth)
{
    // Both look-ups must succeed for the entries to decide. Otherwise widths are compared with 0.3
    // mm to spare: 18 against 18.2 fits, 12 against 18 does not.
    const report::Medium* loaded = loadedMedium(s);
    const report::Medium* wanted = report::mediumOfPaper(labelWidth);
    if (loaded && wanted)
        return loaded == wanted;
    // A medium the table does not hold is taken by the width the printer reports.
    return abs(s.tapeWidth() - labelWidth) <= report::Mm(0.3);
}

QString mediumSentence(const report::Medium& m)
{
    // A tube's text already says what it is; a tape's lacks the word.
    return m.tube() ? report::mediumText(m) : report::mediumText(m) + QStringLiteral(" tape");
}

QString loadedText(const Status& s)
{
    if (const report::Medium* m = loadedMedium(s))
        return mediumSentence(*m);
    return QLocale::c().toString(s.tapeWidth().value()) + QStringLiteral(" mm tape");
}

QString mediumTextFor(report::Mm labelWidth)
{
    if (const report::Medium* m = report::mediumOfPaper(labelWidth))
        return mediumSentence(*m);
    // Rounded to a tenth, so 12.04 reads "12 mm tape". The C locale keeps the decimal point
    // whatever the user's language.
    return QLocale::c().toString(std::round(labelWidth.value() * 10) / 10) + QStringLiteral(" mm tape");
}

report::Mm Status::tapeWidth() const
{
    if (const auto loaded = report::mediumWithStatus(widthMm, mediaType))
        return loaded->medium->width;
    // Without a table entry the reported number is the width, except 4, which means 3.5 mm.
    return report::Mm(widthMm == 4 ? 3.5 : double(widthMm));
}

// Several codes share a name (0x03 and 0x09 are both "clear"), so a name cannot be turned back
// into its code. An unknown code gives an empty string, which tapeText takes as a sign to leave
// the colours out.
QString colourName(int code)
{
    switch (code) {
    case 0x01: return QStringLiteral("white");
    case 0x02: return QStringLiteral("other");
    case 0x03: return QStringLiteral("clear");
    case 0x04: return QStringLiteral("red");
    case 0x05: return QStringLiteral("blue");
    case 0x06: return QStringLiteral("yellow");
    case 0x07: return QStringLiteral("green");
    case 0x08: return QStringLiteral("black");
    case 0x09: return QStringLiteral("clear");
    case 0x0A: return QStringLiteral("gold");
    case 0x20: return QStringLiteral("matt white");
    case 0x21: return QStringLiteral("matt clear");
    case 0x22: return QStringLiteral("matt silver");
    case 0x23: return QStringLiteral("satin gold");
    case 0x24: return QStringLiteral("satin silver");
    case 0x30: return QStringLiteral("blue (D)");
    case 0x31: return QStringLiteral("red (D)");
    case 0x40: return QStringLiteral("fluorescent orange");
    case 0x41: return QStringLiteral("fluorescent yellow");
    case 0x50: return QStringLiteral("berry pink");
    case 0x51: return QStringLiteral("light gray");
    case 0x52: return QStringLiteral("lime green");
    case 0x60: return QStringLiteral("yellow");
    case 0x61: return QStringLiteral("pink");
    case 0x62: return QStringLiteral("blue");
    case 0x70: return QStringLiteral("white heat-shrink");
    case 0x90: return QStringLiteral("white flexible ID");
    case 0x91: return QStringLiteral("yellow flexible ID");
    default: return {};
    }
}

// An empty printer and an incompatible tape are dealt with before the table is consulted.
// Otherwise the text is built up from width, media type, "tape" and colours; ink 0x08 on tape 0x01
// adds ", black on white".
QString tapeText(const Status& s)
{
    if (!s.hasTape())
        return QStringLiteral("no tape");
    if (s.mediaType == 0xFF)
        return QStringLiteral("a tape it cannot print on");
    const report::Medium* loaded = loadedMedium(s);
    QString text;
    // A tube's text stands as it is, with neither the type name nor "tape" added.
    if (loaded && loaded->tube()) {
        text = report::mediumText(*loaded);
    } else {
        text = loaded ? report::mediumText(*loaded)
                      : s.widthMm == 4 ? QStringLiteral("3.5 mm") : QStringLiteral("%1 mm").arg(s.widthMm);
        const QString media = report::statusTypeName(s.mediaType);
        if (!media.isEmpty())
            text += u' ' + media;
        text += QStringLiteral(" tape");
    }
    const QString ink = colourName(s.textColour), tape = colourName(s.tapeColour);
    // One colour alone would make half a phrase, so both must be known.
    if (!ink.isEmpty() && !tape.isEmpty())
        text += QStringLiteral(", %1 on %2").arg(ink, tape);
    return text;
}

// The order of the tests decides which error is told when several bits are set: 0x1001 reports the
// missing tape, not the open cover. An empty string means there is nothing to tell.
QString errorText(const Status& s)
{
    if (s.errors & NoMedia)
        return QStringLiteral("there is no tape in it");
    if (s.errors & CoverOpen)
        return QStringLiteral("its cover is open");
    if (s.errors & WrongMedia)
        return QStringLiteral("the loaded tape is not the one the labels were sent for");
    if (s.errors & Overheating)
        return QStringLiteral("its print head is overheated; let it cool down");
    if (s.errors & CutterJam)
        return QStringLiteral("its cutter is jammed");
    if (s.errors & HighVoltageAdapter)
        return QStringLiteral("it is on the wrong power adapter");
    // Catches the remaining bits, leaving out weak batteries, which do not stop printing. The code
    // shown is the whole error word in four hex digits, so 0x0010 together with weak batteries
    // reads "0018".
    if (s.errors & ~unsigned(WeakBatteries))
        return QStringLiteral("it reports an error (code %1)").arg(s.errors, 4, 16, QLatin1Char('0'));
    // The status type is looked at only when no error bit that stops printing is set.
    if (s.type == StatusType::TurnedOff)
        return QStringLiteral("it was turned off");
    if (s.type == StatusType::Notification && s.notification == 0x01)
        return QStringLiteral("its cover is open");
    return {};
}

} // namespace printing::ptouch
