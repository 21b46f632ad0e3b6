/*
 * Draws prepared pages through cairo, either into a PDF held in memory or into a bitmap. tapePdf
 * and sheetPdf both drop invalid page numbers and hand a drawing callback to writePdf, which owns
 * the surface and returns an empty array on failure. The tape PDF and the tape image share
 * drawTapePage, so turn, centring and clipping are the same in both. That function expects a
 * context whose unit is the point, which the image path sets up by scaling first.
 */
#include "PrintPdf.h"

#include "Renderer.h"
#include "TapeMedia.h"
#include "Units.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace printing {
namespace {

// Kept clear inside the band's edges: a rasteriser inks a dot its edge only touches, and
// the driver places the page to half a dot.
constexpr report::Mm kBandSafety{0.15};

// Cairo calls this with each piece of the document; the closure is the byte array that writePdf
// returns.
cairo_status_t appendTo(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<QByteArray*>(closure)->append(reinterpret_cast<const char*>(data), qsizetype(length));
    return CAIRO_STATUS_SUCCESS;
}

// Runs `draw(surface, cr)` on a PDF surface writing into a byte array.
template <typename Draw>
QByteArray writePdf(QSizeF firstPage, Draw draw)
{
    QByteArray out;
    // The array is written to until the surface is finished, so it has to outlive it. Sides below
    // one point are raised to one.
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(
        appendTo, &out, std::max(1.0, firstPage.width()), std::max(1.0, firstPage.height()));
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "Tagwright");
    cairo_t* cr = cairo_create(surface);
    draw(surface, cr);
    // Read before the context is destroyed, as a drawing error is recorded there.
    const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    // Finishing writes the rest of the document into the array, so the surface's status counts
    // only after it.
    cairo_surface_finish(surface);
    const bool finished = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    // A document that failed part way is dropped whole, not returned cut short.
    if (!ok || !finished)
        return {};
    return out;
}

// Draws a label on a portrait tape page of `pt` points; the context's user space is points.
void drawTapePage(cairo_t* cr, const report::PreparedPage& page, QSizeF pt, report::Mm tapeWidth,
                  report::Mm printable, Turn turn)
{
    const auto label = tapeLabelOf(page);
    const bool portraitPage = label && !label->alongX;
    // Length runs along the tape and width across it, whichever way the page was laid out.
    const report::Mm length = portraitPage ? page.paperHeight : page.paperWidth;
    const report::Mm width = portraitPage ? page.paperWidth : page.paperHeight;
    const double lengthMm = length.value();
    const double widthMm = width.value();
    cairo_save(cr);
    // Centre the label on the page (the same size but for the smallest page).
    cairo_translate(cr, (pt.width() - width.toPoints().value()) / 2,
                    (pt.height() - length.toPoints().value()) / 2);
    cairo_scale(cr, report::units::kPointsPerMm, report::units::kPointsPerMm);
    if (!portraitPage) {
        // The shift brings the turned label back onto the page. For a 50 x 12 mm label, Plus90
        // maps (x, y) to (y, 50 - x), which puts the left end at the bottom; Minus90 maps it to
        // (12 - y, x), with the left end at the top.
        if (turn == Turn::Plus90) {
            cairo_translate(cr, 0, lengthMm);
            cairo_rotate(cr, -std::numbers::pi / 2);
        } else {
            cairo_translate(cr, widthMm, 0);
            cairo_rotate(cr, std::numbers::pi / 2);
        }
    }
    // A page laid out upright already runs along the tape and is drawn as it is.
    // Now in the label's own millimetres. Clip to the band the head may ink.
    const double band = std::max(report::Mm(0), std::min(printable, tapeWidth) - kBandSafety).value();
    if (portraitPage)
        cairo_rectangle(cr, (widthMm - band) / 2, 0, band, lengthMm);
    else
        cairo_rectangle(cr, 0, (widthMm - band) / 2, lengthMm, band);
    cairo_clip(cr);
    report::PaintOptions options;
    options.paperBackground = false;
    report::paintPage(cr, page, 1.0 / report::units::kUnitsPerMm, options);
    // Drops the clip and the turn, so the next page starts from plain points again.
    cairo_restore(cr);
}

