/*
 * Turns the pages of a prepared report into the byte stream a P-touch printer takes.
 * JobEncoder::make checks every label of the run before any is drawn; page then draws a label with
 * cairo into a one-bit Bitmap, and encodePage wraps that in the page's commands and packed raster
 * lines. The encoder keeps pointers to the report and the model, so both must outlive it. It also
 * keeps the last drawn label, so copies that follow one another are drawn once. encodeJob runs all
 * of this at once and adds the job's opening bytes.
 */
#include "PtouchRaster.h"

#include "Media.h"
#include "Renderer.h"
#include "RunPolicy.h"
#include "TapeMedia.h"
#include "Units.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace printing::ptouch {
namespace {


// Keeps the low byte of each value, so callers can pass `count >> 8` as it is. 300 lines given as
// count, count >> 8, count >> 16 and count >> 24 come out as 2C 01 00 00.
void append(QByteArray& out, std::initializer_list<int> bytes)
{
    for (int b : bytes)
        out.append(char(b & 0xFF));
}

// Rounds to the nearest dot: 2 mm is 14.17 dots at 180 dpi and becomes 14; at 360 dpi it becomes
// 28.
int dotsFor(double mm, int dpi)
{
    return int(std::lround(report::Mm(mm).toDots(dpi)));
}

} // namespace

// `line` is not checked and must lie in 0 to lines - 1.
bool Bitmap::blankLine(int line) const
{
    const char* p = dots.constData() + qsizetype(line) * bytesPerLine;
    return std::all_of(p, p + bytesPerLine, [](char c) { return c == 0; });
}

// A width that no medium has is treated as 12 mm tape. That entry is used without a null test, so
// the table of media has to keep it.
report::Mm shortestLabel(report::Mm tapeWidth)
{
    const report::Medium* m = report::mediumOfPaper(tapeWidth);
    return report::minLabelLength(m ? *m : *report::tapeOfWidth(report::Mm(12)));
}

report::Mm longestLabel(report::Mm tapeWidth)
{
    const report::Medium* m = report::mediumOfPaper(tapeWidth);
    return report::maxLabelLength(m ? *m : *report::tapeOfWidth(report::Mm(12)));
}

