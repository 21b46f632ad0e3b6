/*
 * Converts the entries that history::read decodes from a byte stream into rows of Qt values, in
 * the order they come. loadRevisionHistory chooses the bytes, a substituted stream before the
 * embedded resource, and hands them to parseRevisionHistory. Failures are returned as a sentence
 * in the result, with no rows beside it.
 */
#include "RevisionHistory.h"

#include "HistoryStream.h"

#include <QFile>

namespace version {
namespace {

std::optional<QByteArray>& testStream()
{
    static std::optional<QByteArray> stream;
    return stream;
}

// An absent value gives a null QString; a present but empty one gives an empty string that is not
// null.
QString text(const std::optional<std::string>& s)
{
    return s ? QString::fromUtf8(s->data(), qsizetype(s->size())) : QString();
}

} // namespace

RevisionHistory parseRevisionHistory(const QByteArray& stream)
{
    RevisionHistory result;
    std::vector<history::Entry> entries;
    std::string error;
    if (!history::read(reinterpret_cast<const std::uint8_t*>(stream.constData()),
                       std::size_t(stream.size()), entries, error)) {
        result.error = QStringLiteral("The revision history cannot be read: %1.")
                           .arg(QString::fromUtf8(error.c_str()));
        return result;
    }
    result.rows.reserve(qsizetype(entries.size()));
    for (const history::Entry& e : entries) {
        HistoryRow row;
        row.Hash = text(e.hash);
        row.Rev = text(e.rev);
        row.Author = text(e.author);
        // UTC has no daylight-saving gaps, so every valid clock time is kept as stored.
        if (const auto& t = e.dateTime)
            row.DateTime = QDateTime(QDate(t->year, t->month, t->day),
                                     QTime(t->hour, t->minute, t->second, t->msec), Qt::UTC);
        row.Notes = text(e.notes);
        result.rows.push_back(std::move(row));
    }
    return result;
}

RevisionHistory loadRevisionHistory()
{
    // A substituted stream wins even when it is empty; only nullopt leads to the resource.
    if (testStream())
        return parseRevisionHistory(*testStream());
    QFile file(QStringLiteral(":/GITHIS"));
    if (!file.open(QIODevice::ReadOnly)) {
        RevisionHistory result;
        result.error = QStringLiteral("The revision history is missing from this program.");
        return result;
    }
    return parseRevisionHistory(file.readAll());
}

void setHistoryStreamForTesting(std::optional<QByteArray> stream)
{
    testStream() = std::move(stream);
}

} // namespace version
