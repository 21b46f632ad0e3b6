/*
 * Works out what a medium takes and what a text needs: the font size and number of lines for its
 * band, and a text's width and height in layout units. tapeBand gathers the medium's figures, and
 * layouts compare the measured texts with them. Other functions split lists at line breaks and
 * tabs, or word names, media and lengths for messages.
 */
#include "TapeTextFit.h"

#include "QuotedText.h"

#include "EmbeddedFont.h"
#include "LabelCodes.h"
#include "LabelFields.h"
#include "Media.h"
#include "ReportModel.h"
#include "Units.h"

#include <algorithm>

namespace LabelLayout {

namespace {

// The band one line of a strip's block needs: 12 mm tape's band holds two, 9 mm tape's one,
// 18 mm and wider three.
constexpr double kLineBandMm = 4.9;
constexpr int kMostLines = 3;

bool isTape(const report::Medium& m, double widthMm)
{
    return !m.tube() && m.width == report::Mm(widthMm);
}

} // namespace

int bandFontSize(const report::Medium& medium)
{
    if (isTape(medium, 12))
        return 30;
    if (isTape(medium, 9))
        return 16;
    const double band = report::units::mm(medium.printable.value());
    // Grows while the next size's line still fits, so the result is the last that did;
    // kMinTapeFontSize itself is the floor and is not measured.
    int size = kMinTapeFontSize;
    while (report::EmbeddedFont::regular().lineHeight(size + 1) <= band)
        ++size;
    return size;
}

TapeBand tapeBand(const report::Medium& medium)
{
    // Across the medium everything keeps to the band the head prints, as the codes do.
    const double paper = medium.paperHeight.value();
    const double margin = (paper - mediumBandMm(medium)) / 2;
    // The whole number of line bands, held between 1 and 3: 10 mm / 4.9 gives 2, 4 mm gives 0 and
    // becomes 1, 20 mm gives 4 and becomes 3.
    const int lines = std::clamp(int(medium.printable.value() / kLineBandMm), 1, kMostLines);
    return TapeBand{&medium, paper, margin, margin, bandFontSize(medium), lines};
}

const report::Medium& choiceTape(std::uint8_t tape, TMediaChoice which)
{
    const report::Medium* m = choiceMedium(which, tape);
    // A choice without a medium falls back to choice 0, which therefore has to exist.
    return m ? *m : *choiceMedium(which, 0);
}

TapeBand tapeBand(std::uint8_t tape)
{
    return tapeBand(choiceTape(tape));
}

QString mediumPhrase(const report::Medium& medium)
{
    return medium.tube() ? report::mediumText(medium) : report::mediumText(medium) + QStringLiteral(" tape");
}

QString linesInWords(int lines)
{
    switch (lines) {
    case 1: return QStringLiteral("one");
    case 2: return QStringLiteral("two");
    case 3: return QStringLiteral("three");
    default: return QString::number(lines);
    }
}

// Breaks at CR, LF or CR LF as PastedLines does, but leaves the tabs in for tabbedText to turn
// into line ends.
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

// Measures with a MemoView that is on no page; size and gap must be those of the box the text will
// go in.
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
    // Spacing counts only between lines: three lines at a spacing of 2 add 4.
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
    // Two decimals always put a point before the zeros, so the stripping stops there at the
    // latest: 12.50 gives "12.5" and 100.00 gives "100".
    QString s = QString::number(mm, 'f', 2);
    while (s.endsWith(u'0'))
        s.chop(1);
    if (s.endsWith(u'.'))
        s.chop(1);
    return s;
}

} // namespace LabelLayout
