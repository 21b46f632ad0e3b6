/*
 * Plays a label printer at byte level: feed appends incoming bytes and parses the complete
 * commands among them, which queue 32-byte status blocks for takeOutgoing to hand over. Received
 * bytes are kept whole and FParsed marks how far they have been read, so a command split across
 * two feeds is picked up where it began. Cooling and unplugging advance only on a read:
 * takeOutgoing releases the held-back blocks and makes a pending unplug real. The non-static
 * public methods lock FLock, which is not recursive, so the private ones expect it held and must
 * not call them.
 */
#include "SimPrinter.h"

#include <QMutexLocker>

namespace {
unsigned char at(const QByteArray& d, qsizetype i)
{
    return static_cast<unsigned char>(d[i]);
}
} // namespace

QByteArray SimPrinter::status(int modelCode, int widthMm, int mediaType, unsigned errors, int type,
                              int tapeColour, int textColour, int notification)
{
    QByteArray s(32, '\0');
    s[0] = char(0x80); s[1] = 0x20; s[2] = 0x42; s[3] = 0x30;
    s[4] = char(modelCode);
    s[8] = char(errors & 0xFF);
    s[9] = char((errors >> 8) & 0xFF);
    s[10] = char(widthMm);
    s[11] = char(mediaType);
    s[18] = char(type);
    s[22] = char(notification);
    s[24] = char(tapeColour);
    s[25] = char(textColour);
    return s;
}

QByteArray SimPrinter::statusNow(int type, unsigned errs, int notification) const
{
    return status(modelCode, widthMm, mediaType, errs, type, tapeColour, textColour, notification);
}

qsizetype SimPrinter::feed(const QByteArray& data)
{
    QMutexLocker lock(&FLock);
    if (FUnplugged)
        return -1;
    qsizetype take = data.size();
    // With a limit of 100 and 90 bytes in, 20 more are cut to 10. Landing exactly on the limit
    // does not stall yet; the next byte does.
    if (stallAfterBytes >= 0 && FReceived.size() + take > stallAfterBytes) {
        take = std::max<qsizetype>(0, stallAfterBytes - FReceived.size());
        FStalled = true;
    }
    FReceived.append(data.left(take));
    parse();
    return take;
}

QByteArray SimPrinter::takeOutgoing()
{
    QMutexLocker lock(&FLock);
    if (!FAfterCooling.isEmpty() && FCooling.hasExpired(coolingMs)) {
        FOutgoing += FAfterCooling;
        FAfterCooling.clear();
    }
    if (floodsNotifications)
        FOutgoing += statusNow(0x06, 0);
    if (sendsJunkHeaders) {
        QByteArray junk = statusNow(0x00, 0);
        junk[18] = char(0x7F);
        for (int i = 4; i < junk.size(); ++i)
            if (i != 18)
                junk[i] = char(0xA5 ^ i);
        FOutgoing += junk;
    }
    QByteArray out;
    out.swap(FOutgoing);
    // Gone once it has said what it printed.
    if (FUnplugPending)
        FUnplugged = true;
    return out;
}

bool SimPrinter::unplugged() const
{
    QMutexLocker lock(&FLock);
    return FUnplugged;
}

bool SimPrinter::stalled() const
{
    QMutexLocker lock(&FLock);
    return FStalled;
}

QByteArray SimPrinter::received() const
{
    QMutexLocker lock(&FLock);
    return FReceived;
}

int SimPrinter::printed() const
{
    QMutexLocker lock(&FLock);
    return FPrinted;
}

