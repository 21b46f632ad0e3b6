#pragma once

#include "DistinctTable.h"
#include "ReportModel.h"
#include "TextLayout.h"

#include <QString>
#include <QStringView>

#include <bit>
#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

namespace report {

// Text boxes packed for runs of hundreds of thousands: a box is a few indices into tables
// of the report's distinct values, styles and texts (some 28 bytes a box, where a MemoView
// with its own heap text takes ten times that). Append-only: a box once written never
// changes, so prepared output reads the boxes of its model while the model goes on growing.
class BoxStore {
public:
    BoxStore() = default;
    BoxStore(const BoxStore&) = delete;
    BoxStore& operator=(const BoxStore&) = delete;

    std::uint32_t size() const { return FSize; }

    // Appends a box; its name must be one the report numbered (or empty).
    std::uint32_t add(const MemoView& box);
    // Appends a box as read from a file: its name and lines are kept as they were.
    std::uint32_t addLoaded(const MemoView& box, std::span<const LaidLine> lines);
    // Room for so many more boxes of names of their own or read lines, and lines.
    void reserveLoaded(std::size_t boxes, std::size_t lines);

    // Appends a copy of box `index`.
    std::uint32_t copy(std::uint32_t index);
    // Where the `count` boxes from `first` stand once they are the last ones: where they
    // are, or copies at the end when other boxes follow them.
    std::uint32_t toEnd(std::uint32_t first, std::uint32_t count);

    double left(std::uint32_t i) const { return FValues[record(i).left]; }
    double top(std::uint32_t i) const { return FValues[record(i).top]; }
    double width(std::uint32_t i) const { return FValues[record(i).width]; }
    double height(std::uint32_t i) const { return FValues[record(i).height]; }
    const BoxStyle& style(std::uint32_t i) const { return FStyles[record(i).style]; }
    // A copy: a text of Latin-1 letters is held as bytes, so there is no view to hand out.
    QString text(std::uint32_t i) const;
    // The same into `out`, whose room is reused when it is its own.
    void textInto(std::uint32_t i, QString& out) const;
    qsizetype textLength(std::uint32_t i) const;
    ObjectName name(std::uint32_t i) const;
    // Whether the box keeps the lines it was read with (else it is laid out when drawn),
    // and those lines.
    bool hasLoadedLines(std::uint32_t i) const;
    void loadedLines(std::uint32_t i, std::vector<LaidLine>& out) const;

    MemoView memo(std::uint32_t i) const;
    // The modules of a box that draws a code; null for a text box.
    const CodeModules* code(std::uint32_t i) const;
    bool hasCodes() const { return !FCodes.empty(); }

    // Where a text stands in the table of recent texts, so that tests can make two meet.
    static std::size_t recentSlot(QStringView text);

    // Bytes taken by the texts stored so far, padding included.
    std::size_t textBytes() const { return FTextBytes; }

    // How texts are laid into chunks, in code units of two bytes: every text starts at an
    // even byte, after a two-unit header (its length, and whether it is held as Latin-1).
    // A text of Latin-1 letters takes a byte a letter, rounded up to whole units. The first
    // chunk is small, like the first records, and each next one twice the last up to
    // kTextChunk.
    static constexpr std::uint32_t kTextHeader = 2;
    static constexpr std::uint32_t kFirstText = 1024;
    static constexpr std::uint32_t kChunkShift = 16;
    static constexpr std::uint32_t kTextChunk = 1u << kChunkShift;

private:
    // No initialisers: a block of records is taken unfilled, each record written whole
    // as it is appended (a block filled with zeros costs its every memory page at once).
    struct Record {
        std::uint32_t left;
        std::uint32_t top;
        std::uint32_t width;
        std::uint32_t height;
        std::uint32_t text;    // kNoText or chunk << kChunkShift | offset of the header
        std::uint32_t style;
        std::uint32_t name;    // the report's number, or kLoaded | index into FLoaded
    };
    // A box with a name of its own or lines as read: 16 bytes, its lines in one table.
    struct Loaded {
        std::uint32_t name = 0;        // the number of a "Memo<n>" name, or kOwnName | index into FNames
        std::uint32_t firstLine = 0;   // into FLines
        std::uint32_t lineCount = 0;
        bool asRead = false;           // lines and Left as read; otherwise laid out when drawn
    };
    static constexpr std::uint32_t kOwnName = 0x80000000u;
    std::uint32_t loadedName(const ObjectName& name);
    // Blocks of records double from 64 to 65 536, then stay at that: a page read from a
    // file or made in a test has a store of its own with a box or two, a run of a dialog
    // some hundred boxes, and neither should hold a block of thousands. Block b > 0 starts
    // at record 64 << (b - 1) up to the largest; block 0 holds the first 64. A largest
    // block (1.75 MiB) is a mapping of its own, on huge pages where the system has them:
    // a job's preview keeps hundreds of thousands of boxes in memory fresh from the system.
    static constexpr std::uint32_t kFirstShift = 6;
    static constexpr std::uint32_t kFirstRecords = 1u << kFirstShift;
    static constexpr std::uint32_t kBlockShift = 16;
    static constexpr std::uint32_t kRecordsPerChunk = 1u << kBlockShift;
    static constexpr std::uint32_t kNoText = 0xFFFFFFFFu;
    static constexpr std::uint32_t kLatin1 = 0x80000000u;   // in a text's header
    static constexpr std::uint32_t kLoaded = 0x80000000u;

