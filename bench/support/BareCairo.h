#pragma once

#include <cairo-pdf.h>
#include <cairo.h>

#include <QByteArray>

// The least a tape run costs in cairo, with no report and no layout: one exact-size page and
// one show_text a label. `textOf(i)` gives label i in UTF-8, so that no list of texts need be
// held.
template <class TextOf>
void writeBareCairoTapes(const QByteArray& path, int count, TextOf textOf)
{
    const double h = 9 / 25.4 * 72;
    cairo_surface_t* surface = cairo_pdf_surface_create(path.constData(), 100, h);
    cairo_t* cr = cairo_create(surface);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 16);
    for (int i = 0; i < count; ++i) {
        const QByteArray utf8 = textOf(i);
        cairo_pdf_surface_set_size(surface, 20 + 9.0 * double(utf8.size()), h);
        cairo_move_to(cr, 10, 18);
        cairo_show_text(cr, utf8.constData());
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
