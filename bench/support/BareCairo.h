#pragma once

#include <cairo-pdf.h>
#include <cairo.h>

#include <QByteArray>

#include <cstdio>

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

// The least the sheets cost in cairo: A4 pages of `rows` by `columns` framed cells in 10 mm
// margins, each with its number, one stroke and one show_text a cell at the same sizes as
// the program's sheets (7 pt, 0.75 pt frames), centred by cairo's own text extents.
inline void writeBareCairoSheets(const QByteArray& path, int pages, int rows, int columns)
{
    const double mm = 72 / 25.4;
    cairo_surface_t* surface = cairo_pdf_surface_create(path.constData(), 210 * mm, 297 * mm);
    cairo_t* cr = cairo_create(surface);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 7);
    cairo_set_line_width(cr, 0.75);
    const double w = 190 * mm / columns, h = 277 * mm / rows;
    char text[16];
    for (int page = 0; page < pages; ++page) {
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < columns; ++x) {
                cairo_rectangle(cr, 10 * mm + x * w, 10 * mm + y * h, w, h);
                cairo_stroke(cr);
            }
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < columns; ++x) {
                std::snprintf(text, sizeof text, "%d", y * columns + x + 1);
                cairo_text_extents_t e;
                cairo_text_extents(cr, text, &e);
                cairo_move_to(cr, 10 * mm + x * w + (w - e.x_advance) / 2, 10 * mm + y * h + h / 2 + 2.5);
                cairo_show_text(cr, text);
            }
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
