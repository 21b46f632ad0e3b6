/*
 * Reads INI text once into a hash of sections, each a hash of keys, and answers lookups from
 * memory. parse fills it from a file or from given bytes; the number readers go through readString
 * and give the caller's fallback when the text is missing or does not fit. Section names and keys
 * are stored and looked up in lower case.
 */
#include "IniReader.h"

#include <QFile>

#include <limits>

namespace updates {

IniReader::IniReader(const QString& fileName)
{
    QFile file(fileName);
    // A file that cannot be opened leaves the reader empty, so lookups return their fallback.
    if (file.open(QIODevice::ReadOnly))
        parse(file.readAll());
}

IniReader IniReader::fromText(const QByteArray& text)
{
    IniReader ini;
    ini.parse(text);
    return ini;
}

void IniReader::parse(const QByteArray& bytes)
{
    QByteArray text = bytes;
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    QString section;
    bool inSection = false;
    const QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype close = line.indexOf(QLatin1Char(']'));
            // A header without "]" ends the section before it, so the keys below it are skipped
            // rather than added there.
            inSection = close > 0;
            if (inSection) {
                section = line.mid(1, close - 1).trimmed().toLower();
                // Creates the section even when no key follows, so that sectionExists finds it.
                FSections[section];
            }
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (!inSection || eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed().toLower();
        QString value = line.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
            value = value.mid(1, value.size() - 2);
        QHash<QString, QString>& keys = FSections[section];
        // The first value wins, also when a section appears twice.
        if (!keys.contains(key))
            keys.insert(key, value);
    }
}

QString IniReader::readString(const QString& section, const QString& key, const QString& fallback) const
{
    const auto s = FSections.constFind(section.toLower());
    if (s == FSections.cend())
        return fallback;
    const auto k = s->constFind(key.toLower());
    return k == s->cend() ? fallback : *k;
}

std::int64_t IniReader::ReadInt64(const QString& section, const QString& key, std::int64_t fallback) const
{
    const QString text = readString(section, key, QString());
    if (text.isEmpty())
        return fallback;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // isDigit alone would accept digits of other scripts.
        if (!(c.isDigit() && c.unicode() < 128) && !(i == 0 && (c == QLatin1Char('-') || c == QLatin1Char('+'))))
            return fallback;
    }
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok, 10);
    // A lone sign or a number beyond 64 bits fails here.
    return ok ? value : fallback;
}

std::int32_t IniReader::ReadInteger(const QString& section, const QString& key, std::int32_t fallback) const
{
    const std::int64_t missing = std::numeric_limits<std::int64_t>::min();
    const std::int64_t value = ReadInt64(section, key, missing);
    // The marker lies outside the 32 bit range, so a stored value equal to it would get the
    // fallback anyway.
    if (value == missing || value < std::numeric_limits<std::int32_t>::min()
        || value > std::numeric_limits<std::int32_t>::max())
        return fallback;
    return std::int32_t(value);
}

bool IniReader::sectionExists(const QString& section) const
{
    return FSections.contains(section.toLower());
}

} // namespace updates
