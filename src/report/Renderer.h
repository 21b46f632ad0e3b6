#pragma once

#include "PreparedReport.h"

#include <QImage>
#include <QRectF>

#include <memory>

typedef struct _cairo cairo_t;

namespace report {

struct PaintOptions {
    bool paperBackground = true;   // fill the page white first (not for PDF)
};

// The one paint routine: draws a prepared page on any cairo device. The context's user
// space is device units; `scale` is device units per report unit. Origin at the page's
// top-left corner.
void paintPage(cairo_t* cr, const PreparedPage& page, double scale, const PaintOptions& options = {});

// The same for many pages on one context, one after another (a PDF between show_page
// calls): what the pages share is made once and kept from page to page, the scaled fonts
// (for the context's matrix, made afresh should it change) and the buffers of glyphs, lines
// and boxes. Each page draws exactly what paintPage draws.
class PagePainter {
public:
    PagePainter(cairo_t* cr, double scale, const PaintOptions& options = {});
    ~PagePainter();
    PagePainter(const PagePainter&) = delete;
    PagePainter& operator=(const PagePainter&) = delete;

    void paint(const PreparedPage& page);

private:
    struct State;
    std::unique_ptr<State> FState;
};

// Largest image the renderer makes (pixels); a page larger than that at the asked
// resolution gives a null image rather than exhausting memory.
inline constexpr double kMaxRenderPixels = 256.0 * 1024 * 1024;

// Renders a page into an image at a resolution (pixels per inch); a white page.
QImage renderPage(const PreparedPage& page, double dpi);
// Renders only the part `region` (pixels of the whole page image at that resolution), for
// pages too large to draw whole.
QImage renderPageRegion(const PreparedPage& page, double dpi, const QRect& region);

// Rectangle of a box in page units (margins included).
QRectF boxRectOnPage(const PreparedPage& page, const PreparedBox& box);
QRectF boxRectOnPage(const PreparedPage& page, const BoxRef& box);

} // namespace report
