#pragma once

#include "PreparedReport.h"
#include "PtouchModels.h"

#include <QByteArray>
#include <QString>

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
    double marginMm = kMinMarginMm;   // blank tape the printer feeds at each end of a label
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
    double tapeMm = 0;                // tape the run takes, leader and margins included
};

// The job for pages in print order (copies repeated); empty pages with `error` set when a
// label cannot be printed on this model and tape.
Job encodeJob(const report::PreparedReport& report, const std::vector<int>& order, const Model& model,
              double tapeWidthMm, const JobOptions& options, QString* error);

// Shortest label the printers print (31 dots at 180 dpi).
inline constexpr double kMinLabelMm = 4.4;
// Longest label drawn in one piece.
inline constexpr double kMaxLabelMm = 1000.0;

} // namespace printing::ptouch