    const Record& record(std::uint32_t i) const
    {
        if (i < kFirstRecords)
            return FRecords[0][i];
        if (i < kRecordsPerChunk) {
            // In the doubling blocks: the block starts at i's highest bit.
            const int top = std::bit_width(i) - 1;
            return FRecords[std::size_t(top) - kFirstShift + 1][i - (1u << top)];
        }
        return FRecords[(i >> kBlockShift) + kBlockShift - kFirstShift][i & (kRecordsPerChunk - 1)];
    }
    Record& append();
    std::uint32_t value(double v, int field);
    std::uint32_t styleIndex(const BoxStyle& s);
    std::uint32_t textRef(QStringView text);
    // The text at `ref`: a Latin-1 one as bytes, the other as UTF-16 (one of the two is empty).
    struct StoredText {
        QLatin1StringView latin1;
        QStringView utf16;
        bool isLatin1 = false;
    };
    StoredText textAt(std::uint32_t ref) const;
    // A record of the box's bounds, style and text; its name is the caller's to set.
    Record fill(const MemoView& box);
    std::uint32_t push(const Record& r, const CodeRef& code);

    // Frees a block as it was taken: from the heap, or (`large`) a mapping of its own.
    struct BlockFree {
        bool large = false;
        void operator()(Record* block) const;
    };
    using Block = std::unique_ptr<Record[], BlockFree>;
    static Block newBlock(std::uint32_t records);
    std::vector<Block> FRecords;
    std::uint32_t FSize = 0;

    // Distinct values by their bits.
    struct ValueHash {
        std::size_t operator()(double v) const;
    };
    struct SameBits {
        bool operator()(double a, double b) const;
    };
    DistinctTable<double, ValueHash, SameBits> FValues;
    // The value each of the four bounds had in the box before: most boxes repeat it.
    std::uint64_t FLastBits[4] = {~0ull, ~0ull, ~0ull, ~0ull};
    std::uint32_t FLastIndex[4] = {0, 0, 0, 0};

    std::vector<BoxStyle> FStyles;
    std::uint32_t FLastStyle = 0;
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> FStyleBuckets;

    // Texts in chunks that never move; a text longer than a chunk gets a chunk of its own.
    // Chunks are char16_t arrays so that UTF-16 texts are aligned for reading in place.
    std::vector<std::unique_ptr<char16_t[]>> FTextChunks;
    std::size_t FTextRoom = 0;   // code units of the last chunk
    std::size_t FTextUsed = 0;
    std::size_t FTextBytes = 0;
    // Recent texts by hash, so that titles repeated on every strip are stored once.
    struct RecentText {
        std::uint32_t ref = 0;
        std::uint32_t tag = 0;
    };
    std::vector<RecentText> FRecentTexts;

    std::vector<Loaded> FLoaded;
    // The few boxes that draw a code, by index in ascending order (boxes are only appended).
    std::vector<std::pair<std::uint32_t, CodeRef>> FCodes;
    const CodeRef* codeRef(std::uint32_t i) const;
    std::vector<QString> FNames;
    std::vector<LaidLine> FLines;
};

} // namespace report
