#include "PdfExport.h"

#include "Renderer.h"
#include "SafeFile.h"
#include "Units.h"

#include <QDir>
#include <QIODevice>

#include <cairo-pdf.h>
#include <cairo.h>

#include <cstring>
#include <memory>
#include <optional>

namespace report {
namespace {

// cairo hands over a PDF in many pieces of a few bytes (some 40 a page); they reach the
// device in large blocks. A piece is a bounds check and a copy: the pages' bytes pass here.
class Sink {
public:
    explicit Sink(QIODevice* out) : FOut(out), FBuffer(std::make_unique_for_overwrite<char[]>(kBlock)) {}

    bool failed() const { return FFailed; }

    bool append(const char* data, std::size_t length)
    {
        if (FFailed)
            return false;
        if (length <= kBlock - FUsed) {
            std::memcpy(FBuffer.get() + FUsed, data, length);
            FUsed += length;
            return true;
        }
        if (!flush())
            return false;
        if (length >= kBlock)
            return writeAll(data, length);
        std::memcpy(FBuffer.get(), data, length);
        FUsed = length;
        return true;
    }

    bool flush()
    {
        const bool ok = writeAll(FBuffer.get(), FUsed);
        FUsed = 0;
        return ok;
    }

private:
    static constexpr std::size_t kBlock = 64 * 1024;

    bool writeAll(const char* data, std::size_t length)
    {
        qint64 done = 0;
        while (!FFailed && done < qint64(length)) {
            const qint64 n = FOut->write(data + done, qint64(length) - done);
            if (n <= 0)
                FFailed = true;
            else
                done += n;
        }
        return !FFailed;
    }

    QIODevice* FOut = nullptr;
    std::unique_ptr<char[]> FBuffer;
    std::size_t FUsed = 0;
    bool FFailed = false;
};

cairo_status_t writeChunk(void* closure, const unsigned char* data, unsigned int length)
{
    auto* sink = static_cast<Sink*>(closure);
    return sink->append(reinterpret_cast<const char*>(data), length) ? CAIRO_STATUS_SUCCESS
                                                                     : CAIRO_STATUS_WRITE_ERROR;
}

double pointsOf(double units) { return units * units::kPdfPointsPerUnit; }

} // namespace

bool writePdf(const PreparedReport& report, QIODevice& out, int* tooLargePage)
{
    if (tooLargePage)
        *tooLargePage = -1;
    if (report.pages.empty())
        return false;
    Sink sink(&out);
    const PreparedPage first = report.pages.front();
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(
        &writeChunk, &sink, pointsOf(first.widthUnits()), pointsOf(first.heightUnits()));
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "Tagwright");
    cairo_t* cr = cairo_create(surface);
    PaintOptions options;
    options.paperBackground = false;
    // One painter for the whole file: the pages share its fonts and buffers.
    std::optional<PagePainter> painter(std::in_place, cr, units::kPdfPointsPerUnit, options);
    for (std::size_t i = 0; i < report.pages.size(); ++i) {
        if (sink.failed() || cairo_status(cr) != CAIRO_STATUS_SUCCESS)
            break;
        const PreparedPage page = report.pages[i];
        // The size must be set before anything is drawn on the page.
        cairo_pdf_surface_set_size(surface, pointsOf(page.widthUnits()), pointsOf(page.heightUnits()));
        painter->paint(page);
        cairo_show_page(cr);
        // cairo takes no more than it can address on a page (a text of a million letters).
        if (cairo_status(cr) == CAIRO_STATUS_INVALID_SIZE && tooLargePage)
            *tooLargePage = int(i);
    }
    painter.reset();   // it holds scaled fonts of the context
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS && sink.flush();
    cairo_surface_destroy(surface);
    return ok;
}

QString exportPdf(const PreparedReport& report, const QString& path)
{
    if (report.pages.empty())
        return QStringLiteral("There are no pages to export.");
    int tooLarge = -1;
    const QString error = writeFileSafely(path, [&](QIODevice& out) { return writePdf(report, out, &tooLarge); });
    if (!error.isEmpty() && tooLarge >= 0)
        return QStringLiteral("Page %1 is too large for a PDF file, so \"%2\" was not written.")
            .arg(tooLarge + 1)
            .arg(QDir::toNativeSeparators(path));
    return error;
}

} // namespace report
