/*
 * Sizes, checks and draws the labels that go round a cable, one page for each line of the record's
 * Texts. The chosen medium decides the path: on tube the text runs along a sleeve whose length
 * follows from it, on other tape the text is turned across and repeated round the cable. The check
 * and the drawing call the same two fitting functions, so a line is drawn at the size it was
 * judged by. The drawing refuses nothing itself, which is why CheckCableWrap has to run first.
 */
#include "CableWrapPages.h"

#include "Media.h"
#include "OutputLimits.h"
#include "TapeTextFit.h"
#include "Units.h"

#include <QLocale>

#include <cmath>
#include <numbers>

namespace LabelLayout {

// A 6 mm cable with a 5 mm overlap gives 18.85 + 5 = 23.85 mm.
double cableWrapLengthMm(double diameterMm, double overlapMm)
{
    return std::numbers::pi * diameterMm + overlapMm;
}

namespace {

// This gap and the line spacing go both into the fitting and onto the drawn boxes. If a box had
// other values than the fitting, its text could outgrow the room it was measured for.
constexpr double kWrapGapX = 1;
constexpr double kWrapLineSpacing = 2;
// Blank tube at each end of a sleeve's text: the 2 mm margins of Brother's own driver.
constexpr double kSleeveEndMm = 2;

// A diameter range as the tube sentences write it: "1.7 to 3.2 mm".
QString rangeText(report::Mm from, report::Mm to)
{
    // The C locale keeps the decimal point whatever the user's settings, and one fixed decimal
    // writes 7 as "7.0".
    const QLocale c = QLocale::c();
    return QStringLiteral("%1 to %2 mm").arg(c.toString(from.value(), 'f', 1), c.toString(to.value(), 'f', 1));
}

// Both ends of the range count as fitting.
bool shrinksOnto(const report::Medium& tube, double diameterMm)
{
    return diameterMm >= tube.shrinksFrom.value() && diameterMm <= tube.shrinksTo.value();
}

// An upper end of 0 marks a tube without listed diameters. Callers ask this before shrinksOnto,
// because a range of 0 to 0 would turn down every real cable.
bool listsDiameters(const report::Medium& m)
{
    return m.tube() && m.shrinksTo > report::Mm(0);
}

} // namespace

TWrapFit cableWrapFit(const QString& line, double diameterMm, std::uint8_t tape)
{
    return cableWrapFit(line, diameterMm, choiceTape(tape));
}

// Tries the sizes from the band's largest downwards and returns the first that passes both tests,
// so the result is the largest usable size. The text is turned on the tape: its width is measured
// across the tape, and its stacked lines along the round.
TWrapFit cableWrapFit(const QString& line, double diameterMm, const report::Medium& medium)
{
    using report::units::mm;
    const TapeBand band = tapeBand(medium);
    const QString text = tabbedText(line);
    const int lines = tabbedLineCount(line);
    // The part of the tape that goes once round the cable carries the copies.
    const double round = mm(std::numbers::pi * diameterMm);
    TWrapFit fit;
    // Starts as true and is cleared by the first size that fits across. When the loop ends without
    // a result, the flag therefore tells a text that is too wide at every size from one that only
    // lacks room for enough copies.
    fit.acrossTooLong = true;
    for (int points = band.fontSize; points >= kMinTapeFontSize; --points) {
        if (textWidthUnits(text, points, kWrapGapX) > mm(band.printableMm()))
            continue;
        fit.acrossTooLong = false;
        // Every copy is counted with one gap, the last one too, since the round closes on itself
        // and the last copy meets the first. On a 6 mm cable (18.85 mm round) a 4 mm stack takes
        // 4.5 mm and goes 4 times; a 9 mm stack takes 9.5 mm and goes once, so the next smaller
        // size is tried.
        const double copy = textStackUnits(lines, points, kWrapLineSpacing) + mm(kMinWrapCopyGapMm);
        const int copies = int(std::floor(round / copy));
        if (copies >= kMinWrapCopies)
            return TWrapFit{points, copies, false};
    }
    return fit;
}

// Only the height of the stacked lines limits the size here; the width of the text does not,
// because the sleeve is made as long as the text needs.
TSleeveFit cableSleeveFit(const QString& line, const report::Medium& tube)
{
    using report::units::mm;
    using report::units::toMm;
    const TapeBand band = tapeBand(tube);
    const int lines = tabbedLineCount(line);
    for (int points = band.fontSize; points >= kMinTapeFontSize; --points) {
        if (textStackUnits(lines, points, kWrapLineSpacing) > mm(band.printableMm()))
            continue;
        const double text = toMm(textWidthUnits(tabbedText(line), points, kWrapGapX));
        // A 20 mm text gives a 24 mm sleeve. A very short one is lengthened to the tube's minimum,
        // and the drawing centres it there. The greatest length is not applied here;
        // CheckCableWrap judges it.
        const double length = std::max(text + 2 * kSleeveEndMm, report::minLabelLength(tube).value());
        return TSleeveFit{points, length};
    }
    // A font size of 0 tells the caller that the lines are too many for this tube even at the
    // smallest size.
    return {};
}

// Also gives an empty text for media that are not tube, so it can be called for any medium.
QString tubeMisfit(const report::Medium& tube, double diameterMm)
{
    // The 3:1 tubes' diameters are not in the table: nothing to judge them by.
    if (!listsDiameters(tube) || shrinksOnto(tube, diameterMm))
        return {};
    const QString loaded = QStringLiteral("the loaded %1 mm tube shrinks onto %2")
                               .arg(QLocale::c().toString(tube.width.value(), 'g', 4),
                                    rangeText(tube.shrinksFrom, tube.shrinksTo));
    const QString cable = mmText(diameterMm);
    report::Mm least{0}, most{0};
    for (const report::Medium& m : report::media()) {
        // Only tubes of the loaded tube's kind are proposed or counted in the range.
        if (!listsDiameters(m) || m.kind != tube.kind)
            continue;
        // The first match in table order is the one named.
        if (shrinksOnto(m, diameterMm))
            return QStringLiteral("A %1 mm cable needs a tube for %2; %3")
                .arg(cable, rangeText(m.shrinksFrom, m.shrinksTo), loaded);
        // A least of 0 means that no tube has been seen yet; without that test the minimum would
        // stay at 0. Ranges of 1.7 to 3.2 and 3.6 to 7.0 end up as 1.7 to 7.0.
        least = least == report::Mm(0) ? m.shrinksFrom : std::min(least, m.shrinksFrom);
        most = std::max(most, m.shrinksTo);
    }
    return QStringLiteral("No tube the printers take shrinks onto a %1 mm cable (they shrink onto %2); %3")
        .arg(cable, rangeText(least, most), loaded);
}

} // namespace LabelLayout