bool validIndex(const report::PreparedReport& report, int i)
{
    return i >= 0 && i < int(report.pages.size());
}

} // namespace

QSizeF tapePageSizePt(report::Mm tapeWidth, report::Mm length)
{
    // Fractions are kept, so 12 mm gives about 34.016 pt; only sizes under one point are raised.
    return {std::max(1.0, tapeWidth.toPoints().value()), std::max(1.0, length.toPoints().value())};
}

QByteArray tapePdf(const report::PreparedReport& report, const std::vector<int>& order,
                   report::Mm tapeWidth, report::Mm printable, Turn turn)
{
    std::vector<int> pages;
    // Order and repeats are kept, so a page listed twice is printed twice.
    std::copy_if(order.begin(), order.end(), std::back_inserter(pages),
                 [&](int i) { return validIndex(report, i); });
    if (pages.empty())
        return {};
    auto sizeOf = [&](int i) {
        const auto label = tapeLabelOf(report.pages[std::size_t(i)]);
        // A page that is no tape label gets a nominal length of 1 mm.
        return tapePageSizePt(tapeWidth, label ? label->length : report::Mm(1));
    };
    return writePdf(sizeOf(pages.front()), [&](cairo_surface_t* surface, cairo_t* cr) {
        for (int i : pages) {
            const QSizeF pt = sizeOf(i);
            // Cairo takes a new page size only before anything is drawn on that page, so this
            // precedes the drawing.
            cairo_pdf_surface_set_size(surface, pt.width(), pt.height());
            drawTapePage(cr, report.pages[std::size_t(i)], pt, tapeWidth, printable, turn);
            cairo_show_page(cr);
        }
    });
}

QImage tapePageImage(const report::PreparedPage& page, report::Mm tapeWidth, report::Mm printable,
                     Turn turn, double dpi)
{
    const auto label = tapeLabelOf(page);
    const QSizeF pt = tapePageSizePt(tapeWidth, label ? label->length : report::Mm(1));
    const double scale = dpi / report::units::kPointsPerInch;
    // Whole pixels, at least one: 12 mm at 180 dpi is 85.04 and becomes 85.
    const int w = std::max(1, int(std::lround(pt.width() * scale)));
    const int h = std::max(1, int(std::lround(pt.height() * scale)));
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    // Cairo draws straight into the image's own memory, which works because both sides use
    // premultiplied 32-bit ARGB. The image must outlive the surface.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(image.bits(), CAIRO_FORMAT_ARGB32, w, h,
                                                                   int(image.bytesPerLine()));
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    drawTapePage(cr, page, pt, tapeWidth, printable, turn);
    cairo_destroy(cr);
    // Makes sure pending drawing has reached the image's memory before it is used.
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    // Records the resolution in the image, so that its physical size can be worked out from its
    // pixels.
    image.setDotsPerMeterX(int(std::lround(report::units::dotsPerMetre(dpi))));
    image.setDotsPerMeterY(int(std::lround(report::units::dotsPerMetre(dpi))));
    return image;
}

// Sheets are neither turned nor clipped, and each PDF page takes the size of its own report page.
QByteArray sheetPdf(const report::PreparedReport& report, const std::vector<int>& order)
{
    std::vector<int> pages;
    std::copy_if(order.begin(), order.end(), std::back_inserter(pages),
                 [&](int i) { return validIndex(report, i); });
    if (pages.empty())
        return {};
    auto sizeOf = [&](int i) {
        const report::PreparedPage p = report.pages[std::size_t(i)];
        return QSizeF(p.paperWidth.toPoints().value(), p.paperHeight.toPoints().value());
    };
    return writePdf(sizeOf(pages.front()), [&](cairo_surface_t* surface, cairo_t* cr) {
        for (int i : pages) {
            const QSizeF pt = sizeOf(i);
            cairo_pdf_surface_set_size(surface, pt.width(), pt.height());
            report::PaintOptions options;
            options.paperBackground = false;
            // Scales report units directly to points, the unit of the PDF surface.
            report::paintPage(cr, report.pages[std::size_t(i)], report::units::kPdfPointsPerUnit, options);
            cairo_show_page(cr);
        }
    });
}

} // namespace printing
