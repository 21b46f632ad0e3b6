#pragma once

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// The members of a zip archive (XLSX, ODS) inflated in small pieces and counted, never whole:
// the sizes the central directory declares are checked before anything is inflated, and the
// real sizes while it is (declared sizes can lie). XML members that declare a document type
// (the way to entity expansion) are refused as they stream.
namespace schedule {

struct ZipMember {
    QString name;
    std::int64_t packed = 0;
    std::int64_t size = 0;
    int method = 0;
    int flags = 0;
    std::uint32_t crc = 0;
    std::int64_t localOffset = 0;
};

// Takes one piece of a member as it inflates; false stops (the taker keeps its own reason).
using ZipPieceTaker = std::function<bool(QByteArrayView piece)>;

class ZipReader {
public:
    // Reads the central directory and refuses, in one sentence, an archive that is damaged,
    // encrypted, of a kind spreadsheets never are, or whose declared sizes pass the bounds.
    [[nodiscard]] QString open(QByteArrayView zip);

    bool has(const QString& name) const { return find(name) != nullptr; }
    const std::vector<ZipMember>& members() const { return FMembers; }

    // Streams a member to `take`. Returns the sentence when the archive is at fault (empty
    // when it was read whole or `take` stopped; `stopped` tells which).
    [[nodiscard]] QString stream(const QString& name, const ZipPieceTaker& take, bool* stopped = nullptr);

    // A small member whole (at most `limit` bytes); nothing when it is missing or larger.
    std::optional<QByteArray> small(const QString& name, std::int64_t limit);

private:
    QByteArrayView FZip;
    std::vector<ZipMember> FMembers;
    std::int64_t FInflated = 0;   // over every member streamed so far

    const ZipMember* find(const QString& name) const;
};

} // namespace schedule
