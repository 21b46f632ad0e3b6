#pragma once

#include <QHash>
#include <QString>

#include <cstdint>

namespace updates {

// A read-only INI file as Windows programs write them: "[Section]" and "Key=Value" lines,
// section and key names compared without regard to case, the first of a repeated key wins,
// values trimmed and one pair of surrounding double quotes removed, lines starting with ';'
// or '#' ignored. Values are taken literally (no escapes, no lists).
class IniReader {
public:
    // An unreadable file reads as an empty one.
    explicit IniReader(const QString& fileName);

    static IniReader fromText(const QByteArray& text);

    QString readString(const QString& section, const QString& key, const QString& fallback) const;
    // Decimal with an optional sign; a missing or malformed value, or one out of range,
    // gives the fallback.
    std::int32_t ReadInteger(const QString& section, const QString& key, std::int32_t fallback) const;
    std::int64_t ReadInt64(const QString& section, const QString& key, std::int64_t fallback) const;
    bool sectionExists(const QString& section) const;

private:
    IniReader() = default;
    void parse(const QByteArray& text);

    QHash<QString, QHash<QString, QString>> FSections;
};

} // namespace updates
