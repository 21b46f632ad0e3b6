/*
 * Checks and lays out one tape strip whose blocks sit over a run of ports. The port texts come
 * from a numbered series or a typed list, and their count sets the strip's length. CheckPatchPanel
 * and AddPatchPanelPages share the same geometry and both rest on fitsBlock, one to test the
 * smallest size, the other, through patchPanelFontSize, to find the largest common one. The check
 * has to pass first, since the layout refuses nothing.
 */
#include "PatchPanelPages.h"

#include "LabelSeries.h"
#include "QuotedText.h"
#include "TapeTextFit.h"
#include "Units.h"

namespace {

using namespace LabelLayout;
using report::units::mm;

// The group a port falls in, both counted from 0: with Group 6, port 5 is in group 0 and port 6 in
// group 1. A Group of 0 means no grouping, and the test also prevents a division by zero.
int groupOf(const TRec_PatchPanel& rec, int port)
{
    return rec.Group > 0 ? port / rec.Group : 0;
}

// Whether a block's text fits it at `points`: across the pitch, within the tape's band.
bool fitsBlock(const TRec_PatchPanel& rec, const TapeBand& band, const QString& text, int points)
{
    const int lines = tabbedLineCount(text);
    return textWidthUnits(tabbedText(text), points, kPanelTextGapUnits) <= mm(rec.Pitch)
           && textStackUnits(lines, points, 2) <= mm(band.printableMm());
}

// Ports count from 0 inside and from 1 in messages, so index 2 is "Port 3"; a blank text adds
// nothing to the name.
QString portName(int port, const QString& text)
{
    const QString name = QStringLiteral("Port %1").arg(port + 1);
    return text.trimmed().isEmpty() ? name : namedWithText(name, text);
}

TRefusal<TPanelField> failure(TPanelField field, const QString& message, std::optional<qsizetype> port = {})
{
    return {field, message, port};
}

// A number out of its field's limits, in the field's own sentence.
std::optional<TRefusal<TPanelField>> outOfLimits(TPanelField field, double value)
{
    const TFieldSpec& spec = fieldSpec(field);
    if (fieldWithinLimits(spec, value))
        return std::nullopt;
    return failure(field, fieldLimitSentence(spec));
}

} // namespace

QStringList patchPanelPortTexts(const TRec_PatchPanel& rec)
{
    if (!rec.Numbered)
        return listLines(rec.PortTexts);
    return numberedSeries(rec.First, rec.Count, rec.Step).texts;
}

double patchPanelBlockCentreMm(const TRec_PatchPanel& rec, int port)
{
    return rec.Lead + (port + 0.5) * rec.Pitch + groupOf(rec, port) * rec.GroupGap;
}

double patchPanelLengthMm(const TRec_PatchPanel& rec, int ports)
{
    // The last port's group number is the number of gaps before it, so no gap follows the last
    // group: 12 ports in sixes have one gap, 6 ports have none.
    const int gaps = ports > 0 ? groupOf(rec, ports - 1) : 0;
    return rec.Lead + ports * rec.Pitch + gaps * rec.GroupGap + rec.Tail;
}

int patchPanelFontSize(const TRec_PatchPanel& rec, const QStringList& texts)
{
    const TapeBand band = tapeBand(choiceTape(rec.Tape, TMediaChoice::Tapes));
    // Sizes are tried downwards, so the first that suits every text is the largest; an empty list
    // gets the tape's own size.
    for (int points = band.fontSize; points >= kMinTapeFontSize; --points) {
        bool all = true;
        for (const QString& t : texts)
            if (!fitsBlock(rec, band, t, points)) {
                all = false;
                break;
            }
        if (all)
            return points;
    }
    return 0;
}

