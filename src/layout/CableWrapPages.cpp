#include "CableWrapPages.h"

#include "OutputLimits.h"
#include "TapeTextFit.h"
#include "Units.h"

#include <cmath>
#include <numbers>

namespace LabelLayout {

double cableWrapLengthMm(double diameterMm, double overlapMm)
{
    return std::numbers::pi * diameterMm + overlapMm;
}

namespace {

constexpr double kWrapGapX = 1;
constexpr double kWrapLineSpacing = 2;

}

TWrapFit cableWrapFit(const QString& line, double diameterMm, std::uint8_t tape)
{
    using report::units::mm;
    const TapeBand band = tapeBand(tape);
    const QString text = tabbedText(line);
    const int lines = tabbedLineCount(line);
    // The part of the tape that goes once round the cable carries the copies.
    const double round = mm(std::numbers::pi * diameterMm);
    TWrapFit fit;
    fit.acrossTooLong = true;
    for (int points = band.fontSize; points >= kMinTapeFontSize; --points) {
        if (textWidthUnits(text, points, kWrapGapX) > mm(band.printableMm()))
            continue;
        fit.acrossTooLong = false;
        const double copy = textStackUnits(lines, points, kWrapLineSpacing) + mm(kMinWrapCopyGapMm);
        const int copies = int(std::floor(round / copy));
        if (copies >= kMinWrapCopies)
            return TWrapFit{points, copies, false};
    }
    return fit;
}

} // namespace LabelLayout

std::optional<TRefusal<TWrapField>> CheckCableWrap(const TRec_CableWrap& rec)
{
    using namespace LabelLayout;
    using F = TWrapField;
    using Refusal = TRefusal<F>;
    const QStringList lines = listLines(rec.Texts);
    if (lines.isEmpty())
        return Refusal{F::Texts, fieldLimitSentence(fieldSpec(F::Texts))};
    if (lines.size() > report::limits::kMaxRunPages)
        return Refusal{F::Texts, QStringLiteral("The list holds %1 wraps, more than the %2 labels one run can make")
                                     .arg(lines.size()).arg(report::limits::kMaxRunPages)};
    for (const auto& [field, value] : {std::pair{F::Diameter, rec.Diameter}, std::pair{F::Overlap, rec.Overlap}})
        if (!fieldWithinLimits(fieldSpec(field), value))
            return Refusal{field, fieldLimitSentence(fieldSpec(field))};
    const TapeBand band = tapeBand(rec.Tape);
    for (int i = 0; i < int(lines.size()); ++i) {
        const QString& line = lines[i];
        const QString name = QStringLiteral("Line %1").arg(i + 1);
        if (line.trimmed().isEmpty())
            return Refusal{F::Texts, QStringLiteral("%1 is empty; a wrap needs a text").arg(name), i};
        const QString named = namedWithText(name, line);
        if (tabbedLineCount(line) > 2)
            return Refusal{F::Texts, QStringLiteral("%1 has more than two lines").arg(named), i};
        const TWrapFit fit = cableWrapFit(line, rec.Diameter, rec.Tape);
        if (fit.fontSize == 0 && fit.acrossTooLong)
            return Refusal{F::Texts, QStringLiteral("%1 is too long to go across %2 mm tape even at %3 points")
                                         .arg(named).arg(band.widthMm).arg(kMinTapeFontSize), i};
        if (fit.fontSize == 0)
            return Refusal{F::Diameter, QStringLiteral("%1 does not fit twice round a %2 mm cable even at %3 points")
                                            .arg(named, mmText(rec.Diameter)).arg(kMinTapeFontSize), i};
    }
    return std::nullopt;
}

void AddCableWrapPages(report::Report& report, const TRec_CableWrap& rec)
{
    using namespace LabelLayout;
    using report::units::mm;
    const TapeBand band = tapeBand(rec.Tape);
    const double round = std::numbers::pi * rec.Diameter;
    for (const QString& line : listLines(rec.Texts)) {
        const TWrapFit fit = cableWrapFit(line, rec.Diameter, rec.Tape);
        const int copies = std::max(fit.copies, 1);

        report::ReportPage* page = report.AddPage();
        page->SetOrientation(report::poLandscape);
        page->PaperHeight = report::Mm(band.paperHeight);
        page->PaperWidth = report::Mm(cableWrapLengthMm(rec.Diameter, rec.Overlap));
        page->LeftMargin = report::Mm(0);
        page->RightMargin = report::Mm(0);
        page->TopMargin = report::Mm(band.topMargin);
        page->BottomMargin = report::Mm(band.bottomMargin);

        // Each copy centred in an equal share of the round; the overlap after it stays clear.
        const double share = round / copies;
        for (int k = 0; k < copies; ++k) {
            report::MemoView* box = page->AddMemo();
            box->SetBounds(mm(k * share), 0, mm(share), mm(band.printableMm()));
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