// The order matters: the numbers are held to their limits before any line is fitted, since the
// diameter sets how much room the copies have.
std::optional<TRefusal<TWrapField>> CheckCableWrap(const TRec_CableWrap& rec)
{
    using namespace LabelLayout;
    using F = TWrapField;
    using Refusal = TRefusal<F>;
    const QStringList lines = listLines(rec.Texts);
    if (lines.isEmpty())
        return Refusal{F::Texts, fieldLimitSentence(fieldSpec(F::Texts))};
    // Each line becomes one page, so the number of lines is the number of labels in the run.
    if (lines.size() > report::limits::kMaxRunPages)
        return Refusal{F::Texts, QStringLiteral("The list holds %1 wraps, more than the %2 labels one run can make")
                                     .arg(lines.size()).arg(report::limits::kMaxRunPages)};
    for (const auto& [field, value] : {std::pair{F::Diameter, rec.Diameter}, std::pair{F::Overlap, rec.Overlap}})
        if (!fieldWithinLimits(fieldSpec(field), value))
            return Refusal{field, fieldLimitSentence(fieldSpec(field))};
    const report::Medium& medium = choiceTape(rec.Tape);
    if (const QString misfit = tubeMisfit(medium, rec.Diameter); !misfit.isEmpty())
        return Refusal{F::Tape, misfit};
    const TapeBand band = tapeBand(medium);
    // A wrap's lines stack round the cable, so two go on any tape; a wide band takes more.
    const int mostLines = std::max(2, band.maxLines);
    // The sentence counts lines from 1, while the item handed back with the refusal is the index
    // from 0.
    for (int i = 0; i < int(lines.size()); ++i) {
        const QString& line = lines[i];
        const QString name = QStringLiteral("Line %1").arg(i + 1);
        // A line of nothing but spaces or tabs counts as empty too.
        if (line.trimmed().isEmpty())
            return Refusal{F::Texts, QStringLiteral("%1 is empty; a wrap needs a text").arg(name), i};
        const QString named = namedWithText(name, line);
        if (tabbedLineCount(line) > mostLines)
            return Refusal{F::Texts, QStringLiteral("%1 has more than %2 lines").arg(named, linesInWords(mostLines)), i};
        // The diameter plays no part in fitting a sleeve: tubeMisfit has already matched it to the
        // tube, and the continue below skips the test for copies round the cable.
        if (medium.tube()) {
            const TSleeveFit sleeve = cableSleeveFit(line, medium);
            if (sleeve.fontSize == 0)
                return Refusal{F::Texts, QStringLiteral("%1 has more lines than go across %2 even at %3 points")
                                             .arg(named, mediumPhrase(medium)).arg(kMinTapeFontSize), i};
            // The font size was chosen by height alone, so the length is judged at that one size.
            const double most = report::maxLabelLength(medium).value();
            if (sleeve.lengthMm > most)
                return Refusal{F::Texts, QStringLiteral("%1 would make a sleeve %2 mm long, longer than the %3 mm a label on tube can be")
                                             .arg(named, mmText(sleeve.lengthMm), mmText(most)), i};
            continue;
        }
        // Both failures give a font size of 0, and the flag picks the field to name. A text too
        // wide for the tape is a matter of Texts; one that fits across but not twice round is put
        // to Diameter, as a thicker cable would give it more room.
        const TWrapFit fit = cableWrapFit(line, rec.Diameter, medium);
        if (fit.fontSize == 0 && fit.acrossTooLong)
            return Refusal{F::Texts, QStringLiteral("%1 is too long to go across %2 even at %3 points")
                                         .arg(named, mediumPhrase(medium)).arg(kMinTapeFontSize), i};
        if (fit.fontSize == 0)
            return Refusal{F::Diameter, QStringLiteral("%1 does not fit twice round a %2 mm cable even at %3 points")
                                            .arg(named, mmText(rec.Diameter)).arg(kMinTapeFontSize), i};
    }
    return std::nullopt;
}

