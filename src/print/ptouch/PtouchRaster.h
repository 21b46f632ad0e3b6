#pragma once

#include "PreparedReport.h"
#include "PtouchModels.h"
#include "Units.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

// The raster job a P-touch printer prints from: every label drawn by the engine's paint
// routine into one-bit lines at the head's resolution, on the pins of its tape, exactly as
// long as the label, PackBits-packed, with the control codes of each page.
namespace printing::ptouch {

enum class Cut { EveryLabel, EveryN, AtEnd };

struct JobOptions {
    Cut cut = Cut::EveryLabel;
    int cutEvery = 1;           // Cut::EveryN: a full cut after every this many labels (and the last)
    bool halfCut = false;       // between labels, where no full cut is made
    bool chain = false;         // no feed and cut after the last label
    report::Mm margin{kMinMarginMm};  // blank tape the printer feeds at each end of a label
    int mediaType = 0;          // the loaded tape's type when the printer told it, else 0
    bool otherTapeConfirmed = false;   // labels laid out for another tape go on this one's pins
};

// A label as raster lines: `lines` rows of the head's full width, pin 0 first.
struct Bitmap {
    int lines = 0;
    int bytesPerLine = 0;
    QByteArray dots;   // lines * bytesPerLine, most significant bit first
    bool blankLine(int line) const;
};

// The label drawn on the printable pins of `band`: the first line is the label's right end,
// pin 0 its bottom edge. An empty bitmap when the page is no label or too long to draw.
Bitmap labelBitmap(const report::PreparedPage& page, const Model& model, const TapeBand& band);

// TIFF PackBits as the printers take it: a line that would grow is sent as literals.
QByteArray packBits(const char* data, int size);

// Bytes that end whatever the printer was doing and start a job, and the status request.
QByteArray jobStart();
QByteArray statusRequest();

struct PageRole {
    int index = 0;
    int count = 1;
    bool cutAfter = true;
};

// One page: its control codes, its lines, then FF (or Control-Z after the last).
QByteArray encodePage(const Bitmap& label, const Model& model, const TapeBand& band,
                      const JobOptions& options, const PageRole& role);

// Whether a full cut follows the label at `index` of `count`.
bool cutAfter(const JobOptions& options, int index, int count);

struct Job {
    QByteArray start;                 // jobStart()
    std::vector<QByteArray> pages;    // in print order, copies included
    std::vector<int> lengths;         // raster lines of each page
    report::Mm tape;                  // tape the run takes, leader and margins included
};

// A job made one page at a time, so that a run of any length holds one label: every label
// is checked before the first is drawn (a label that cannot print stops the run before any
// tape moves), then each page is drawn and encoded when asked for. `first` starts the job
// at that position of `order` (a run resumed): the pages before it are not sent, but cuts
// fall where they fell in the whole run.
class JobEncoder {
public:
    // Nullopt with `error` set when a label cannot be printed on this model and tape.
    static std::optional<JobEncoder> make(const report::PreparedReport& report, const std::vector<int>& order,
                                          const Model& model, report::Mm tapeWidth, const JobOptions& options,
                                          QString* error, int first = 0);
    int first() const { return FFirst; }
    int count() const { return int(FOrder.size()); }   // positions of the whole run
    const Model& model() const { return *FModel; }
    // Raster lines of the label at `position` of the order, and the tape it takes with its margins.
    int lines(int position) const;
    report::Mm labelTape(int position) const;
    // Tape from `first` to the end, leader and margins included.
    report::Mm tape() const { return FTape; }
    // The page at `position` (first() .. count()-1), encoded as part of this job; empty with
    // `error` set when it could not be drawn.
    QByteArray page(int position, QString* error);

private:
    JobEncoder() = default;
    const report::PreparedReport* FReport = nullptr;
    std::vector<int> FOrder;
    const Model* FModel = nullptr;
    TapeBand FBand;
    JobOptions FOptions;
    int FFirst = 0;
    std::vector<int> FLines;   // raster lines of each page of the report
    report::Mm FTape;
    // The label drawn last and its middle-page encoding: copies one after another cost one drawing.
    int FDrawnPage = -1;
    Bitmap FDrawn;
    int FMiddleKey = -1;
    QByteArray FMiddle;
};

// The whole job for pages in print order (copies repeated), every page in memory; empty
// pages with `error` set when a label cannot be printed on this model and tape.
Job encodeJob(const report::PreparedReport& report, const std::vector<int>& order, const Model& model,
              report::Mm tapeWidth, const JobOptions& options, QString* error);

// The shortest and longest label the printers print on the medium of a page this wide (the
// table of media's lengths; a width it does not hold: a tape's).
report::Mm shortestLabel(report::Mm tapeWidth);
report::Mm longestLabel(report::Mm tapeWidth);

} // namespace printing::ptouch