// A bitmap with no lines means failure, whether the page is no tape label, its length is out of
// range, the band is empty or cairo failed. JobEncoder::page tests for exactly that.
Bitmap labelBitmap(const report::PreparedPage& page, const Model& model, const TapeBand& band)
{
    Bitmap out;
    const auto label = tapeLabelOf(page);
    if (!label || label->length.value() <= 0 || label->length > longestLabel(label->width) || band.pins <= 0)
        return out;
    const double d = report::Mm(1).toDots(model.dpi);   // dots per mm
    // One pixel row is one raster line and one pixel column is one pin. 50 mm at 180 dpi is 354.33
    // dots, hence 354 lines.
    const int lines = std::max(1, dotsFor(label->length.value(), model.dpi));
    const int pins = band.pins;
    // Drawn at full grey depth on the band only, then thresholded: the paint routine
    // anti-aliases, and half-covered dots should ink as the driver's rasteriser inks them.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, pins, lines);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        // cairo hands back an error surface rather than null, and that is destroyed like any
        // other.
        cairo_surface_destroy(surface);
        return out;
    }
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    const double L = label->length.value(), W = label->width.value();
    // Spreads the rounding over both ends. For 50 mm at 180 dpi this is (354 + 354.33) / 2 =
    // 354.17, so the label runs from -0.17 to 354.17 on 354 lines. Across the tape, the offsets
    // below put the page's middle at pins / 2.
    const double along0 = (lines + d * L) / 2;   // label centred on its lines
    cairo_matrix_t m;
    if (label->alongX) {
        // Page x runs along the tape, its right end first; page y across, its bottom on pin 0.
        cairo_matrix_init(&m, 0, -d, -d, 0, d * W / 2 + pins / 2.0, along0);
    } else {
        // An upright page: its top is the label's right end, its right side the bottom edge.
        cairo_matrix_init(&m, -d, 0, 0, d, d * W / 2 + pins / 2.0, along0 - d * L);
    }
    cairo_set_matrix(cr, &m);
    report::PaintOptions options;
    options.paperBackground = false;
    report::paintPage(cr, page, 1.0 / report::units::kUnitsPerMm, options);
    // A cairo context keeps its first error, so this one test covers all the drawing above. It has
    // to be read before the context is destroyed.
    const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    // Needed before the pixels are read directly; cairo may still have drawing pending.
    cairo_surface_flush(surface);
    if (drawn) {
        out.lines = lines;
        // The line spans the whole head, 16 bytes for 128 pins and 70 for 560, not just the band.
        // Pins outside the band keep the zeros set here.
        out.bytesPerLine = model.bytesPerLine();
        out.dots = QByteArray(qsizetype(lines) * out.bytesPerLine, '\0');
        const unsigned char* data = cairo_image_surface_get_data(surface);
        // Rows may be padded, so they are stepped by the stride and not by the pixel count.
        const int stride = cairo_image_surface_get_stride(surface);
        char* dots = out.dots.data();
        for (int row = 0; row < lines; ++row) {
            const auto* px = reinterpret_cast<const quint32*>(data + qsizetype(row) * stride);
            // Most lines of a label are blank: one pass without branches tells.
            quint32 ink = 0;
            // The top byte of an RGB24 pixel is undefined and is masked off. The result stays 0
            // only if every pixel in the row is pure white.
            for (int c = 0; c < pins; ++c)
                ink |= ~px[c] & 0xFFFFFF;
            if (!ink)
                continue;
            char* line = dots + qsizetype(row) * out.bytesPerLine;
            // Bits gathered a byte at a time in a register: no store to wait for between
            // neighbouring dots.
            unsigned byte = 0;
            // `c` counts pixels and `pin` counts places on the head, which differ by the band's
            // first pin. Pin 0 is the top bit of byte 0, so pin 9 is 0x40 in byte 1.
            for (int c = 0, pin = band.firstPin; c < pins; ++c, ++pin) {
                const quint32 v = px[c] & 0xFFFFFF;
                if (v != 0xFFFFFF) {
                    // Below 128 the dot inks. Grey 0x7F inks and 0x80 does not; pure red gives 255
                    // * 77 >> 8 = 76 and inks, while yellow gives 226 and stays blank.
                    const unsigned blue = v & 0xFF;
                    // A grey's luminance is its own level (the weights add up to 256).
                    const unsigned lum = v == blue * 0x010101u ? blue
                                                               : ((v >> 16) * 77 + ((v >> 8) & 0xFF) * 150 + blue * 29) >> 8;
                    byte |= unsigned(lum < 128) << (7 - (pin & 7));
                }
                // A byte is stored when its last pin is done, or at the band's end, which may fall
                // in the middle of a byte.
                if ((pin & 7) == 7 || c + 1 == pins) {
                    line[pin >> 3] = char(line[pin >> 3] | byte);
                    byte = 0;
                }
            }
        }
    }
    cairo_surface_destroy(surface);
    return out;
}

