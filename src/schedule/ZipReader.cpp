/*
 * Reads a zip archive held in memory and inflates its members piece by piece. open() must succeed
 * first: it finds the end record, walks the central directory and lists the members, refusing by
 * declared sizes. stream() then locates one member's data and counts, scans and checksums each
 * piece around handing it to the taker; small() gathers a short member on top of that. Results are
 * sentences for the user, empty when nothing is wrong, and the inflated total runs on across all
 * reads until the next open().
 */
#include "ZipReader.h"

#include "QuotedText.h"
#include "ScheduleLimits.h"

#include <zlib.h>

namespace schedule {
namespace {

constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kLocalSignature = 0x04034b50;
// The fixed part of each record; names, extra fields and comments of varying length follow it.
constexpr qsizetype kEndSize = 22;
constexpr qsizetype kCentralSize = 46;
constexpr qsizetype kLocalSize = 30;
constexpr int kStored = 0;
constexpr int kDeflated = 8;
constexpr qsizetype kPiece = 64 * 1024;

QString damaged() { return QStringLiteral("The file is not a complete zip archive: it is cut short or damaged."); }
QString unusual() { return QStringLiteral("The file is a zip archive of a kind a spreadsheet never is (split or 64-bit)."); }

// Little-endian: the bytes 34 12 give 0x1234. The cast to unsigned keeps bytes from 0x80 up from
// being sign-extended. The caller must have checked that the bytes are there.
std::uint32_t le16(QByteArrayView z, qsizetype at) { return std::uint8_t(z[at]) | (std::uint32_t(std::uint8_t(z[at + 1])) << 8); }
std::uint32_t le32(QByteArrayView z, qsizetype at) { return le16(z, at) | (le16(z, at + 2) << 16); }

QString bombSentence(const ZipMember& m, bool ratio)
{
    const QString head = QStringLiteral("The file is a zip bomb: its part %1 ").arg(report::quotedText(m.name));
    return ratio ? head + QStringLiteral("inflates to more than %1 times its packed size.").arg(kMaxInflateRatio)
                 : head + QStringLiteral("inflates past %1 MB.").arg(kMaxInflatedBytes / (1024 * 1024));
}

// The bound a member's size passes, as a sentence; empty within them.
QString sizeRefusal(const ZipMember& m, std::int64_t inflated)
{
    if (inflated > kMaxInflatedBytes)
        return bombSentence(m, false);
    // Small parts are excused from the ratio, since short repetitive XML can pack very tightly.
    if (inflated > kRatioGraceBytes && inflated > kMaxInflateRatio * std::max<std::int64_t>(m.packed, 1))
        return bombSentence(m, true);
    return QString();
}

bool isXml(const QString& name)
{
    return name.endsWith(u".xml", Qt::CaseInsensitive) || name.endsWith(u".rels", Qt::CaseInsensitive);
}

// "<!" before a capital starts a declaration (DOCTYPE, ENTITY, ELEMENT...); comments and
// CDATA sections start otherwise. The last two bytes carry over from piece to piece.
struct TypeScan {
    char before2 = 0;
    char before1 = 0;
    bool declares(QByteArrayView piece)
    {
        for (const char c : piece) {
            if (before2 == '<' && before1 == '!' && c >= 'A' && c <= 'Z')
                return true;
            before2 = before1;
            before1 = c;
        }
        return false;
    }
};

} // namespace

QString ZipReader::open(QByteArrayView zip)
{
    FZip = zip;
    FMembers.clear();
    FInflated = 0;
    const qsizetype size = zip.size();
    if (size < kEndSize)
        return damaged();
    qsizetype end = -1;
    // The end record is followed by a comment of up to 0xFFFF bytes, so it is sought from the
    // back. The signature could also occur inside that comment; the record counts when its comment
    // length reaches exactly to the end of the file.
    for (qsizetype at = size - kEndSize; at >= 0 && at >= size - kEndSize - 0xFFFF; --at)
        if (le32(zip, at) == kEndSignature && at + kEndSize + qsizetype(le16(zip, at + 20)) == size) {
            end = at;
            break;
        }
    if (end < 0)
        return damaged();
    const std::uint32_t count = le16(zip, end + 10);
    const std::int64_t dirSize = le32(zip, end + 12);
    const std::int64_t dirOffset = le32(zip, end + 16);
    // Disk numbers other than 0 mean a split archive; fields filled with ones say that the real
    // values are in 64-bit records.
    if (le16(zip, end + 4) != 0 || le16(zip, end + 6) != 0 || count == 0xFFFF || dirOffset == 0xFFFFFFFF)
        return unusual();
    // Both values are widened to 64 bits, so their sum cannot wrap around.
    if (dirOffset + dirSize > end)
        return damaged();
    qsizetype at = qsizetype(dirOffset);
    for (std::uint32_t i = 0; i < count; ++i) {
        if (at + kCentralSize > end || le32(zip, at) != kCentralSignature)
            return damaged();
        ZipMember m;
        m.flags = int(le16(zip, at + 8));
        m.method = int(le16(zip, at + 10));
        m.crc = le32(zip, at + 16);
        m.packed = le32(zip, at + 20);
        m.size = le32(zip, at + 24);
        const qsizetype nameLength = le16(zip, at + 28);
        // The next header starts after the name, extra field and comment. With the 13-byte name
        // "xl/styles.xml" and neither of the others, that is 46 + 13 = 59 bytes on.
        const qsizetype rest = nameLength + le16(zip, at + 30) + le16(zip, at + 32);
        m.localOffset = le32(zip, at + 42);
        if (at + kCentralSize + rest > end)
            return damaged();
        m.name = QString::fromUtf8(zip.sliced(at + kCentralSize, nameLength));
        if (m.packed == 0xFFFFFFFF || m.size == 0xFFFFFFFF || m.localOffset == 0xFFFFFFFF)
            return unusual();
        // Bit 0 of the flags marks an encrypted member.
        if (m.flags & 1)
            return QStringLiteral("The file is encrypted; save it without a password and try again.");
        // What the archive declares is refused before anything inflates.
        if (const QString refusal = sizeRefusal(m, m.size); !refusal.isEmpty())
            return refusal;
        FMembers.push_back(std::move(m));
        at += kCentralSize + rest;
    }
    return QString();
}

// Of several members with one name, the first in the directory wins. The pointer holds until
// open() refills the list.
const ZipMember* ZipReader::find(const QString& name) const
{
    for (const ZipMember& m : FMembers)
        if (m.name == name)
            return &m;
    return nullptr;
}

// An empty result means the member was read whole or the taker stopped it; `stopped` tells the two
// apart. The taker sees pieces before size and checksum are confirmed, so what it gathered counts
// just after an empty result.
QString ZipReader::stream(const QString& name, const ZipPieceTaker& take, bool* stopped)
{
    if (stopped)
        *stopped = false;
    const ZipMember* found = find(name);
    if (!found)
        return damaged();
    const ZipMember& m = *found;
    if (m.method != kStored && m.method != kDeflated)
        return QStringLiteral("The file's part %1 is packed in a way spreadsheets do not use.").arg(report::quotedText(m.name));
    const qsizetype local = qsizetype(m.localOffset);
    if (local + kLocalSize > FZip.size() || le32(FZip, local) != kLocalSignature)
        return damaged();
    // The local header has its own name and extra lengths, which may differ from the directory's,
    // so the data's start must come from here. Sizes and checksum are taken from the directory.
    const qsizetype data = local + kLocalSize + le16(FZip, local + 26) + le16(FZip, local + 28);
    if (data + m.packed > FZip.size())
        return damaged();
    const QByteArrayView packed = FZip.sliced(data, qsizetype(m.packed));
    uLong crc = crc32(0, nullptr, 0);
    std::int64_t inflated = 0;
    TypeScan scan;
    const bool xml = isXml(m.name);
    QString refusal;
    bool taken = true;
    // The bounds are tested before the taker is called, so a piece that passes one is never handed
    // on. False means stop, either for a refusal or because the taker wants no more.
    auto account = [&](QByteArrayView piece) {
        inflated += piece.size();
        // Runs across members, and a member read twice counts twice.
        FInflated += piece.size();
        if (inflated > m.size)
            refusal = QStringLiteral("The file is a zip bomb: its part %1 inflates past the size it declares.").arg(report::quotedText(m.name));
        else if (refusal = sizeRefusal(m, inflated); !refusal.isEmpty())
            ;
        else if (FInflated > kMaxInflatedBytes)
            refusal = QStringLiteral("The file is a zip bomb: its parts inflate past %1 MB.").arg(kMaxInflatedBytes / (1024 * 1024));
        else if (xml && scan.declares(piece))
            refusal = QStringLiteral("The file's part %1 declares XML entities, which a spreadsheet never does.").arg(report::quotedText(m.name));
        if (!refusal.isEmpty())
            return false;
        crc = crc32(crc, reinterpret_cast<const Bytef*>(piece.data()), uInt(piece.size()));
        taken = take(piece);
        return taken;
    };
    if (m.method == kStored) {
        if (m.packed != m.size)
            return damaged();
        // Stored data is cut up as well, so that it meets the same checks: 150000 bytes go out as
        // 65536, 65536 and 18928.
        for (qsizetype at = 0; at < packed.size(); at += kPiece)
            if (!account(packed.sliced(at, std::min(kPiece, packed.size() - at))))
                break;
    } else {
        z_stream z{};
        // Negative window bits select raw deflate data, since zip members carry no zlib header.
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
            return damaged();
        // Releases zlib's state on every way out, including an exception thrown by the taker.
        struct End {
            z_stream* z;
            ~End() { inflateEnd(z); }
        } end{&z};
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
        // Fits in 32 bits, because open() refuses a packed size of 0xFFFFFFFF.
        z.avail_in = uInt(packed.size());
        std::vector<unsigned char> out(static_cast<std::size_t>(kPiece));
        int rc = Z_OK;
        while (rc != Z_STREAM_END) {
            z.next_out = out.data();
            z.avail_out = uInt(out.size());
            rc = inflate(&z, Z_NO_FLUSH);
            // Input that ends before the deflate stream does comes out here too, as Z_BUF_ERROR.
            if (rc != Z_OK && rc != Z_STREAM_END)
                return damaged();
            const qsizetype got = qsizetype(out.size() - z.avail_out);
            if (got > 0 && !account(QByteArrayView(reinterpret_cast<const char*>(out.data()), got)))
                break;
            // With no output and no input left, another round could make no progress.
            if (rc == Z_OK && got == 0 && z.avail_in == 0)
                return damaged();
        }
    }
    // The refusal comes first: it also ends the loop early, but leaves `taken` true.
    if (!refusal.isEmpty())
        return refusal;
    if (!taken) {
        if (stopped)
            *stopped = true;
        return QString();
    }
    // Reached just when the member ran to its end; a partial read could match neither value.
    if (inflated != m.size || crc != m.crc)
        return damaged();
    return QString();
}

std::optional<QByteArray> ZipReader::small(const QString& name, std::int64_t limit)
{
    const ZipMember* m = find(name);
    // Testing the declared size is enough, since stream() refuses a member that inflates past it.
    if (!m || m->size > limit)
        return std::nullopt;
    QByteArray out;
    bool stopped = false;
    if (!stream(name, [&](QByteArrayView piece) { out.append(piece); return true; }, &stopped).isEmpty() || stopped)
        return std::nullopt;
    return out;
}

} // namespace schedule
