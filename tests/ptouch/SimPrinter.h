#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QMutex>

// A P-touch printer in software: takes the bytes a job sends, answers status requests with
// the tape it was given, reports each page printed, and fails on cue.
class SimPrinter {
public:
    // What is loaded and how it behaves; set before the job starts.
    int modelCode = 0x67;        // PT-P700
    int widthMm = 12;
    int mediaType = 0x01;
    int tapeColour = 0x01;
    int textColour = 0x08;
    unsigned errors = 0;         // error bits in the status from the start (byte 8 low, byte 9 high)
    bool answersStatus = true;   // false: a status request is never answered
    bool reportsPages = true;    // false: pages print without a word
    int coverOpenAfter = -1;     // the cover opens when this many labels are out
    int unplugAfter = -1;        // the printer goes away when this many labels are out
    int stallAfterBytes = -1;    // takes no more bytes after this many
    int overheatAfter = -1;
    QByteArray statusAnswer;     // when set, the answer to every status request, as it is
    // Hostile talk: with every read, a phase change that answers nothing, or a block with a
    // valid header and junk after it.
    bool floodsNotifications = false;
    bool sendsJunkHeaders = false;
    // When this many labels are out, the printer cools down for `coolingMs` before it
    // reports the next one printed (announced by notifications 0x03 and 0x04).
    int coolAfter = -1;
    int coolingMs = 0;
    // A cassette changed by hand: after this many status requests answered with the tape
    // above, the next `changingRequests` find the cover open and no cassette, and from then
    // on the printer has `changedWidthMm` / `changedMediaType` loaded.
    int changeAfterRequests = -1;
    int changingRequests = 0;
    int changedWidthMm = 12;
    int changedMediaType = 0x01;
    int silentAfterRequests = -1;   // status requests after this many go unanswered

    // Takes what arrives; returns how many bytes were taken (fewer when stalled).
    qsizetype feed(const QByteArray& data);
    // What the printer has to say (status blocks), taken away.
    QByteArray takeOutgoing();
    bool unplugged() const;
    bool stalled() const;
    QByteArray received() const;
    int printed() const;
    int statusRequests() const;
    // The cassette changed by hand while a job waits (safe from any thread).
    void loadCassette(int width, int media);

    static QByteArray status(int modelCode, int widthMm, int mediaType, unsigned errors, int type,
                             int tapeColour = 0x01, int textColour = 0x08, int notification = 0);

private:
    void parse();
    void answerStatus();
    void pageEnded(const QByteArray& page);
    QByteArray statusNow(int type, unsigned errors, int notification = 0) const;
    mutable QMutex FLock;
    QByteArray FReceived;
    QByteArray FOutgoing;
    qsizetype FParsed = 0;
    qsizetype FPageStart = -1;
    int FPrinted = 0;
    int FStatusRequests = 0;
    int FPageWidth = -1;
    bool FUnplugged = false;
    bool FUnplugPending = false;
    bool FStalled = false;
    bool FFailed = false;
    bool FCompression = false;
    bool FCooled = false;
    QByteArray FAfterCooling;
    QElapsedTimer FCooling;
};
