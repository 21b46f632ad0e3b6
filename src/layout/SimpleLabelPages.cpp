/*
 * Turns a list of lines into tape or tube labels, one page to a line, and finds the first line
 * that cannot become one. Layout and check come in two forms, one for a TapeWidth and one for a
 * given medium. Within a form both use the same starting size, inkFittingFontSize, margin and
 * code, and must stay alike for the check to hold. simpleLineMessage puts a finding into words.
 * For a whole record, CheckSimpleLabels goes first and AddSimpleLabelsPages after it, both reading
 * medium and code through the same two functions.
 */
#include "SimpleLabelPages.h"

#include "EmbeddedFont.h"
#include "LabelLayout.h"
#include "Media.h"
#include "TapeTextFit.h"
#include "Units.h"

namespace LabelLayout {

int simpleLabelFontSize(TapeWidth tape)
{
    return bandFontSize(tapeMedium(tape));
}

double tapeWidthMm(TapeWidth tape)
{
    return tape == TapeWidth::Tape12mm ? 12 : 9;
}

QString tapeWidthText(TapeWidth tape)
{
    return tape == TapeWidth::Tape12mm ? QStringLiteral("12 mm") : QStringLiteral("9 mm");
}

const report::Medium& tapeMedium(TapeWidth tape)
{
    // The medium table has to hold both widths: the pointer is followed without a test.
    return *report::tapeOfWidth(report::Mm(tapeWidthMm(tape)));
}

int simpleLabelFontSize(const report::Medium& medium)
{
    return bandFontSize(medium);
}

void AddSimpleLabelPages(report::Report& report, const QStringList& lines, const report::Medium& medium, int endMarginMm,
                         TCodeKind code)
{
    // The medium's size is only the starting point; inkFittingFontSize settles the size of each
    // line.
    const int fontSize = simpleLabelFontSize(medium);
    for (const QString& line : lines)
        addMediumPage(report, line, inkFittingFontSize(line, fontSize, medium), endMarginMm, code, medium);
}

std::optional<TSimpleLineOverLimits> firstSimpleLineOverLimits(const QStringList& lines, const report::Medium& medium,
                                                               int endMarginMm, TCodeKind code)
{
    using namespace report::limits;
    const int fontSize = simpleLabelFontSize(medium);
    const double paper = medium.paperHeight.value();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Starts out as the finding for too many characters, so that it can be returned at once;
        // the flag is cleared when the count is in order. It keeps a pointer to the medium, which
        // must outlive it.
        TSimpleLineOverLimits found{i, {i, true, 0}, TCodeKind::None, TapeWidth::Tape9mm, &medium};
        if (lines[i].size() > kMaxLabelTextLength)
            return found;
        found.over.tooManyCharacters = false;
        // The code is tried before the length is measured, so a text that no code carries is told
        // as that and not as a label too long.
        if (code != TCodeKind::None && !lines[i].isEmpty() && !fitCode(code, lines[i], paper)) {
            found.codeDoesNotFit = code;
            found.codeReason = codeMisfitReason(code, lines[i], paper);
            return found;
        }
        const double lengthMm = tapeLabelLengthMm(lines[i], inkFittingFontSize(lines[i], fontSize, medium), endMarginMm, code, paper);
        if (lengthMm > kMaxPaperMm) {
            found.over.lengthMm = lengthMm;
            return found;
        }
        // On tube the printers take no longer print data than this, as a wrap's sleeve is
        // held to; tape keeps the limit every label has.
        if (medium.tube() && lengthMm > report::maxLabelLength(medium).value()) {
            found.over.lengthMm = lengthMm;
            found.longestOnTube = report::maxLabelLength(medium).value();
            return found;
        }
    }
    return std::nullopt;
}

void AddSimpleLabelPages(report::Report& report, const QStringList& lines, TapeWidth tape, int endMarginMm,
                         TCodeKind code)
{
    const int fontSize = simpleLabelFontSize(tape);
    for (const QString& line : lines) {
        const int size = inkFittingFontSize(line, fontSize, tapeMedium(tape));
        if (tape == TapeWidth::Tape12mm)
            AddTape12mmPage(report, line, size, endMarginMm, code);
        else
            AddTape9mmPage(report, line, size, endMarginMm, code);
    }
}

