/*
 * Stores text boxes as fixed-size records of indices into tables of values, styles and texts, and
 * rebuilds the boxes on request. add and addLoaded go through fill, which enters the box's
 * contents in the tables, and then push, which appends the record; copy repeats a record and so
 * shares its table entries. Indices stay valid because nothing is removed. Records and texts stay
 * in place because a full block or chunk is never moved or enlarged: a new one is added after it.
 */
#include "BoxStore.h"

#include "Allocator.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <type_traits>

namespace report {
namespace {

std::uint64_t mix(std::uint64_t x)
{
    // Each step can be undone, so two different inputs never give the same result. The shifts
    // carry the high bits down to where a table index is taken from.
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdull;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ull;
    x ^= x >> 33;
    return x;
}

std::uint64_t bitsOf(double v) { return std::bit_cast<std::uint64_t>(v); }

std::uint64_t hashOf(const BoxStyle& s)
{
    std::uint64_t h = mix(std::uint64_t(std::uint32_t(s.Font.Size)) << 32 | std::uint32_t(s.Font.Style));
    // The shifted fields may overlap. At worst that puts two styles in one bucket, where
    // styleIndex compares them in full.
    h = mix(h ^ (std::uint64_t(std::uint32_t(s.Frame.Typ)) << 32 | std::uint64_t(s.Align) << 16
                 | std::uint64_t(s.HAlign) << 8 | std::uint64_t(s.VAlign) << 1 | (s.WordWrap ? 1 : 0)
                 | std::uint64_t(std::uint32_t(s.Rotation)) << 20));
    for (double d : {s.Frame.Width, s.GapX, s.GapY, s.LineSpacing})
        h = mix(h ^ bitsOf(d));
    return h;
}

constexpr std::size_t kRecentTexts = 1024;

bool fitsLatin1(QStringView text)
{
    // No early exit: the loop is vectorised, and almost every text passes.
    const char16_t* in = text.utf16();
    char16_t all = 0;
    // A bit above the low eight in any unit stays set in `all`: 0x41 and 0xE9 give 0xED and pass,
    // 0x20AC does not.
    for (qsizetype k = 0; k < text.size(); ++k)
        all |= in[k];
    return all < 0x100;
}

// A text's slot and tag among the recent texts. Texts are short and almost all distinct, so a
// word-at-a-time mix costs a fraction of qHash's; two texts that meet only cost a compare.
std::uint64_t textHash(QStringView text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.utf16());
    const std::size_t n = std::size_t(text.size()) * sizeof(char16_t);
    // The length is part of the seed, so a tail padded with zeros below hashes differently from a
    // longer text that really ends in zeros.
    std::uint64_t h = 0x9e3779b97f4a7c15ull ^ n;
    std::size_t k = 0;
    for (; k + 8 <= n; k += 8) {
        std::uint64_t w = 0;
        std::memcpy(&w, bytes + k, sizeof w);
        h = (h ^ w) * 0xff51afd7ed558ccdull;
        h ^= h >> 32;
    }
    if (k < n) {
        std::uint64_t w = 0;
        std::memcpy(&w, bytes + k, n - k);
        h = (h ^ w) * 0xc4ceb9fe1a85ec53ull;
    }
    return mix(h);
}

// The low bytes of a text that fits Latin-1; the two never overlap, which lets the loop run
// on whole vectors.
void narrow(unsigned char* __restrict out, const char16_t* __restrict in, std::size_t n)
{
    for (std::size_t k = 0; k < n; ++k)
        out[k] = static_cast<unsigned char>(in[k]);
}

} // namespace

std::size_t BoxStore::ValueHash::operator()(double v) const { return mix(bitsOf(v)); }
// Comparing bits keeps 0.0 and -0.0 apart and lets a NaN equal itself, in step with ValueHash.
bool BoxStore::SameBits::operator()(double a, double b) const { return bitsOf(a) == bitsOf(b); }

BoxStore::Block BoxStore::newBlock(std::uint32_t records)
{
    static_assert(std::is_trivially_default_constructible_v<Record> && std::is_trivially_destructible_v<Record>);
    // Only a block of the full 65 536 records is a large one. BlockFree relies on that, as it
    // keeps a flag and not a size.
    if (records < kRecordsPerChunk)
        return Block(new Record[records], BlockFree{false});
    void* at = takeLargeBlock(sizeof(Record) * records);
    if (!at)
        throw std::bad_alloc();
    // Records are trivial: the new-expression writes nothing.
    return Block(::new (at) Record[records], BlockFree{true});
}