namespace {

// Appends `data` PackBits-packed to `out`; a line that would grow is sent as literals.
void appendPacked(QByteArray& out, const char* data, int size)
{
    const qsizetype begin = out.size();
    int i = 0;
    while (i < size) {
        // Runs and literals both stop at 128 bytes, the most one PackBits count byte can express.
        int run = 1;
        while (i + run < size && run < 128 && data[i + run] == data[i])
            ++run;
        if (run >= 2) {
            // The count of a run is negative: 16 equal bytes FF become F1 FF, since 1 - 16 = -15.
            out.append(char(1 - run));
            out.append(data[i]);
            i += run;
            continue;
        }
        // Literals up to the next run of three (a run of two costs as much as two literals).
        int n = 1;
        while (i + n < size && n < 128) {
            // The first test keeps the look ahead inside the line. A B B C has no run of three and
            // goes out as 03 A B B C.
            if (i + n + 2 < size && data[i + n] == data[i + n + 1] && data[i + n] == data[i + n + 2])
                break;
            ++n;
        }
        out.append(char(n - 1));
        out.append(data + i, n);
        i += n;
    }
    // The limit is the size of plain literals, one count byte for each 128 or part of it: 17 for a
    // 16-byte line, 71 for 70 bytes. encodePage's reserve counts on this bound.
    if (out.size() - begin > size + (size + 127) / 128) {
        out.truncate(begin);
        for (int at = 0; at < size; at += 128) {
            const int n = std::min(128, size - at);
            out.append(char(n - 1));
            out.append(data + at, n);
        }
    }
}

} // namespace

QByteArray packBits(const char* data, int size)
{
    QByteArray out;
    appendPacked(out, data, size);
    return out;
}

// The zeros come first so that a command left half sent by an earlier job is filled up, and ESC @
// is then read as a command of its own.
QByteArray jobStart()
{
    QByteArray out(200, '\0');
    append(out, {0x1B, 0x40});
    return out;
}

QByteArray statusRequest()
{
    return QByteArray("\x1B\x69\x53", 3);
}

// `index` counts from 0, and the last label is cut whatever the option says. With a cut every 2 of
// 5 labels, the cuts follow indexes 1, 3 and 4.
bool cutAfter(const JobOptions& options, int index, int count)
{
    if (index + 1 >= count)
        return true;
    switch (options.cut) {
    case Cut::EveryLabel: return true;
    // A cutEvery of 0 would divide by zero; it means no cut before the last label.
    case Cut::EveryN: return options.cutEvery > 0 && (index + 1) % options.cutEvery == 0;
    case Cut::AtEnd: return false;
    }
    return true;
}

QByteArray encodePage(const Bitmap& label, const Model& model, const TapeBand& band,
                      const JobOptions& options, const PageRole& role)
{
    QByteArray out;
    // The commands take at most 41 bytes. A line needs at most its own size plus 4: three for its
    // header and one for the PackBits count.
    out.reserve(64 + qsizetype(label.lines) * (label.bytesPerLine + 4));
    append(out, {0x1B, 0x69, 0x61, 0x01});   // raster mode
    if (model.statusNotification)
        append(out, {0x1B, 0x69, 0x21, 0x00});   // tell each page's end
    // Print information: the tape width is checked against the loaded one; recovery on.
    const int flags = 0x04 | 0x80 | (options.mediaType ? 0x02 : 0);
    const int count = label.lines;
    // 0 is the first page, 1 a middle one and 2 the last. The first test wins, so the only page of
    // a job counts as first.
    const int kind = role.index == 0 ? 0 : role.index + 1 >= role.count ? 2 : 1;
    append(out, {0x1B, 0x69, 0x7A, flags, options.mediaType, band.widthMm, 0,
                 count, count >> 8, count >> 16, count >> 24, kind, 0});
    append(out, {0x1B, 0x69, 0x4D, role.cutAfter ? 0x40 : 0x00});   // various mode
    append(out, {0x1B, 0x69, 0x41, 0x01});                           // cut every label that asks for it
    int advanced = 0;
    if (options.halfCut && model.halfCut)
        advanced |= 0x04;
    // The bit means the opposite of the option: set, the printer does not chain and feeds the last
    // label out.
    if (!options.chain)
        advanced |= 0x08;
    append(out, {0x1B, 0x69, 0x4B, advanced});
    // Kept between 14 and 900 dots at 180 dpi, so a margin of 0 becomes the minimum. The low byte
    // is sent first: 900 goes out as 84 03.
    const int margin = std::clamp(dotsFor(options.margin.value(), model.dpi), dotsFor(kMinMarginMm, model.dpi),
                                  dotsFor(kMaxMarginMm, model.dpi));
    append(out, {0x1B, 0x69, 0x64, margin, margin >> 8});
    append(out, {0x4D, 0x02});   // packed lines; ESC @ does not reliably reset this
    for (int row = 0; row < label.lines; ++row) {
        // A blank line is the single byte Z but still counts as one of the `count` lines announced
        // above.
        if (label.blankLine(row)) {
            out.append('Z');
            continue;
        }
        // The line's length goes before it once it is packed.
        const qsizetype at = out.size();
        append(out, {0x47, 0, 0});
        appendPacked(out, label.dots.constData() + qsizetype(row) * label.bytesPerLine, label.bytesPerLine);
        // The three header bytes are not part of the length. Sixteen bytes of FF pack to F1 FF,
        // and the line is sent as 47 02 00 F1 FF.
        const qsizetype n = out.size() - at - 3;
        out[at + 1] = char(n & 0xFF);
        out[at + 2] = char((n >> 8) & 0xFF);
    }
    // 1A ends the job and feeds the last label; 0C ends a page with more to follow. `role` must
    // therefore count within the bytes of this job, not the whole run.
    out.append(role.index + 1 >= role.count ? '\x1A' : '\x0C');
    return out;
}