std::optional<TSimpleLineOverLimits> firstSimpleLineOverLimits(const QStringList& lines, TapeWidth tape,
                                                               int endMarginMm, TCodeKind code)
{
    using namespace report::limits;
    const int fontSize = simpleLabelFontSize(tape);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Counted before measuring: a text past the count need not be measured at all.
        if (lines[i].size() > kMaxLabelTextLength)
            return TSimpleLineOverLimits{i, {i, true, 0}, TCodeKind::None, tape};
        // The medium stays null here, which makes simpleLineMessage name the tape by its width.
        if (code != TCodeKind::None && !lines[i].isEmpty() && !fitCode(code, lines[i], tapeWidthMm(tape)))
            return TSimpleLineOverLimits{i, {i, false, 0}, code, tape, nullptr, codeMisfitReason(code, lines[i], tapeWidthMm(tape))};
        const double lengthMm =
            tapeLabelLengthMm(lines[i], inkFittingFontSize(lines[i], fontSize, tapeMedium(tape)), endMarginMm, code, tapeWidthMm(tape));
        // The length is filled in only for this fault; the two before it leave it at 0.
        if (lengthMm > kMaxPaperMm)
            return TSimpleLineOverLimits{i, {i, false, lengthMm}, TCodeKind::None, tape};
    }
    return std::nullopt;
}

QString simpleLineMessage(const QString& lineName, const TSimpleLineOverLimits& found)
{
    // All arguments go in with one call, which fills the markers in a single pass and so leaves a
    // percent sign inside one of the texts as it is.
    if (found.codeDoesNotFit != TCodeKind::None)
        return QStringLiteral("%1 does not fit in a %2 on %3%4")
            .arg(lineName, codeSentenceName(found.codeDoesNotFit),
                 !found.medium                ? tapeWidthText(found.tape) + QStringLiteral(" tape")
                 : found.medium->tube() ? report::mediumText(*found.medium)
                                        : report::mediumText(*found.medium) + QStringLiteral(" tape"),
                 found.codeReason);
    // A finding on tube sets over.lengthMm as well, so the tube's limit has to be tested before
    // the general sentence at the end is reached.
    if (found.longestOnTube > 0)
        return QStringLiteral("%1 would make a label %2 mm long, longer than the %3 mm a label on tube can be")
            .arg(lineName, mmText(found.over.lengthMm), mmText(found.longestOnTube));
    if (found.over.tooManyCharacters)
        return QStringLiteral("%1 holds more than %2 characters, more than a label can carry")
            .arg(lineName)
            .arg(report::limits::kMaxLabelTextLength);
    return LabelLimits::overLimitsMessage(lineName, found.over);
}

const report::Medium* simpleLabelsMedium(const TRec_SimpleLabels& rec)
{
    return choiceMedium(TMediaChoice::TapesAndTubes, rec.PrintEnds);
}

TCodeKind simpleLabelsCode(const TRec_SimpleLabels& rec)
{
    // The stored number is cast only when it lies between None and Code128; any other counts as no
    // code.
    return rec.Code >= int(TCodeKind::None) && rec.Code <= int(TCodeKind::Code128) ? TCodeKind(rec.Code) : TCodeKind::None;
}

std::optional<TRefusal<TSimpleLabelsField>> CheckSimpleLabels(const TRec_SimpleLabels& rec)
{
    using F = TSimpleLabelsField;
    using Refusal = TRefusal<F>;
    // The margin matters only when there is something to lay out.
    if (rec.Lines.isEmpty())
        return std::nullopt;
    if (!fieldWithinLimits(fieldSpec(F::Margin), rec.TextMargin))
        return Refusal{F::Margin, fieldLimitSentence(fieldSpec(F::Margin))};
    // What could not be saved and opened again is not made.
    const qsizetype count = rec.Lines.size();
    // The number of lines is tested before their contents, so a list that is too long is refused
    // without measuring a line.
    if (count > qsizetype(report::limits::kMaxRunPages))
        return Refusal{F::Lines, QStringLiteral("The list holds %1 lines, more than the %2 labels one run can make")
                                     .arg(count)
                                     .arg(report::limits::kMaxRunPages)};
    // A size none of the list makes no label (the dialog says so): its lines are judged on 9 mm tape.
    const report::Medium* medium = simpleLabelsMedium(rec);
    const report::Medium& judged = medium ? *medium : tapeMedium(TapeWidth::Tape9mm);
    if (const auto found = firstSimpleLineOverLimits(rec.Lines, judged, rec.TextMargin, simpleLabelsCode(rec)))
        return Refusal{F::Lines, simpleLineMessage(QStringLiteral("Line %1").arg(found->line + 1), *found), found->line};
    return std::nullopt;
}

void AddSimpleLabelsPages(report::Report& report, const TRec_SimpleLabels& rec)
{
    // Without a medium nothing is added, even when CheckSimpleLabels had no complaint, as it then
    // judged the lines on 9 mm tape.
    if (const report::Medium* medium = simpleLabelsMedium(rec))
        AddSimpleLabelPages(report, rec.Lines, *medium, rec.TextMargin, simpleLabelsCode(rec));
}

} // namespace LabelLayout