void BoxStore::BlockFree::operator()(Record* block) const
{
    if (large)
        giveBackLargeBlock(block, sizeof(Record) * kRecordsPerChunk);
    else
        delete[] block;
}

BoxStore::Record& BoxStore::append()
{
    if (FSize >= kLoaded)
        throw std::bad_alloc();
    // A new block where the last one is full: the first, each doubling one (they end at a
    // power of two), then every whole largest one.
    if (FSize == 0)
        FRecords.push_back(newBlock(kFirstRecords));
    else if (FSize >= kFirstRecords
             && (FSize < kRecordsPerChunk ? (FSize & (FSize - 1)) == 0 : FSize % kRecordsPerChunk == 0))
        FRecords.push_back(newBlock(std::min(FSize, kRecordsPerChunk)));
    // Counted only once the block exists, so a failed allocation leaves the size as it was. The
    // new record holds no defined values until the caller assigns it.
    ++FSize;
    return const_cast<Record&>(record(FSize - 1));
}

std::uint32_t BoxStore::value(double v, int field)
{
    const std::uint64_t bits = bitsOf(v);
    // `field` is 0 to 3 for left, top, width and height. Each has its own last value, so boxes in
    // one column find their left and width here without a table lookup.
    if (FLastBits[field] == bits)
        return FLastIndex[field];
    const std::uint32_t index = FValues.indexOf(v);
    FLastBits[field] = bits;
    FLastIndex[field] = index;
    return index;
}

std::uint32_t BoxStore::styleIndex(const BoxStyle& s)
{
    // A run of boxes in one style is answered here without hashing.
    if (!FStyles.empty() && FStyles[FLastStyle] == s)
        return FLastStyle;
    std::vector<std::uint32_t>& bucket = FStyleBuckets[hashOf(s)];
    for (std::uint32_t i : bucket)
        if (FStyles[i] == s)
            return FLastStyle = i;
    FStyles.push_back(s);
    bucket.push_back(std::uint32_t(FStyles.size() - 1));
    return FLastStyle = std::uint32_t(FStyles.size() - 1);
}

BoxStore::StoredText BoxStore::textAt(std::uint32_t ref) const
{
    // The upper 16 bits of `ref` pick the chunk and the lower 16 the offset: 0x00020010 is unit 16
    // of chunk 2. The view returned points into that chunk, so it must not outlive the store.
    const char16_t* at = FTextChunks[ref >> kChunkShift].get() + (ref & (kTextChunk - 1));
    const std::uint32_t header = std::uint32_t(at[0]) | std::uint32_t(at[1]) << 16;
    const auto length = qsizetype(header & ~kLatin1);
    StoredText t;
    t.isLatin1 = (header & kLatin1) != 0;
    if (t.isLatin1)
        t.latin1 = QLatin1StringView(reinterpret_cast<const char*>(at + kTextHeader), length);
    else
        t.utf16 = QStringView(at + kTextHeader, length);
    return t;
}

QString BoxStore::text(std::uint32_t i) const
{
    const std::uint32_t ref = record(i).text;
    if (ref == kNoText)
        return {};
    const StoredText t = textAt(ref);
    return t.isLatin1 ? QString(t.latin1) : t.utf16.toString();
}

void BoxStore::textInto(std::uint32_t i, QString& out) const
{
    const std::uint32_t ref = record(i).text;
    if (ref == kNoText) {
        out.resize(0);
        return;
    }
    const StoredText t = textAt(ref);
    if (t.isLatin1) {
        out = t.latin1;
        return;
    }
    out.resize(t.utf16.size());
    std::copy(t.utf16.begin(), t.utf16.end(), out.data());
}

qsizetype BoxStore::textLength(std::uint32_t i) const
{
    const std::uint32_t ref = record(i).text;
    if (ref == kNoText)
        return 0;
    const StoredText t = textAt(ref);
    // Both counts are in UTF-16 units, as a Latin-1 letter is one byte here and one unit in a
    // QString.
    return t.isLatin1 ? t.latin1.size() : t.utf16.size();
}

std::size_t BoxStore::recentSlot(QStringView text)
{
    // Has to stay the same formula as the slot choice in textRef.
    return textHash(text) % kRecentTexts;
}

