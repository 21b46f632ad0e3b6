#include "Renderer.h"

#include "EmbeddedFont.h"
#include "Units.h"

#include <cairo-ft.h>
#include <cairo.h>

#include <cmath>
#include <vector>

namespace report {
namespace {

cairo_font_face_t* cairoFace(bool bold)
{
    static cairo_font_face_t* regular =
        cairo_ft_font_face_create_for_ft_face(EmbeddedFont::regular().ftFace(), 0);
    static cairo_font_face_t* boldFace =
        cairo_ft_font_face_create_for_ft_face(EmbeddedFont::bold().ftFace(), 0);
    return bold ? boldFace : regular;
}

void setFont(cairo_t* cr, const TFont& font)
{
    cairo_set_font_face(cr, cairoFace(font.bold()));
    cairo_set_font_size(cr, units::pt(font.Size));
}

// Glyphs are placed at our own design-unit advances; hinting would move them.
void switchHintingOff(cairo_t* cr)
{
    cairo_font_options_t* opts = cairo_font_options_create();
    cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, opts);
    cairo_font_options_destroy(opts);
}

// Draws one line as glyphs at the font's design advances, with the text attached so that
// PDF readers can search and copy it.
void drawLine(cairo_t* cr, const EmbeddedFont& font, const TFont& tfont, const QString& text,
              const LaidLine& line, double originX, double originY)
{
    if (line.length <= 0)
        return;
    const QStringView view = QStringView(text).mid(line.start, line.length);
    const double perUnit = units::pt(tfont.Size) / font.unitsPerEm();
    std::vector<cairo_glyph_t> glyphs;
    std::vector<cairo_text_cluster_t> clusters;
    glyphs.reserve(std::size_t(view.size()));
    clusters.reserve(std::size_t(view.size()));
    QByteArray utf8;
    double x = originX + line.x;
    const double y = originY + line.baseline;
    for (qsizetype i = 0; i < view.size(); ++i) {
        char32_t cp = view[i].unicode();
        int units16 = 1;
        if (QChar::isHighSurrogate(cp) && i + 1 < view.size()
            && QChar::isLowSurrogate(view[i + 1].unicode())) {
            cp = QChar::surrogateToUcs4(char16_t(cp), view[i + 1].unicode());
            units16 = 2;
        }
        const QByteArray bytes = view.mid(i, units16).toUtf8();
        utf8 += bytes;
        const double adv = font.advance(cp) * perUnit;
        if (cp >= 0x20) {
            glyphs.push_back({font.glyphIndex(cp), x, y});
            clusters.push_back({int(bytes.size()), 1});
        } else if (!clusters.empty()) {
            clusters.back().num_bytes += int(bytes.size());
        } else {
            utf8.chop(bytes.size());
        }
        x += adv;
        i += units16 - 1;
    }
    if (glyphs.empty())
        return;
    cairo_show_text_glyphs(cr, utf8.constData(), int(utf8.size()), glyphs.data(), int(glyphs.size()),
                           clusters.data(), int(clusters.size()), cairo_text_cluster_flags_t(0));
}

void drawFrame(cairo_t* cr, const MemoView& b, double x, double y)
{
    if (b.Frame.Typ == 0)
        return;
    cairo_set_line_width(cr, b.Frame.Width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
    if (b.Frame.Typ == ftAll) {
        // One closed rectangle instead of four lines: a quarter of the PDF operators.
        cairo_rectangle(cr, x, y, b.Width, b.Height);
        cairo_stroke(cr);
        return;
    }
    auto line = [&](double x0, double y0, double x1, double y1) {
        cairo_move_to(cr, x0, y0);
        cairo_line_to(cr, x1, y1);
    };
    if (b.Frame.Typ & ftLeft) line(x, y, x, y + b.Height);
    if (b.Frame.Typ & ftRight) line(x + b.Width, y, x + b.Width, y + b.Height);
    if (b.Frame.Typ & ftTop) line(x, y, x + b.Width, y);
    if (b.Frame.Typ & ftBottom) line(x, y + b.Height, x + b.Width, y + b.Height);
    cairo_stroke(cr);
}

} // namespace

QRectF boxRectOnPage(const PreparedPage& page, const PreparedBox& pb)
{
    return {units::mm(page.leftMargin) + pb.box.Left, units::mm(page.topMargin) + pb.box.Top,
            pb.box.Width, pb.box.Height};
}

void paintPage(cairo_t* cr, const PreparedPage& page, double scale, const PaintOptions& options)
{
    cairo_save(cr);
    cairo_scale(cr, scale, scale);
    if (options.paperBackground) {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_rectangle(cr, 0, 0, page.widthUnits(), page.heightUnits());
        cairo_fill(cr);
    }
    cairo_set_source_rgb(cr, 0, 0, 0);
    switchHintingOff(cr);
    const double ox = units::mm(page.leftMargin);
    const double oy = units::mm(page.topMargin);
    for (const PreparedBox& pb : page.boxes) {
        const MemoView& b = pb.box;
        const double x = ox + b.Left;
        const double y = oy + b.Top;
        const EmbeddedFont& font = EmbeddedFont::face(b.Font.bold());
        setFont(cr, b.Font);
        for (const LaidLine& line : pb.lines)
            drawLine(cr, font, b.Font, b.Text, line, x, y);
        drawFrame(cr, b, x, y);
    }
    cairo_restore(cr);
}

QImage renderPage(const PreparedPage& page, double dpi)
{
    const double scale = units::scaleForDpi(dpi);
    const double w = std::max(1.0, std::ceil(page.widthUnits() * scale - 1e-6));
    const double h = std::max(1.0, std::ceil(page.heightUnits() * scale - 1e-6));
    if (!(w * h <= kMaxRenderPixels))
        return {};
    return renderPageRegion(page, dpi, QRect(0, 0, int(w), int(h)));
}

QImage renderPageRegion(const PreparedPage& page, double dpi, const QRect& region)
{
    if (region.isEmpty() || double(region.width()) * region.height() > kMaxRenderPixels)
        return {};
    QImage image(region.size(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.fill(Qt::white);
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        image.bits(), CAIRO_FORMAT_ARGB32, image.width(), image.height(), int(image.bytesPerLine()));
    cairo_t* cr = cairo_create(surface);
    cairo_translate(cr, -region.x(), -region.y());
    paintPage(cr, page, units::scaleForDpi(dpi));
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    image.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    return image;
}

} // namespace report