namespace {

// A sleeve's page: the text along the tube, centred on its band.
void addSleevePage(report::Report& report, const QString& line, const report::Medium& tube)
{
    using namespace LabelLayout;
    using report::units::mm;
    const TapeBand band = tapeBand(tube);
    const TSleeveFit fit = cableSleeveFit(line, tube);

    report::ReportPage* page = report.AddPage();
    page->SetOrientation(report::poLandscape);
    page->PaperHeight = report::Mm(band.paperHeight);
    // The page's width runs along the tube and takes the fitted length; its height is the band
    // across.
    page->PaperWidth = report::Mm(fit.lengthMm);
    page->LeftMargin = report::Mm(0);
    page->RightMargin = report::Mm(0);
    page->TopMargin = report::Mm(band.topMargin);
    page->BottomMargin = report::Mm(band.bottomMargin);

    report::MemoView* box = page->AddMemo();
    box->SetBounds(0, 0, mm(fit.lengthMm), mm(band.printableMm()));
    // Keeps the size at the smallest allowed when the fit came back as 0. For a record that passed
    // the check it changes nothing.
    box->Font.Size = std::max(fit.fontSize, kMinTapeFontSize);
    box->HAlign = report::haCenter;
    box->VAlign = report::vaCenter;
    box->GapX = kWrapGapX;
    box->LineSpacing = kWrapLineSpacing;
    // Wrapping would add lines that the fit did not count, so lines break only where the text
    // itself breaks.
    box->WordWrap = false;
    box->Text = tabbedText(line);
}

} // namespace

void AddCableWrapPages(report::Report& report, const TRec_CableWrap& rec)
{
    using namespace LabelLayout;
    using report::units::mm;
    const report::Medium& medium = choiceTape(rec.Tape);
    if (medium.tube()) {
        for (const QString& line : listLines(rec.Texts))
            addSleevePage(report, line, medium);
        return;
    }
    const TapeBand band = tapeBand(medium);
    // In millimetres here, unlike the value of the same name in cableWrapFit, which is in report
    // units.
    const double round = std::numbers::pi * rec.Diameter;
    for (const QString& line : listLines(rec.Texts)) {
        const TWrapFit fit = cableWrapFit(line, rec.Diameter, medium);
        // At least one copy, so that the share below is never a division by 0 when a text did not
        // fit.
        const int copies = std::max(fit.copies, 1);

        report::ReportPage* page = report.AddPage();
        page->SetOrientation(report::poLandscape);
        page->PaperHeight = report::Mm(band.paperHeight);
        // The paper includes the overlap, but the boxes below add up to the round alone.
        page->PaperWidth = report::Mm(cableWrapLengthMm(rec.Diameter, rec.Overlap));
        page->LeftMargin = report::Mm(0);
        page->RightMargin = report::Mm(0);
        page->TopMargin = report::Mm(band.topMargin);
        page->BottomMargin = report::Mm(band.bottomMargin);

        // Each copy centred in an equal share of the round; the overlap after it stays clear.
        const double share = round / copies;
        // With 4 copies on a 6 mm cable each share is 4.71 mm, and the boxes start at 0, 4.71,
        // 9.42 and 14.14 mm. A fitted copy is smaller than its share by at least
        // kMinWrapCopyGapMm, which leaves that much blank between neighbours.
        for (int k = 0; k < copies; ++k) {
            report::MemoView* box = page->AddMemo();
            box->SetBounds(mm(k * share), 0, mm(share), mm(band.printableMm()));
            // The turn puts the line's width across the band, the direction in which cableWrapFit
            // measured it.
            box->Rotation = 90;
            box->Font.Size = std::max(fit.fontSize, kMinTapeFontSize);
            box->HAlign = report::haCenter;
            box->VAlign = report::vaCenter;
            box->GapX = kWrapGapX;
            box->LineSpacing = kWrapLineSpacing;
            box->WordWrap = false;
            box->Text = tabbedText(line);
        }
    }
}
