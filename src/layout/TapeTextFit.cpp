#include "TapeTextFit.h"

#include "QuotedText.h"

#include "EmbeddedFont.h"
#include "LabelCodes.h"
#include "Media.h"
#include "ReportModel.h"

namespace LabelLayout {

TapeBand tapeBand(std::uint8_t tape)
{
    // Across the tape everything keeps to the band the head prints, as the codes do.
    const double paper = report::tapeOfWidth(report::Mm(tape == 1 ? 12 : 9))->paperHeight.value();
    const double margin = (paper - codeBandMm(paper)) / 2;
    if (tape == 1)
        return TapeBand{paper, margin, margin, 12, 30};
    return TapeBand{paper, margin, margin, 9, 16};
}

QStringList listLines(const QString& text)
{
    QStringList out;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        out << text.mid(start, i - start);
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        out << text.mid(start);
    return out;
}

QString tabbedText(const QString& line)
{
    QString out = line;
    out.replace(u'\t', u'\n');
    return out;
}

int tabbedLineCount(const QString& line)
{
    return int(line.count(u'\t')) + 1;
}

double textWidthUnits(const QString& text, int points, double gapX)
{
    report::MemoView measure;
    measure.Font.Size = points;
    measure.GapX = gapX;
    measure.Text = text;
    return measure.CalcWidth();
}

double textStackUnits(int lines, int points, double lineSpacing)
{
    const double lineHeight = report::EmbeddedFont::regular().lineHeight(points);
    return lines * lineHeight + (lines > 1 ? (lines - 1) * lineSpacing : 0);
}

QString namedWithText(const QString& name, const QString& text)
{
    const QString shown = QString(text).replace(u'\t', u' ');
    if (shown.size() <= report::kQuotedHead)
        return QStringLiteral("%1 (%2)").arg(name, shown);
    return QStringLiteral("%1 %2").arg(name, report::quotedText(shown));
}

QString mmText(double mm)
{
    QString s = QString::number(mm, 'f', 2);
    while (s.endsWith(u'0'))
        s.chop(1);
    if (s.endsWith(u'.'))
        s.chop(1);
    return s;
}

} // namespace LabelLayout
