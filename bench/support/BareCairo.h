#pragma once

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <QByteArray>

#include <cstdio>
#include <vector>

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

// Pages of placed texts in one font and size, as plain data: what a bare loop draws.
struct BareText {
    QByteArray utf8;
    double x = 0;   // points from the page's top-left corner to the start of the baseline
    double y = 0;
};
struct BarePage {
    double width = 0;   // points
    double height = 0;
    std::vector<BareText> texts;
};

// A cairo face of a font file opened by FreeType, made once a process (cairo keeps faces and
// their scaled fonts alive across surfaces, so the FreeType face is never closed).
inline cairo_font_face_t* bareCairoFace(const char* fontFile)
{
    static cairo_font_face_t* made = [fontFile]() -> cairo_font_face_t* {
        FT_Library library = nullptr;
        FT_Face face = nullptr;
        if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, fontFile, 0, &face) != 0)
            return nullptr;
        return cairo_ft_font_face_create_for_ft_face(face, 0);
    }();
    return made;
}

// How a bare loop hands a page's texts to cairo: a show_text a line, the plain way, or the
// glyphs of the whole page (cairo's own conversion of each text) in one show_text_glyphs,
// the least cairo does for them: its cost is mostly per call, replayed at show_page.
enum class BareCalls { TextPerLine, GlyphsPerPage };

// Such pages in cairo alone: a PDF to memory (its bytes kept, as a buffer would), the face
// set once, one show_page a page. Returns the PDF's size, or -1; with `keep`, the PDF goes
// there.
inline long long writeBareCairoPages(const char* fontFile, double points, const std::vector<BarePage>& pages,
                                     BareCalls calls, std::vector<char>* keep = nullptr)
{
    cairo_font_face_t* face = bareCairoFace(fontFile);
    if (pages.empty() || !face)
        return -1;
    std::vector<char> out;
    out.reserve(std::size_t(16) << 20);
    const auto write = [](void* closure, const unsigned char* data, unsigned int length) {
        auto* bytes = static_cast<std::vector<char>*>(closure);
        bytes->insert(bytes->end(), data, data + length);
        return CAIRO_STATUS_SUCCESS;
    };
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(write, &out, pages.front().width, pages.front().height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_font_face(cr, face);
    cairo_set_font_size(cr, points);
    cairo_scaled_font_t* scaled = cairo_get_scaled_font(cr);
    // One page's glyphs, clusters and text, kept from page to page.
    std::vector<cairo_glyph_t> glyphs;
    std::vector<cairo_text_cluster_t> clusters;
    QByteArray utf8;
    constexpr int kRoom = 256;
    cairo_glyph_t* glyphRoom = cairo_glyph_allocate(kRoom);
    cairo_text_cluster_t* clusterRoom = cairo_text_cluster_allocate(kRoom);
    bool ok = true;
    for (const BarePage& page : pages) {
        cairo_pdf_surface_set_size(surface, page.width, page.height);
        if (calls == BareCalls::TextPerLine) {
            for (const BareText& text : page.texts) {
                cairo_move_to(cr, text.x, text.y);
                cairo_show_text(cr, text.utf8.constData());
            }
        } else {
            glyphs.clear();
            clusters.clear();
            utf8.clear();
            for (const BareText& text : page.texts) {
                cairo_glyph_t* g = glyphRoom;
                cairo_text_cluster_t* c = clusterRoom;
                int glyphCount = kRoom, clusterCount = kRoom;
                cairo_text_cluster_flags_t flags{};
                if (cairo_scaled_font_text_to_glyphs(scaled, text.x, text.y, text.utf8.constData(), int(text.utf8.size()),
                                                     &g, &glyphCount, &c, &clusterCount, &flags)
                    != CAIRO_STATUS_SUCCESS) {
                    ok = false;
                    break;
                }
                glyphs.insert(glyphs.end(), g, g + glyphCount);
                clusters.insert(clusters.end(), c, c + clusterCount);
                utf8 += text.utf8;
                if (g != glyphRoom)
                    cairo_glyph_free(g);
                if (c != clusterRoom)
                    cairo_text_cluster_free(c);
            }
            cairo_show_text_glyphs(cr, utf8.constData(), int(utf8.size()), glyphs.data(), int(glyphs.size()),
                                   clusters.data(), int(clusters.size()), cairo_text_cluster_flags_t(0));
        }
        cairo_show_page(cr);
    }
    cairo_glyph_free(glyphRoom);
    cairo_text_cluster_free(clusterRoom);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    ok = ok && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    if (!ok)
        return -1;
    const auto size = (long long)out.size();
    if (keep)
        *keep = std::move(out);
    return size;
}