// `first` starts the job partway through `order`; labels before it are neither checked nor counted
// as tape. `error` may be null here.
std::optional<JobEncoder> JobEncoder::make(const report::PreparedReport& report, const std::vector<int>& order,
                                           const Model& model, report::Mm tapeWidth, const JobOptions& options,
                                           QString* error, int first)
{
    auto refuse = [&](const QString& why) -> std::optional<JobEncoder> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    const auto band = tapeBand(model, tapeWidth);
    if (!band)
        return refuse(QStringLiteral("The %1 cannot print on %2 tape.")
                          .arg(QString::fromLatin1(model.name), printing::tapeText(tapeWidth)));
    if (const QString why = checkHalfCut(model, options.halfCut); !why.isEmpty())
        return refuse(why);
    if (order.empty() || first < 0 || first >= int(order.size()))
        return refuse(QStringLiteral("There is nothing to print."));
    JobEncoder e;
    e.FReport = &report;
    e.FOrder = order;
    e.FModel = &model;
    e.FBand = *band;
    e.FOptions = options;
    e.FFirst = first;
    // Indexed by page, not by position. 0 means not checked yet, so a page that is printed many
    // times is checked once.
    e.FLines.assign(report.pages.size(), 0);
    // Chain printing leaves out the 24.5 mm leader.
    e.FTape = report::Mm(options.chain ? 0 : kLeaderMm);
    // Every label checked once, before anything is drawn or sent.
    for (int i = first; i < int(order.size()); ++i) {
        const int p = order[std::size_t(i)];
        if (p < 0 || p >= int(report.pages.size()))
            return refuse(QStringLiteral("There is no page %1 to print.").arg(p + 1));
        int& lines = e.FLines[std::size_t(p)];
        if (lines == 0) {
            const auto label = tapeLabelOf(report.pages[std::size_t(p)]);
            if (!label)
                return refuse(QStringLiteral("Page %1 is a sheet, not a tape label.").arg(p + 1));
            // A confirmed other tape lifts only this test; the length is still held against the
            // loaded tape's limits.
            if (!options.otherTapeConfirmed && abs(label->width - tapeWidth) > report::Mm(0.3))
                return refuse(QStringLiteral("Label %1 is for %2 tape, not %3.")
                                  .arg(p + 1).arg(printing::tapeText(label->width), printing::tapeText(tapeWidth)));
            if (label->length.value() + 1e-6 < shortestLabel(tapeWidth).value())
                return refuse(QStringLiteral("Label %1 is %2 long, shorter than the %3 the %4 prints.")
                                  .arg(p + 1).arg(mmText(label->length), mmText(shortestLabel(tapeWidth)),
                                                  QString::fromLatin1(model.name)));
            // The printers take no longer print data a label: past it they stop with an error,
            // the label cut short.
            if (label->length.value() > longestLabel(tapeWidth).value() + 1e-6)
                return refuse(QStringLiteral("Label %1 is %2 long, longer than the %3 the %4 prints on %5.")
                                  .arg(p + 1).arg(mmText(label->length), mmText(longestLabel(tapeWidth)),
                                                  QString::fromLatin1(model.name), mediumTextFor(tapeWidth)));
            // At least 1, so a checked page cannot be mistaken for an unchecked one.
            lines = std::max(1, dotsFor(label->length.value(), model.dpi));
        }
        // Comes after the check because labelTape reads the line count just stored. Repeated
        // labels add their tape each time.
        e.FTape += e.labelTape(i);
    }
    return e;
}