std::uint32_t BoxStore::textRef(QStringView text)
{
    if (text.isEmpty())
        return kNoText;
    // The header has 31 bits for the length, as the top one is the Latin-1 flag.
    if (text.size() >= qsizetype(kLatin1))
        throw std::bad_alloc();
    if (FRecentTexts.empty())
        FRecentTexts.assign(kRecentTexts, {kNoText, 0});
    const std::uint64_t hash = textHash(text);
    RecentText& slot = FRecentTexts[hash % kRecentTexts];
    // The hash's other half tells a different text at a glance, without reading it.
    const auto tag = std::uint32_t(hash >> 32);
    if (slot.ref != kNoText && slot.tag == tag) {
        const std::uint32_t recent = slot.ref;
        const StoredText t = textAt(recent);
        // Slot and tag only suggest a match; the stored text decides.
        if (t.isLatin1 ? t.latin1 == text : t.utf16 == text)
            return recent;
    }
    const bool latin1 = fitsLatin1(text);
    const auto length = std::size_t(text.size());
    // "abc" takes 2 + 2 units as Latin-1, while three letters outside it take 2 + 3.
    const std::size_t need = kTextHeader + (latin1 ? (length + 1) / 2 : length);
    if (FTextChunks.empty() || need > FTextRoom - FTextUsed) {
        // The last possible chunk number is never used, so no reference can come out equal to
        // kNoText.
        if (FTextChunks.size() >= (std::size_t(1) << (32 - kChunkShift)) - 1)
            throw std::bad_alloc();
        // Chunks double up to the largest, as records do; a text longer than that gets a
        // chunk of its own, used from offset 0 only.
        const std::size_t next = FTextChunks.empty() ? kFirstText : std::min<std::size_t>(2 * FTextRoom, kTextChunk);
        // A text too long for a normal chunk fills its own completely, so the next text opens a
        // chunk of kTextChunk units again. That keeps every offset within the 16 bits a reference
        // has for it.
        FTextRoom = std::max(need, next);
        FTextChunks.push_back(std::make_unique_for_overwrite<char16_t[]>(FTextRoom));
        FTextUsed = 0;
    }
    char16_t* at = FTextChunks.back().get() + FTextUsed;
    const std::uint32_t header = std::uint32_t(length) | (latin1 ? kLatin1 : 0);
    at[0] = char16_t(header & 0xFFFF);
    at[1] = char16_t(header >> 16);
    if (latin1) {
        // Bytes may be written into char16_t storage; the odd last byte pads with zero.
        auto* out = reinterpret_cast<unsigned char*>(at + kTextHeader);
        narrow(out, text.utf16(), length);
        if (length % 2)
            out[length] = 0;
    } else {
        std::memcpy(at + kTextHeader, text.utf16(), length * sizeof(char16_t));
    }
    const std::uint32_t ref = std::uint32_t(FTextChunks.size() - 1) << kChunkShift | std::uint32_t(FTextUsed);
    FTextUsed += need;
    FTextBytes += need * sizeof(char16_t);
    // The newest text takes the slot. The one it displaces stays stored, and is stored a second
    // time if it comes again.
    slot = {ref, tag};
    return ref;
}

BoxStore::Record BoxStore::fill(const MemoView& box)
{
    Record r;
    r.left = value(box.Left, 0);
    r.top = value(box.Top, 1);
    r.width = value(box.Width, 2);
    r.height = value(box.Height, 3);
    r.style = styleIndex(box);
    r.text = textRef(box.Text);
    r.name = 0;
    return r;
}

std::uint32_t BoxStore::push(const Record& r, const CodeRef& code)
{
    // Last, once everything the record refers to is in place: a store that ran out of
    // room keeps no half-made box.
    append() = r;
    // The index just appended is the highest so far, which keeps FCodes in the order that the
    // binary search in codeRef needs.
    if (code)
        FCodes.emplace_back(FSize - 1, code);
    return FSize - 1;
}

std::uint32_t BoxStore::add(const MemoView& box)
{
    const long long number = box.Name.number();
    static const char* const memo = "Memo";
    const char* prefix = box.Name.prefix();
    Record r = fill(box);
    // "Memo12" is kept as the plain number 12. Another prefix, a negative number or one that would
    // reach the kLoaded bit goes through FLoaded instead. Comparing the pointers first spares the
    // string compare where the prefix is this very literal.
    if (!box.Name.isNumbered() || (prefix != memo && qstrcmp(prefix, memo) != 0) || number < 0 || number >= kLoaded) {
        // A name of its own: kept as text, the box laid out when drawn like any other.
        r.name = kLoaded | std::uint32_t(FLoaded.size());
        FLoaded.push_back({loadedName(box.Name), 0, 0, false});
    } else {
        r.name = std::uint32_t(number);
    }
    return push(r, box.Code);
}

