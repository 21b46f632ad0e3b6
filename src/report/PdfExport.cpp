#include "PdfExport.h"

#include "Renderer.h"
#include "SafeFile.h"
#include "Units.h"

#include <QIODevice>

#include <cairo-pdf.h>
#include <cairo.h>

namespace report {
namespace {

struct Sink {
    QIODevice* out = nullptr;
    bool failed = false;
};

cairo_status_t writeChunk(void* closure, const unsigned char* data, unsigned int length)
{
    auto* sink = static_cast<Sink*>(closure);
    if (sink->failed)
        return CAIRO_STATUS_WRITE_ERROR;
    qint64 done = 0;
    while (done < qint64(length)) {
        const qint64 n = sink->out->write(reinterpret_cast<const char*>(data) + done, qint64(length) - done);
        if (n <= 0) {
            sink->failed = true;
            return CAIRO_STATUS_WRITE_ERROR;
        }
        done += n;
    }
    return CAIRO_STATUS_SUCCESS;
}

double pointsOf(double units) { return units * units::kPdfPointsPerUnit; }

} // namespace

bool writePdf(const PreparedReport& report, QIODevice& out)
{
    if (report.pages.empty())
        return false;
    Sink sink{&out};
    const PreparedPage& first = report.pages.front();
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(
        &writeChunk, &sink, pointsOf(first.widthUnits()), pointsOf(first.heightUnits()));
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "Tagwright");
    cairo_t* cr = cairo_create(surface);
    PaintOptions options;
    options.paperBackground = false;
    for (const PreparedPage& page : report.pages) {
        if (sink.failed)
            break;
        // The size must be set before anything is drawn on the page.
        cairo_pdf_surface_set_size(surface, pointsOf(page.widthUnits()), pointsOf(page.heightUnits()));
        paintPage(cr, page, units::kPdfPointsPerUnit, options);
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    const bool ok = !sink.failed && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

QString exportPdf(const PreparedReport& report, const QString& path)
{
    if (report.pages.empty())
        return QStringLiteral("There are no pages to export.");
    return writeFileSafely(path, [&](QIODevice& out) { return writePdf(report, out); });
}

} // namespace report
