/*
 * Turns a schedule's texts into warning sentences: repeated values, cables lacking an end, and
 * numbers padded with zeros beside shorter unpadded ones. Each check walks its entries once in the
 * order given, fills a Warnings of its own and returns what done() hands back, so nothing is kept
 * between calls. Rows arrive counted from 0 and are written counted from 1.
 */
#include "ScheduleChecks.h"

#include "QuotedText.h"
#include "ScheduleText.h"

#include <QHash>

namespace schedule {
namespace {

// Caps a list of warnings, counting what is left out.
class Warnings {
public:
    void add(const QString& sentence)
    {
        // With 103 warnings the list keeps 100 and FMore reaches 3, so done() returns 101
        // sentences.
        if (int(FList.size()) < kMaxWarnings)
            FList.push_back(sentence);
        else
            ++FMore;
    }
    std::vector<QString> done(const QString& moreOf)
    {
        if (FMore > 0)
            FList.push_back(QStringLiteral("%1 more %2.").arg(groupedNumber(FMore), moreOf));
        // A member is not moved implicitly on return; the move spares a copy but empties the list,
        // so done() comes last.
        return std::move(FList);
    }

private:
    std::vector<QString> FList;
    long long FMore = 0;
};

// A text's numbers and what stands around them: "R1-01" has the shape "R#-#" and the numbers
// "1", "01".
struct Numbered {
    QString shape;
    QStringList numbers;
};

Numbered numbered(const QString& text)
{
    Numbered out;
    QString number;
    for (QChar c : text) {
        if (c >= u'0' && c <= u'9') {
            number += c;
            continue;
        }
        // The first character after a run of digits closes it: in "R1-01" the dash turns the
        // waiting "1" into '#'.
        if (!number.isEmpty()) {
            out.shape += u'#';
            out.numbers << number;
            number.clear();
        }
        out.shape += c;
    }
    // A run at the end of the text has no character after it to close it.
    if (!number.isEmpty()) {
        out.shape += u'#';
        out.numbers << number;
    }
    return out;
}

} // namespace

std::vector<QString> checkUnique(const std::vector<RowText>& texts, const QString& what)
{
    Warnings warnings;
    QHash<QString, int> first;
    for (const RowText& t : texts) {
        const QString text = t.text.trimmed();
        if (text.isEmpty())
            continue;
        // Only the first row of a text is remembered, so rows 2, 5 and 9 alike give "2 and 5" and
        // "2 and 9".
        const auto it = first.constFind(text);
        if (it == first.constEnd()) {
            first.insert(text, t.row);
            continue;
        }
        // Both strings go through one arg() call, so a "%1" inside the cell's text is not taken
        // for a placeholder.
        warnings.add(QStringLiteral("Rows %1 and %2 have the same %3 %4.").arg(*it + 1).arg(t.row + 1).arg(what, report::quotedText(text)));
    }
    return warnings.done(QStringLiteral("rows repeat a %1").arg(what));
}

std::vector<QString> checkCableEnds(const std::vector<CableEnds>& cables)
{
    Warnings warnings;
    for (const CableEnds& c : cables) {
        const QString a = c.endA.trimmed(), b = c.endB.trimmed();
        // Both ends are tested first, so each later branch knows that the other end is there to be
        // quoted.
        if (a.isEmpty() && b.isEmpty())
            warnings.add(QStringLiteral("Row %1: the cable has neither end.").arg(c.row + 1));
        else if (b.isEmpty())
            warnings.add(QStringLiteral("Row %1: the cable has end A %2 but no end B.").arg(c.row + 1).arg(report::quotedText(a)));
        else if (a.isEmpty())
            warnings.add(QStringLiteral("Row %1: the cable has end B %2 but no end A.").arg(c.row + 1).arg(report::quotedText(b)));
    }
    return warnings.done(QStringLiteral("cables lack an end"));
}

std::vector<QString> checkLeadingZeros(const std::vector<RowText>& texts, const QString& column)
{
    // For each shape and number position: the first padded number (its width and row) and
    // the first shorter unpadded one seen so far.
    struct Seen {
        int paddedRow = -1, paddedWidth = 0;
        QString paddedText;
        int plainRow = -1, plainWidth = 0;
        QString plainText;
        bool warned = false;
    };
    QHash<QString, Seen> seen;
    Warnings warnings;
    for (const RowText& t : texts) {
        const QString text = t.text.trimmed();
        const Numbered n = numbered(text);
        for (qsizetype k = 0; k < n.numbers.size(); ++k) {
            const QString& number = n.numbers.at(k);
            // The position is part of the key, so the "1" and the "01" of "R1-01" are never
            // compared with each other.
            Seen& s = seen[n.shape + u'\x1f' + QString::number(k)];
            if (s.warned)
                continue;
            const int width = int(number.size());
            // A lone "0" counts as plain, since padding needs a digit after the zero.
            if (width > 1 && number.startsWith(u'0')) {
                // The widest padded and the narrowest plain number are kept, so the order of rows
                // does not matter. P10 and P01 are both two digits wide and pass; a P1 after them
                // replaces P10 as the narrowest and brings the warning.
                if (s.paddedRow < 0 || width > s.paddedWidth) {
                    s.paddedRow = t.row;
                    s.paddedWidth = width;
                    s.paddedText = text;
                }
            } else if (s.plainRow < 0 || width < s.plainWidth) {
                s.plainRow = t.row;
                s.plainWidth = width;
                s.plainText = text;
            }
            if (s.paddedRow >= 0 && s.plainRow >= 0 && s.plainWidth < s.paddedWidth) {
                s.warned = true;
                warnings.add(QStringLiteral("Column %1 numbers with and without leading zeros: %2 (row %3) beside %4 (row %5).")
                                 .arg(column, report::quotedText(s.plainText)).arg(s.plainRow + 1)
                                 .arg(report::quotedText(s.paddedText)).arg(s.paddedRow + 1));
            }
        }
    }
    return warnings.done(QStringLiteral("kinds of text are numbered both ways"));
}

} // namespace schedule
