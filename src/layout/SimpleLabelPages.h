#pragma once

#include "LabelCodes.h"
#include "LabelFields.h"
#include "Labels.Types.h"
#include "LabelLimits.h"
#include "OutputLimits.h"
#include "ReportModel.h"

#include <QStringList>

// Free-text tape labels: what the Simple Labels dialog and the command line both make.
namespace report { struct Medium; }

namespace LabelLayout {

enum class TapeWidth { Tape9mm, Tape12mm };

// The most blank tape, in mm, a user may ask for at each end beyond the text box.
inline constexpr int kMaxSimpleLabelMargin = kMaxTextMarginMm;
// The most labels one run from a list file lays out: far beyond a tape cassette, and small
// enough (about 40 MB) never to exhaust the memory.
inline constexpr int kMaxSimpleLabelsPerRun = int(report::limits::kMaxRunPages);

// The font size each tape's one-line labels are set in.
int simpleLabelFontSize(TapeWidth tape);
double tapeWidthMm(TapeWidth tape);
// "9 mm", "12 mm".
QString tapeWidthText(TapeWidth tape);

// The medium of the table a tape choice is.
const report::Medium& tapeMedium(TapeWidth tape);
// The font size of one-line labels on a medium: 9 and 12 mm tape's as above, on any other the
// largest whose line fits the printable band.
int simpleLabelFontSize(const report::Medium& medium);

// Appends one page per line, in order, each as long as its text plus the lead and
// `endMarginMm` at each end. Lines are used as they stand (not trimmed); an empty line makes
// an empty label. With a code, each label carries a code of its line before the text (an
// empty line gets none). Adds pages only: the caller clears the report first.
void AddSimpleLabelPages(report::Report& report, const QStringList& lines, TapeWidth tape, int endMarginMm,
                         TCodeKind code = TCodeKind::None);
void AddSimpleLabelPages(report::Report& report, const QStringList& lines, const report::Medium& medium, int endMarginMm,
                         TCodeKind code = TCodeKind::None);

// The first line that would make a label past the limits (more than kMaxLabelTextLength
// characters or longer than kMaxPaperMm; on tube longer than the tube's longest label), or
// whose text no code of the kind asked for carries on that tape, as AddSimpleLabelPages would
// lay it out.
struct TSimpleLineOverLimits {
    qsizetype line = 0;   // from 0
    LabelLimits::TPageOverLimits over;
    TCodeKind codeDoesNotFit = TCodeKind::None;   // the kind, when that is the fault
    TapeWidth tape = TapeWidth::Tape9mm;
    const report::Medium* medium = nullptr;   // the medium, when it was named as one
    QString codeReason;   // then why: ": it holds the first 14 of its 20 characters"
    double longestOnTube = 0;   // mm: the most a label on the tube can be, when that is the fault
};
std::optional<TSimpleLineOverLimits> firstSimpleLineOverLimits(const QStringList& lines, TapeWidth tape,
                                                               int endMarginMm, TCodeKind code = TCodeKind::None);
std::optional<TSimpleLineOverLimits> firstSimpleLineOverLimits(const QStringList& lines, const report::Medium& medium,
                                                               int endMarginMm, TCodeKind code = TCodeKind::None);
// Its sentence, naming the line as `lineName` ("Line 3"): "Line 3 would make a label 12.31 m
// long, longer than the 10 m a label can be", "Line 3 does not fit in a QR code on 9 mm tape: it
// holds the first 14 of its 20 characters", "Line 2 would make a label 612.4 mm long, longer than
// the 500 mm a label on tube can be".
QString simpleLineMessage(const QString& lineName, const TSimpleLineOverLimits& found);

// A Simple Labels run is the dialog's record: its medium, the Label Size choice's (none when
// the chosen size is none of the list), and its code as the layout names them.
const report::Medium* simpleLabelsMedium(const TRec_SimpleLabels& rec);
TCodeKind simpleLabelsCode(const TRec_SimpleLabels& rec);

// Why a run cannot be made, with where the user mends it (the item is the line at fault); a
// list without lines has nothing to check.
[[nodiscard]] std::optional<TRefusal<TSimpleLabelsField>> CheckSimpleLabels(const TRec_SimpleLabels& rec);

// The run's labels, as AddSimpleLabelPages; none without a medium.
void AddSimpleLabelsPages(report::Report& report, const TRec_SimpleLabels& rec);

} // namespace LabelLayout
