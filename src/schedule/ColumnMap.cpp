/*
 * Resolves the columns of a schedule sheet and builds field values from them. columnsOf captures
 * the header row once; parseMapping, parseFieldSource and findColumn then work against that
 * snapshot, each relying on the next. The resulting FieldSource holds plain 0-based indices, so
 * valueIn needs only a row and no headers. The parsers return nullopt on the first mistake and
 * write one sentence through the error pointer, which may be null. proposeMapping takes a path of
 * its own, comparing normalized header names without findColumn.
 */
#include "ColumnMap.h"

#include "QuotedText.h"
#include "ScheduleLimits.h"
#include "ScheduleText.h"

namespace schedule {
namespace {

constexpr int kListedColumns = 12;   // columns a sentence lists before "..."

// Keeps only letters and digits, case-folded, so "End-A" and "end a" both become "enda". A name
// made of punctuation becomes empty, and proposeMapping skips such names.
QString normalized(const QString& name)
{
    QString out;
    for (QChar c : name)
        if (c.isLetterOrNumber())
            out += c.toCaseFolded();
    return out;
}

// With 15 headers this gives 12 quoted names and then "...", which keeps an error sentence
// readable for wide sheets.
QString columnList(const Columns& columns)
{
    QStringList shown;
    for (int i = 0; i < columns.headers.size() && i < kListedColumns; ++i)
        shown << report::quotedText(columns.headers.at(i));
    if (columns.headers.size() > kListedColumns)
        shown << QStringLiteral("...");
    return shown.join(QStringLiteral(", "));
}

} // namespace

QString Columns::shown(int column) const
{
    // The range is tested first because headers is empty without a header row. A blank header
    // falls back to the letters, so that no sentence shows an empty pair of quotes.
    if (column >= 0 && column < headers.size() && !headers.at(column).trimmed().isEmpty())
        return report::quotedText(headers.at(column).trimmed());
    return columnLetters(column);
}

Columns columnsOf(const ScheduleSheet& sheet, bool hasHeader)
{
    Columns columns;
    columns.count = sheet.columnCount();
    if (hasHeader && sheet.rowCount() > 0) {
        columns.headers = sheet.row(0);
        // A header row may hold fewer cells than the sheet has columns. Padding it with empty
        // names gives each counted column an entry: two headers in a sheet of four columns get two
        // empty ones.
        while (columns.headers.size() < columns.count)
            columns.headers.append(QString());
    }
    return columns;
}

std::optional<int> findColumn(const Columns& columns, const QString& name, QString* error)
{
    const QString wanted = name.trimmed();
    // The first of several equal headers wins. The isEmpty test keeps an empty name from matching
    // a blank header, such as the padding from columnsOf.
    for (int i = 0; i < columns.headers.size(); ++i)
        if (columns.headers.at(i).trimmed().compare(wanted, Qt::CaseInsensitive) == 0 && !wanted.isEmpty())
            return i;
    if (const auto byLetters = columnOfLetters(wanted))
        return *byLetters;
    bool isNumber = false;
    const int number = wanted.toInt(&isNumber);
    // Numbers count from 1 and indices from 0, so "3" gives 2. The bound is kMaxColumns and not
    // columns.count: a column beyond the sheet's width is accepted here, and valueIn reads it as
    // blank.
    if (isNumber && number >= 1 && number <= kMaxColumns)
        return number - 1;
    if (error) {
        if (columns.headers.isEmpty())
            *error = QStringLiteral("There is no column %1: without a header row a column is named by its letters (C) or its number (3).")
                         .arg(report::quotedText(wanted));
        else
            *error = QStringLiteral("There is no column %1; the columns are %2.").arg(report::quotedText(wanted), columnList(columns));
    }
    return std::nullopt;
}

QString FieldSource::valueIn(const QStringList& row) const
{
    // Each column goes with the fixed text before it (its join); texts before the first column
    // and after the last are a prefix and a suffix. A blank column is left out with its join,
    // and the first column written needs no join.
    QString prefix, pending, out;
    bool anyColumn = false;
    bool written = false;
    for (const Part& p : parts) {
        // Fixed text is held in pending, because whether it is written depends on the next column
        // having a value.
        if (p.column < 0) {
            pending += p.text;
            continue;
        }
        // Leading text is set apart even when the first column is blank: "Rack "+A+"-"+B with A
        // blank and B holding 7 gives "Rack 7".
        if (!anyColumn) {
            prefix = pending;
            pending.clear();
        }
        anyColumn = true;
        // value() gives an empty string for an index past the end of the row, so a short row
        // counts as blank there.
        const QString value = row.value(p.column).trimmed();
        if (!value.isEmpty()) {
            if (written)
                out += pending;
            out += value;
            written = true;
        }
        pending.clear();
    }
    if (!anyColumn)
        return pending;
    // pending now holds what followed the last column, the suffix. If every column was blank the
    // result is empty, without prefix or suffix.
    return written ? prefix + out + pending : QString();
}

// Reads left to right with one index, i, shared with skipBlanks. Each turn of the loop takes one
// part and then needs the end of the text or a "+". Only double quotes make a fixed text; other
// parts go through findColumn, whose error sentence is passed on as it is.
std::optional<FieldSource> parseFieldSource(const QString& text, const Columns& columns, QString* error)
{
    auto fail = [&](const QString& s) -> std::optional<FieldSource> {
        if (error)
            *error = s;
        return std::nullopt;
    };
    FieldSource source;
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto skipBlanks = [&]() {
        while (i < n && text.at(i).isSpace())
            ++i;
    };
    skipBlanks();
    if (i == n)
        return fail(QStringLiteral("No column is given."));
    while (true) {
        skipBlanks();
        // The end can only be met here after a "+", since a blank text was refused before the
        // loop.
        if (i == n)
            return fail(QStringLiteral("In %1, a \"+\" has nothing after it.").arg(report::quotedText(text)));
        FieldSource::Part part;
        const QChar open = text.at(i);
        if (open == u'"' || open == u'\'') {
            QString inner;
            ++i;
            bool closed = false;
            while (i < n) {
                if (text.at(i) == open) {
                    // A doubled quote stands for one quote of the same kind: 'Owner''s mark' names
                    // the header Owner's mark.
                    if (i + 1 < n && text.at(i + 1) == open) {
                        inner += open;
                        i += 2;
                        continue;
                    }
                    closed = true;
                    ++i;
                    break;
                }
                inner += text.at(i++);
            }
            if (!closed)
                return fail(QStringLiteral("In %1, a quote is never closed.").arg(report::quotedText(text)));
            if (open == u'"') {
                part.text = inner;
            } else {
                // A name in single quotes is looked up like a bare one, so letters and numbers
                // work inside them too.
                const auto column = findColumn(columns, inner, error);
                if (!column)
                    return std::nullopt;
                part.column = *column;
            }
        } else {
            const qsizetype start = i;
            // A bare name also stops at a quote. In Rack"-" the name is Rack, and the missing "+"
            // is then reported below.
            while (i < n && text.at(i) != u'+' && text.at(i) != u'"' && text.at(i) != u'\'')
                ++i;
            const QString name = text.mid(start, i - start).trimmed();
            if (name.isEmpty())
                return fail(QStringLiteral("In %1, a \"+\" has nothing before it.").arg(report::quotedText(text)));
            const auto column = findColumn(columns, name, error);
            if (!column)
                return std::nullopt;
            part.column = *column;
        }
        source.parts.push_back(std::move(part));
        skipBlanks();
        if (i == n)
            break;
        if (text.at(i) != u'+')
            return fail(QStringLiteral("In %1, a \"+\" is missing between two parts.").arg(report::quotedText(text)));
        ++i;
    }
    return source;
}

std::optional<std::vector<FieldMapping>> parseMapping(const QString& text, const QStringList& fields,
                                                      const Columns& columns, QString* error)
{
    auto fail = [&](const QString& s) -> std::optional<std::vector<FieldMapping>> {
        if (error)
            *error = s;
        return std::nullopt;
    };
    // Split at the commas outside quotes.
    QStringList items;
    QString current;
    // Null outside quotes, else the character that closes the open one. A doubled quote closes and
    // reopens at once, so it needs no case of its own. The quotes stay in the item for
    // parseFieldSource to read.
    QChar quote;
    for (QChar c : text) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u',') {
            items << current;
            current.clear();
            continue;
        }
        current += c;
    }
    // No comma ends the last entry. It is added even when empty, so a trailing comma is refused
    // below as an empty entry.
    items << current;
    if (text.trimmed().isEmpty())
        return fail(QStringLiteral("The mapping is empty: give FIELD=COLUMN, as %1=A.").arg(fields.value(0, QStringLiteral("text"))));
    std::vector<FieldMapping> out;
    for (const QString& item : items) {
        if (item.trimmed().isEmpty())
            return fail(QStringLiteral("The mapping %1 has an empty entry between two commas.").arg(report::quotedText(text)));
        // Only the first "=" divides the entry; a later one belongs to the source, as in
        // Name="x="+A.
        const qsizetype eq = item.indexOf(u'=');
        if (eq < 0)
            return fail(QStringLiteral("The mapping entry %1 has no \"=\" between the field and its column.").arg(report::quotedText(item.trimmed())));
        const QString field = item.left(eq).trimmed();
        qsizetype known = -1;
        for (qsizetype f = 0; f < fields.size(); ++f)
            if (fields.at(f).compare(field, Qt::CaseInsensitive) == 0)
                known = f;
        if (known < 0)
            return fail(QStringLiteral("There is no field %1; the fields are %2.").arg(report::quotedText(field), fields.join(QStringLiteral(", "))));
        // Both sides use the spelling from fields, so name=A,NAME=B is caught as a repeat.
        for (const FieldMapping& m : out)
            if (m.field == fields.at(known))
                return fail(QStringLiteral("The field %1 is mapped twice.").arg(report::quotedText(fields.at(known))));
        if (item.mid(eq + 1).trimmed().isEmpty())
            return fail(QStringLiteral("The field %1 is given no column.").arg(report::quotedText(fields.at(known))));
        // The source's sentence quotes what is wrong in it; that names the field well enough.
        const auto source = parseFieldSource(item.mid(eq + 1), columns, error);
        if (!source)
            return std::nullopt;
        out.push_back({fields.at(known), *source});
    }
    return out;
}

