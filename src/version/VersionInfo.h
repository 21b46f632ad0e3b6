#pragma once

#include <QMap>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

// A program version; also the server's version read by the update check.
struct TVersRec {
    std::int32_t Major = 0;
    std::int32_t Minor = 0;
    std::int32_t Revision = 0;
    std::int32_t Build = 0;
    QString FileName;
    QString Checksum;
    std::int64_t FileSize = 0;
};

namespace version {

// The running executable's version information, as the platform gives it: the fixed file
// version (absent when it cannot be read) and the string table.
struct VersionResource {
    std::optional<std::array<std::uint16_t, 4>> fileVersion;
    QMap<QString, QString> strings;
};

// Windows: the executable's version resource; elsewhere the data embedded at build time.
VersionResource readVersionResource();

// Tests stand in another resource (or an unreadable one); nullopt restores the real one.
void setVersionResourceForTesting(std::optional<VersionResource> resource);

// Major, minor, revision and build of the running program; all zero when the version
// information cannot be read. The other fields are left empty.
TVersRec GetVersionRec();

} // namespace version
