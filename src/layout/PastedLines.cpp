/*
 * Splits clipboard text into label lines in one pass, passing each piece to joinCells as a view so
 * that a string is built only for the finished line.
 */
#include "PastedLines.h"

namespace {

QString joinCells(QStringView line)
{
    if (!line.contains(u'\t'))
        return line.toString();
    QString out;
    // Skipping empty parts keeps a single blank between cells: "A1", tab, tab, "B2" gives "A1 B2".
    for (QStringView cell : line.tokenize(u'\t', Qt::SkipEmptyParts)) {
        if (!out.isEmpty())
            out += u' ';
        out += cell;
    }
    return out;
}

} // namespace

QStringList PastedLines(const QString& text)
{
    QStringList lines;
    const QStringView all(text);
    qsizetype start = 0;
    for (qsizetype i = 0; i < all.size(); ++i) {
        const QChar c = all[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines << joinCells(all.mid(start, i - start));
        if (c == u'\r' && i + 1 < all.size() && all[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < all.size())
        lines << joinCells(all.mid(start));
    return lines;
}
