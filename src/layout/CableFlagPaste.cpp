/*
 * Turns rows copied from a spreadsheet, as tab-separated text, into cable label entries. The text
 * is first split into rows of cells; then blank rows and a leading header are passed over, and
 * each other row is read over a copy of the defaults and put through CheckCableLabel. The paste is
 * all or nothing: the first bad row drops the entries read before it and is reported by its
 * number.
 */
#include "CableFlagPaste.h"

namespace {

bool isBlankRow(const QStringList& row)
{
    for (const QString& cell : row)
        if (!cell.trimmed().isEmpty())
            return false;
    return true;
}

// The first two cells decide, in any case and with blanks around them; further columns are not
// looked at.
bool isHeaderRow(const QStringList& row)
{
    return row.size() >= 2 && row[0].trimmed().compare(QLatin1String("Point A"), Qt::CaseInsensitive) == 0
           && row[1].trimmed().compare(QLatin1String("Point B"), Qt::CaseInsensitive) == 0;
}

// The whole cell must be a decimal number, so "12 mm" and "12.5" fail. `value` changes only on
// success.
bool readWhole(const QString& cell, int& value)
{
    bool ok = false;
    const int v = cell.trimmed().toInt(&ok, 10);
    if (ok)
        value = v;
    return ok;
}

bool readYesNo(const QString& cell, bool& value)
{
    const QString c = cell.trimmed().toLower();
    if (c == QLatin1String("y") || c == QLatin1String("yes") || c == QLatin1String("true") || c == QLatin1String("1")) {
        value = true;
        return true;
    }
    if (c == QLatin1String("n") || c == QLatin1String("no") || c == QLatin1String("false") || c == QLatin1String("0")) {
        value = false;
        return true;
    }
    return false;
}

bool readEnds(const QString& cell, QString& value)
{
    for (const QString& item : cableFlagEnds())
        if (cell.trimmed().compare(item, Qt::CaseInsensitive) == 0) {
            // Stores the list's own spelling, so "point a" becomes "Point A"; AddCableLabelPages
            // compares the ends exactly, case included.
            value = item;
            return true;
        }
    return false;
}

// A quoted cell can bring line breaks through splitSheetRows, hence this test.
bool isOneLine(const QString& s)
{
    return !s.contains(QLatin1Char('\n')) && !s.contains(QLatin1Char('\r'));
}

// Reads one row into an entry; an empty string when it is sound, else what is wrong.
QString readRow(const QStringList& row, TCableLabel& e)
{
    // Blank cells at the end do not count as columns: eight cells with the last two blank pass as
    // six.
    int last = int(row.size());
    while (last > 0 && row[last - 1].trimmed().isEmpty())
        --last;
    if (last > 6)
        return QStringLiteral("more than six columns");
    // The two ends always come from the row; only the other columns may be left out.
    // Designations, upper case as if typed.
    e.PointA = row.size() > 0 ? row[0].toUpper() : QString();
    // Outer blanks are kept. A missing cell gives an empty text, which CheckCableLabel refuses
    // below.
    e.PointB = row.size() > 1 ? row[1].toUpper() : QString();
    if (!isOneLine(e.PointA))
        return QStringLiteral("Point A must be one line");
    if (!isOneLine(e.PointB))
        return QStringLiteral("Point B must be one line");
    // A blank cell counts as left out and keeps the default already in `e`. Testing against `last`
    // first keeps the index inside the row.
    auto given = [&](int i) { return i < last && !row[i].trimmed().isEmpty(); };
    if (given(2) && !readEnds(row[2], e.Ends))
        return QStringLiteral("Print Ends must be Both, Point A or Point B");
    if (given(3) && !readWhole(row[3], e.Diameter))
        return QStringLiteral("Cable diameter must be a whole number");
    if (given(4) && !readWhole(row[4], e.Margin))
        return QStringLiteral("Text margin must be a whole number");
    if (given(5) && !readYesNo(row[5], e.Sides))
        return QStringLiteral("Both Sides must be Y or N");
    // Comes last because it weighs fields together, such as a diameter from the row with a margin
    // from the defaults.
    if (const auto failure = CheckCableLabel(e))
        return failure->message;
    return {};
}

} // namespace

std::vector<QStringList> splitSheetRows(const QString& text)
{
    std::vector<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false;      // inside a quoted cell
    bool cellStart = true;    // nothing of the current cell read yet
    const int n = int(text.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // Two quotes inside a quoted cell stand for one, so "a ""b""" reads as a "b". A
                // single quote ends the quoting, and what follows up to the next tab or line end
                // still joins the cell.
                if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                    cell += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cell += c;
            }
            continue;
        }
        // A quote opens a quoted cell only as its first character; in 5" rack it is plain text.
        if (c == QLatin1Char('"') && cellStart) {
            quoted = true;
            cellStart = false;
        } else if (c == QLatin1Char('\t')) {
            row << cell;
            cell.clear();
            cellStart = true;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // A CR and LF pair ends one row, not two; either alone ends a row as well.
            if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
                ++i;
            row << cell;
            rows.push_back(row);
            row.clear();
            cell.clear();
            cellStart = true;
        } else {
            cell += c;
            cellStart = false;
        }
    }
    // Adds a last row that has no line end. Text that closes with a line end gets no extra row,
    // while one that closes with a tab gets its empty last cell.
    if (!cellStart || !row.isEmpty() || quoted)
        rows.push_back(row << cell);
    return rows;
}

TCablePaste parseCableRows(const QString& text, const TCableLabel& defaults)
{
    TCablePaste out;
    const std::vector<QStringList> rows = splitSheetRows(text);
    bool first = true;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const QStringList& row = rows[i];
        if (isBlankRow(row))
            continue;
        // Only the first row that is not blank can be the header; the same words further down are
        // read as an entry.
        const bool header = first && isHeaderRow(row);
        first = false;
        if (header)
            continue;
        // A fresh copy for every row, so a column left out takes the default and not the value of
        // the row above.
        TCableLabel e = defaults;
        const QString problem = readRow(row, e);
        if (!problem.isEmpty()) {
            out.entries.clear();
            // Counts from 1 over all rows, blank ones and the header included: a bad row after a
            // header and a blank row is row 3.
            out.errorRow = int(i) + 1;
            // The problem goes in last, so a percent sign in it is not taken for a place marker.
            out.error = QStringLiteral("Pasted row %1: %2").arg(out.errorRow).arg(problem);
            return out;
        }
        out.entries.push_back(std::move(e));
    }
    // Reached without a bad row, so the text was empty or held only blank rows and a header.
    if (out.entries.empty())
        out.error = QStringLiteral("The clipboard holds no rows of Point A and Point B to paste");
    return out;
}