// The fault checks come before the count, so a page that fails is not printed: with coverOpenAfter
// 2, pages one and two come out and the third fails. FFailed then swallows later pages until ESC @
// clears it.
void SimPrinter::pageEnded(const QByteArray&)
{
    if (FFailed)
        return;   // after an error the printer drops what it gets
    if (errors & 0x0001 || (FPageWidth >= 0 && FPageWidth != widthMm)) {
        FFailed = true;
        FOutgoing += statusNow(0x02, errors | (FPageWidth != widthMm ? 0x0100u : 0u));
        return;
    }
    if (coverOpenAfter >= 0 && FPrinted >= coverOpenAfter) {
        FFailed = true;
        FOutgoing += statusNow(0x05, 0, 0x01);
        FOutgoing += statusNow(0x02, 0x1000);
        return;
    }
    if (overheatAfter >= 0 && FPrinted >= overheatAfter) {
        FFailed = true;
        FOutgoing += statusNow(0x02, 0x2000);
        return;
    }
    ++FPrinted;
    // FCooled keeps this to one cooling per printer. With coolAfter 1 the second page is counted
    // at once, but its completion block waits in FAfterCooling.
    if (coolAfter >= 0 && FPrinted > coolAfter && !FCooled) {
        FCooled = true;
        FOutgoing += statusNow(0x06, 0);
        FOutgoing += statusNow(0x05, 0, 0x03);   // cooling started
        FAfterCooling = statusNow(0x05, 0, 0x04) + statusNow(0x01, 0);
        FCooling.start();
        return;
    }
    if (reportsPages) {
        FOutgoing += statusNow(0x06, 0);   // phase: printing
        FOutgoing += statusNow(0x01, 0);   // printing completed
    }
    if (unplugAfter >= 0 && FPrinted >= unplugAfter)
        FUnplugPending = true;
}

int SimPrinter::statusRequests() const
{
    QMutexLocker lock(&FLock);
    return FStatusRequests;
}

void SimPrinter::loadCassette(int width, int media)
{
    QMutexLocker lock(&FLock);
    widthMm = width;
    mediaType = media;
}

// With changeAfterRequests 2 and changingRequests 3, requests 1 and 2 see the old tape, 3 to 5 an
// open cover and no tape, 6 onwards the changed one. Requests left unanswered count too.
void SimPrinter::answerStatus()
{
    ++FStatusRequests;
    const bool changing = changeAfterRequests >= 0 && FStatusRequests > changeAfterRequests;
    const bool opened = changing && FStatusRequests <= changeAfterRequests + changingRequests;
    if (changing && !opened) {
        widthMm = changedWidthMm;
        mediaType = changedMediaType;
    }
    if (!answersStatus || (silentAfterRequests >= 0 && FStatusRequests > silentAfterRequests))
        return;
    if (opened)
        FOutgoing += status(modelCode, 0, 0, 0x1000, 0x02, 0, 0);
    else
        FOutgoing += statusAnswer.isEmpty() ? statusNow(errors ? 0x02 : 0x00, errors) : statusAnswer;
}

// A branch whose command is still incomplete returns with FParsed unmoved, and the next feed tries
// again; nothing may take effect before the whole length is there.
void SimPrinter::parse()
{
    const QByteArray& d = FReceived;
    while (FParsed < d.size()) {
        const qsizetype i = FParsed;
        const unsigned char b = at(d, i);
        auto have = [&](qsizetype n) { return i + n <= d.size(); };
        if (b == 0x00) {
            FParsed += 1;
        } else if (b == 0x1B) {
            if (!have(2))
                return;
            if (at(d, i + 1) == 0x40) {
                FParsed += 2;
                FFailed = false;
                continue;
            }
            if (!have(3))
                return;
            const unsigned char c = at(d, i + 2);
            qsizetype len = 3;
            switch (c) {
            case 'S': len = 3; break;
            case 'a': case '!': case 'M': case 'A': case 'K': len = 4; break;
            case 'd': len = 5; break;
            case 'z': len = 13; break;
            default: len = 3;
            }
            if (!have(len))
                return;
            if (c == 'S')
                answerStatus();
            // Bit 0x04 of the first parameter says that the third holds the tape width; without
            // it, -1 turns off the width comparison in pageEnded.
            if (c == 'z')
                FPageWidth = (at(d, i + 3) & 0x04) ? at(d, i + 5) : -1;
            if (FPageStart < 0 && c == 'a')
                FPageStart = i;
            FParsed += len;
        } else if (b == 'M') {
            if (!have(2))
                return;
            FCompression = at(d, i + 1) == 2;
            FParsed += 2;
        } else if (b == 'G') {
            if (!have(3))
                return;
            // The low length byte comes first: 0x10 0x01 is 272. The body is jumped over whole, so
            // a 0x0C or 0x1A inside it does not end the page.
            const qsizetype n = at(d, i + 1) | (at(d, i + 2) << 8);
            if (!have(3 + n))
                return;
            FParsed += 3 + n;
        } else if (b == 0x0C || b == 0x1A) {
            FParsed += 1;
            pageEnded(d.mid(FPageStart, i - FPageStart));
            FPageStart = -1;
        } else {
            FParsed += 1;   // Z and anything else
        }
    }
}