// Valid for positions from `first` on; a page that occurs only before it still has 0 lines.
int JobEncoder::lines(int position) const
{
    return FLines[std::size_t(FOrder[std::size_t(position)])];
}

// Uses the rounded line count and a margin at both ends: 354 lines at 180 dpi are 49.95 mm, plus 2
// * 2 mm makes 53.95 mm.
report::Mm JobEncoder::labelTape(int position) const
{
    return report::Mm::fromDots(lines(position), FModel->dpi) + 2 * std::max(FOptions.margin, report::Mm(kMinMarginMm));
}

// Returns the bytes of one label, or an empty array on failure, as an encoded page is never empty.
// Only the last label is kept, so an order that groups copies together draws least.
QByteArray JobEncoder::page(int position, QString* error)
{
    const int p = FOrder[std::size_t(position)];
    if (p != FDrawnPage) {
        FDrawn = labelBitmap(FReport->pages[std::size_t(p)], *FModel, FBand);
        // A failed drawing is not remembered, so the next call tries again. The encoded middle
        // page belongs to the previous label and is dropped with it.
        FDrawnPage = FDrawn.lines ? p : -1;
        FMiddleKey = -1;
        FMiddle.clear();
        if (FDrawn.lines == 0) {
            if (error)
                *error = QStringLiteral("Label %1 could not be drawn for the printer.").arg(p + 1);
            return {};
        }
    }
    // Positions count within this job; cuts within the whole run.
    const PageRole role{position - FFirst, count() - FFirst, cutAfter(FOptions, position, count())};
    // Middle pages with the same label and cut are the same bytes.
    if (role.index > 0 && role.index + 1 < role.count) {
        // One encoding is kept, for pages with or without a cut. When the two alternate, the page
        // is encoded again each time, but not drawn again. First and last pages carry their own
        // page kind or ending and skip this store.
        const int key = role.cutAfter ? 1 : 0;
        if (FMiddleKey != key) {
            FMiddle = encodePage(FDrawn, *FModel, FBand, FOptions, role);
            FMiddleKey = key;
        }
        return FMiddle;
    }
    return encodePage(FDrawn, *FModel, FBand, FOptions, role);
}

// Holds the whole job in memory. If any label fails, the result is an empty Job and not the pages
// done so far, so a run cannot start with labels missing.
Job encodeJob(const report::PreparedReport& report, const std::vector<int>& order, const Model& model,
              report::Mm tapeWidth, const JobOptions& options, QString* error)
{
    Job job;
    auto encoder = JobEncoder::make(report, order, model, tapeWidth, options, error);
    if (!encoder)
        return job;
    for (int i = 0; i < encoder->count(); ++i) {
        QByteArray page = encoder->page(i, error);
        if (page.isEmpty())
            return Job{};
        job.pages.push_back(std::move(page));
        job.lengths.push_back(encoder->lines(i));
    }
    job.start = jobStart();
    job.tape = encoder->tape();
    return job;
}

} // namespace printing::ptouch