std::uint32_t BoxStore::loadedName(const ObjectName& name)
{
    static const char* const memo = "Memo";
    const char* prefix = name.prefix();
    // The same test as in add, here against the kOwnName bit: a number stays a number, and other
    // names are kept as text in FNames.
    if (name.isNumbered() && (prefix == memo || qstrcmp(prefix, memo) == 0) && name.number() >= 0
        && name.number() < kOwnName)
        return std::uint32_t(name.number());
    FNames.push_back(name.toString());
    return kOwnName | std::uint32_t(FNames.size() - 1);
}

std::uint32_t BoxStore::addLoaded(const MemoView& box, std::span<const LaidLine> lines)
{
    Record r = fill(box);
    r.name = kLoaded | std::uint32_t(FLoaded.size());
    // firstLine is the size of FLines before the new lines go in, so this step must come before
    // the insert.
    FLoaded.push_back({loadedName(box.Name), std::uint32_t(FLines.size()), std::uint32_t(lines.size()), true});
    FLines.insert(FLines.end(), lines.begin(), lines.end());
    return push(r, box.Code);
}

void BoxStore::reserveLoaded(std::size_t boxes, std::size_t lines)
{
    FLoaded.reserve(FLoaded.size() + boxes);
    FLines.reserve(FLines.size() + lines);
}

std::uint32_t BoxStore::copy(std::uint32_t index)
{
    // The name field is copied as it is, so a box with an entry in FLoaded shares that entry and
    // its lines with the copy.
    const Record r = record(index);
    append() = r;
    if (const CodeRef* code = codeRef(index))
        FCodes.emplace_back(FSize - 1, *code);
    return FSize - 1;
}

std::uint32_t BoxStore::toEnd(std::uint32_t first, std::uint32_t count)
{
    // In a store of 10 boxes, first 7 and count 3 returns 7 with nothing copied. First 4 and count
    // 3 copies boxes 4 to 6 to places 10 to 12 and returns 10.
    if (first + count == FSize)
        return first;
    const std::uint32_t end = FSize;
    for (std::uint32_t i = 0; i < count; ++i)
        copy(first + i);
    return end;
}

ObjectName BoxStore::name(std::uint32_t i) const
{
    const std::uint32_t n = record(i).name;
    if (n & kLoaded) {
        // An entry in FLoaded need not mean an unusual name: a box from addLoaded called "Memo12"
        // has one for its lines, and its name is rebuilt from the number 12.
        const std::uint32_t own = FLoaded[n & ~kLoaded].name;
        if (own & kOwnName)
            return FNames[own & ~kOwnName];
        return ObjectName("Memo", own);
    }
    return ObjectName("Memo", n);
}

bool BoxStore::hasLoadedLines(std::uint32_t i) const
{
    const std::uint32_t n = record(i).name;
    // The flag decides, not the line count, so a box read with no lines still counts as having its
    // own.
    return (n & kLoaded) && FLoaded[n & ~kLoaded].asRead;
}

void BoxStore::loadedLines(std::uint32_t i, std::vector<LaidLine>& out) const
{
    out.clear();
    const std::uint32_t n = record(i).name;
    if (!(n & kLoaded))
        return;
    const Loaded& l = FLoaded[n & ~kLoaded];
    // A box that add stored under its own name has a lineCount of 0, which leaves `out` empty.
    out.assign(FLines.begin() + l.firstLine, FLines.begin() + l.firstLine + l.lineCount);
}

MemoView BoxStore::memo(std::uint32_t i) const
{
    MemoView m;
    m.Name = name(i);
    m.Left = left(i);
    m.Top = top(i);
    m.Width = width(i);
    m.Height = height(i);
    // Assigns only the BoxStyle part of the view. Lines kept from a file are not in the result;
    // loadedLines gives those.
    static_cast<BoxStyle&>(m) = style(i);
    m.Text = text(i);
    if (const CodeRef* code = codeRef(i))
        m.Code = *code;
    return m;
}

const CodeRef* BoxStore::codeRef(std::uint32_t i) const
{
    if (FCodes.empty())
        return nullptr;
    const auto at = std::lower_bound(FCodes.begin(), FCodes.end(), i,
                                     [](const auto& entry, std::uint32_t index) { return entry.first < index; });
    // The search stops at the first entry not below `i`, which may belong to a later box, hence
    // the check for equality.
    return at != FCodes.end() && at->first == i ? &at->second : nullptr;
}

const CodeModules* BoxStore::code(std::uint32_t i) const
{
    const CodeRef* c = codeRef(i);
    return c ? c->get() : nullptr;
}

} // namespace report