std::vector<FieldMapping> proposeMapping(const std::vector<QStringList>& fieldNames, const Columns& columns)
{
    std::vector<FieldMapping> out;
    std::vector<bool> taken(std::size_t(columns.headers.size()), false);
    std::vector<QString> headers;
    for (const QString& h : columns.headers)
        headers.push_back(normalized(h));
    // Tries a field's names in order and takes the leftmost free column for the first name that
    // matches. The entry is stored under names.first() whichever name matched, and taken keeps the
    // column from later fields.
    auto take = [&](const QStringList& names, bool prefix) -> bool {
        for (const QString& name : names) {
            const QString wanted = normalized(name);
            // Every header begins with the empty string, so an empty name would claim any free
            // column in the prefix pass.
            if (wanted.isEmpty())
                continue;
            for (std::size_t c = 0; c < headers.size(); ++c) {
                if (taken[c] || headers[c].isEmpty())
                    continue;
                if (prefix ? headers[c].startsWith(wanted) : headers[c] == wanted) {
                    taken[c] = true;
                    out.push_back({names.first(), FieldSource{{FieldSource::Part{int(c), QString()}}}});
                    return true;
                }
            }
        }
        return false;
    };
    std::vector<bool> done(fieldNames.size(), false);
    // Exact names first for every field, so that a prefix never steals another field's column.
    for (std::size_t f = 0; f < fieldNames.size(); ++f)
        if (!fieldNames[f].isEmpty())
            done[f] = take(fieldNames[f], false);
    // Only fields without an exact match get here: the header "Diameter (mm)" becomes
    // "diametermm", which begins with "diameter".
    for (std::size_t f = 0; f < fieldNames.size(); ++f)
        if (!done[f] && !fieldNames[f].isEmpty())
            take(fieldNames[f], true);
    // In the fields' order.
    std::vector<FieldMapping> ordered;
    for (const QStringList& names : fieldNames)
        for (const FieldMapping& m : out)
            if (!names.isEmpty() && m.field == names.first())
                ordered.push_back(m);
    return ordered;
}

QString cellRefusal(int row, const Columns& columns, int column, const QString& text, const QString& complaint)
{
    // Row index 16 is shown as row 17. The texts go in through a single arg call after the number,
    // so a "%1" inside a cell is not taken for a placeholder.
    return QStringLiteral("Row %1, column %2: %3 %4.").arg(row + 1).arg(columns.shown(column), report::quotedText(text), complaint);
}

} // namespace schedule