std::optional<TRefusal<TPanelField>> CheckPatchPanel(const TRec_PatchPanel& rec)
{
    using F = TPanelField;
    const int maxPorts = int(fieldSpec(F::Ports).max);
    QStringList texts;
    if (rec.Numbered) {
        if (auto count = outOfLimits(F::Count, rec.Count))
            return count;
        using Fault = LabelSeries::Fault;
        LabelSeries series = numberedSeries(rec.First, rec.Count, rec.Step);
        if (!series.ok())
            return failure(series.fault == Fault::Step    ? F::Step
                           : series.fault == Fault::Count ? F::Count
                                                          : F::First,
                           series.error);
        texts = std::move(series.texts);
    } else {
        texts = listLines(rec.PortTexts);
        if (texts.isEmpty())
            return failure(F::Ports, QStringLiteral("%1 needs at least one port").arg(fieldSpec(F::Ports).label()));
        if (texts.size() > maxPorts)
            return failure(F::Ports, QStringLiteral("The list holds %1 ports, more than the %2 a strip can carry")
                                         .arg(texts.size()).arg(maxPorts));
    }
    // These must be within their limits before the length is worked out from them. Group is cast
    // to double because the pairs of one braced list must share a type.
    for (const auto& [field, value] : {std::pair{F::Pitch, rec.Pitch}, std::pair{F::Group, double(rec.Group)},
                                       std::pair{F::GroupGap, rec.GroupGap}, std::pair{F::Lead, rec.Lead},
                                       std::pair{F::Tail, rec.Tail}})
        if (auto out = outOfLimits(field, value))
            return out;
    const double length = patchPanelLengthMm(rec, int(texts.size()));
    if (length > kMaxStripMm)
        return failure(rec.Numbered ? F::Count : F::Ports,
                       QStringLiteral("The strip would be %1 mm long, longer than the %2 m the tape printers take")
                           .arg(mmText(length)).arg(kMaxStripMm / 1000));
    const TapeBand band = tapeBand(choiceTape(rec.Tape, TMediaChoice::Tapes));
    // Past two lines (three on a wide band) a block has too many on any tape.
    const int mostLines = std::max(2, band.maxLines);
    const TPanelField textField = rec.Numbered ? F::First : F::Ports;
    for (int i = 0; i < int(texts.size()); ++i) {
        const QString& t = texts[i];
        const int lines = tabbedLineCount(t);
        if (lines > mostLines)
            return failure(textField, QStringLiteral("%1 has more than %2 lines").arg(portName(i, t), linesInWords(mostLines)), i);
        if (lines > band.maxLines)
            return failure(textField, QStringLiteral("%1 has %2 lines, which %3 does not take")
                                          .arg(portName(i, t), linesInWords(lines), mediumPhrase(*band.medium)), i);
        // patchPanelFontSize ends its search at this size too, so a text refused here has no size
        // left to try.
        if (!fitsBlock(rec, band, t, kMinTapeFontSize))
            return failure(textField, QStringLiteral("%1 is too wide for its %2 mm block even at %3 points")
                                          .arg(portName(i, t), mmText(rec.Pitch)).arg(kMinTapeFontSize), i);
    }
    return std::nullopt;
}

void AddPatchPanelPages(report::Report& report, const TRec_PatchPanel& rec)
{
    const QStringList texts = patchPanelPortTexts(rec);
    const int ports = int(texts.size());
    const TapeBand band = tapeBand(choiceTape(rec.Tape, TMediaChoice::Tapes));
    const int points = std::max(patchPanelFontSize(rec, texts), kMinTapeFontSize);

    report::ReportPage* page = report.AddPage();
    page->SetOrientation(report::poLandscape);
    page->PaperHeight = report::Mm(band.paperHeight);
    page->PaperWidth = report::Mm(patchPanelLengthMm(rec, ports));
    page->LeftMargin = report::Mm(0);
    page->RightMargin = report::Mm(0);
    page->TopMargin = report::Mm(band.topMargin);
    page->BottomMargin = report::Mm(band.bottomMargin);
    const double height = mm(band.printableMm());

    for (int i = 0; i < ports; ++i) {
        report::MemoView* box = page->AddMemo();
        box->SetBounds(mm(patchPanelBlockCentreMm(rec, i) - rec.Pitch / 2), 0, mm(rec.Pitch), height);
        box->Font.Size = points;
        box->HAlign = report::haCenter;
        box->VAlign = report::vaCenter;
        box->GapX = kPanelTextGapUnits;
        // fitsBlock counts only the lines that tabs make, so wrapping would add lines it has not
        // counted.
        box->WordWrap = false;
        box->Text = tabbedText(texts[i]);
    }
    // Marks after the texts, so that a reader of the page meets the ports first.
    for (int i = 0; i + 1 < ports; ++i) {
        // The loop stops before the last port, so the strip's end gets no mark. With 12 ports in
        // sixes only i = 5 is a group end.
        const bool groupEnd = rec.Group > 0 && (i + 1) % rec.Group == 0;
        const double blockEnd = patchPanelBlockCentreMm(rec, i) + rec.Pitch / 2;
        report::MemoView* mark = page->AddMemo();
        // A line's square ends reach half its width past them: it stays inside the band.
        const double width = groupEnd ? kPanelGroupMarkUnits : kPanelSeparatorUnits;
        // A group mark stands in the middle of its gap. At a width of 2.5 it starts 1.25 down and
        // ends 1.25 short of the band.
        mark->SetBounds(mm(groupEnd ? blockEnd + rec.GroupGap / 2 : blockEnd), width / 2, 0, height - width);
        mark->Frame.Typ = report::ftLeft;
        mark->Frame.Width = width;
    }
}
