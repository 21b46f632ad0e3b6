#pragma once

#include "LabelLimits.h"
#include "OutputLimits.h"
#include "ReportModel.h"

#include <QStringList>

// Free-text tape labels: what the Simple Labels dialog and the command line both make.
namespace LabelLayout {

enum class TapeWidth { Tape9mm, Tape12mm };

// The most blank tape, in mm, a user may ask for at each end beyond the text box.
inline constexpr int kMaxSimpleLabelMargin = 50;
// The most labels one run from a list file lays out: far beyond a tape cassette, and small
// enough (about 40 MB) never to exhaust the memory.
inline constexpr int kMaxSimpleLabelsPerRun = int(report::limits::kMaxRunPages);

// The font size each tape's one-line labels are set in.
int simpleLabelFontSize(TapeWidth tape);

// Appends one page per line, in order, each as long as its text plus the lead and
// `endMarginMm` at each end. Lines are used as they stand (not trimmed); an empty line makes
// an empty label. Adds pages only: the caller clears the report first.
void AddSimpleLabelPages(report::Report& report, const QStringList& lines, TapeWidth tape, int endMarginMm);

// The first line that would make a label past the limits (more than kMaxLabelTextLength
// characters or longer than kMaxPaperMm), as AddSimpleLabelPages would lay it out.
struct TSimpleLineOverLimits {
    qsizetype line = 0;   // from 0
    LabelLimits::TPageOverLimits over;
};
std::optional<TSimpleLineOverLimits> firstSimpleLineOverLimits(const QStringList& lines, TapeWidth tape,
                                                               int endMarginMm);
// Its sentence, naming the line as `lineName` ("Line 3"): "Line 3 would make a label 12.31 m
// long, longer than the 10 m a label can be".
QString simpleLineMessage(const QString& lineName, const TSimpleLineOverLimits& found);

// One Simple Labels run: its lines, the tape (none when the chosen size is unknown) and the
// blank tape at each end.
struct TRec_SimpleLabels {
    QStringList Lines;
    std::optional<TapeWidth> Tape = TapeWidth::Tape9mm;
    int EndMarginMm = 1;
};

// Why a run cannot be made, with where the user mends it; a list without lines has nothing
// to check.
struct TSimpleLabelsFault {
    enum class Field { Margin, Lines };
    Field field = Field::Lines;
    std::optional<qsizetype> line;   // the line at fault, from 0
    QString message;
};
std::optional<TSimpleLabelsFault> CheckSimpleLabels(const TRec_SimpleLabels& rec);

// The run's labels, as AddSimpleLabelPages; none without a tape.
void AddSimpleLabelsPages(report::Report& report, const TRec_SimpleLabels& rec);

} // namespace LabelLayout
