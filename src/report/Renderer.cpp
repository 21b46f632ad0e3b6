#include "Renderer.h"

#include "EmbeddedFont.h"
#include "PdfTextDrift.h"
#include "Units.h"

#include <cairo-ft.h>
#include <cairo.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace report {
namespace {

// Each face is set up the first time a page uses it: a run without bold text never loads
// the bold font.
cairo_font_face_t* cairoFace(bool bold)
{
    if (bold) {
        static cairo_font_face_t* boldFace = cairo_ft_font_face_create_for_ft_face(EmbeddedFont::bold().ftFace(), 0);
        return boldFace;
    }
    static cairo_font_face_t* regular = cairo_ft_font_face_create_for_ft_face(EmbeddedFont::regular().ftFace(), 0);
    return regular;
}

// The scaled fonts of a painter, one per face and size, made for the pages' matrix and
// reused by every box of every page drawn at it: cairo finds a scaled font asked for again
// in a locked table of its own, a cost a page when each page made its own.
class ScaledFonts {
public:
    explicit ScaledFonts(cairo_t* cr) : FCr(cr)
    {
        // Glyphs are placed at our own design-unit advances; hinting would move them.
        FOptions = cairo_font_options_create();
        cairo_surface_get_font_options(cairo_get_target(cr), FOptions);
        cairo_font_options_set_hint_style(FOptions, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(FOptions, CAIRO_HINT_METRICS_OFF);
    }
    ~ScaledFonts()
    {
        clear();
        cairo_font_options_destroy(FOptions);
    }
    ScaledFonts(const ScaledFonts&) = delete;
    ScaledFonts& operator=(const ScaledFonts&) = delete;

    // A page begins, its matrix set: the context takes the options and no font is current
    // (the page's state is new). Fonts made for another matrix are let go.
    void beginPage()
    {
        cairo_set_font_options(FCr, FOptions);
        FCurrent = -1;
        cairo_matrix_t ctm;
        cairo_get_matrix(FCr, &ctm);
        if (!sameMatrix(ctm, FCtm)) {
            clear();
            FCtm = ctm;
        }
    }

    bool isCurrent(const TFont& font) const
    {
        return FCurrent >= 0 && same(FEntries[std::size_t(FCurrent)], font);
    }

    void use(const TFont& font)
    {
        const bool bold = font.bold();
        if (isCurrent(font))
            return;
        for (std::size_t i = 0; i < FEntries.size(); ++i) {
            if (same(FEntries[i], font)) {
                select(int(i));
                return;
            }
        }
        cairo_matrix_t fontMatrix;
        cairo_matrix_init_scale(&fontMatrix, units::pt(font.Size), units::pt(font.Size));
        cairo_scaled_font_t* scaled = cairo_scaled_font_create(cairoFace(bold), &fontMatrix, &FCtm, FOptions);
        FEntries.push_back({bold, font.Size, scaled});
        select(int(FEntries.size()) - 1);
    }

private:
    struct Entry {
        bool bold = false;
        int size = 0;
        cairo_scaled_font_t* font = nullptr;
    };

    static bool same(const Entry& e, const TFont& font)
    {
        return e.bold == font.bold() && e.size == font.Size;
    }
    static bool sameMatrix(const cairo_matrix_t& a, const cairo_matrix_t& b)
    {
        return a.xx == b.xx && a.yx == b.yx && a.xy == b.xy && a.yy == b.yy && a.x0 == b.x0 && a.y0 == b.y0;
    }

    void select(int i)
    {
        FCurrent = i;
        cairo_set_scaled_font(FCr, FEntries[std::size_t(i)].font);
    }
    void clear()
    {
        for (const Entry& e : FEntries)
            cairo_scaled_font_destroy(e.font);
        FEntries.clear();
        FCurrent = -1;
    }

    cairo_t* FCr = nullptr;
    cairo_font_options_t* FOptions = nullptr;
    cairo_matrix_t FCtm{};
    std::vector<Entry> FEntries;
    int FCurrent = -1;
};

// The glyphs of consecutive lines in one font, shown in one call: cairo's cost is mostly
// per call, and a sheet has hundreds of one-line boxes. Kept across the paint, so that a line
// costs no allocation.
struct GlyphRun {
    std::vector<cairo_glyph_t> glyphs;
    std::vector<cairo_text_cluster_t> clusters;
    std::string utf8;
    // PDF only (see addRunBreak): where a PDF reader puts the glyphs against our places.
    bool trackDrift = false;
    PdfTextDrift drift;
};

// How far a text on a shared baseline may land from its place in a PDF reader, its box or its
// ink, before it is placed afresh.
constexpr double kMaxDrift = units::mm(0.005);

int appendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
        return 1;
    }
    if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
        return 3;
    }
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
    return 4;
}

constexpr std::size_t kGlyphsPerRun = 4096;

void showRun(cairo_t* cr, GlyphRun& run)
{
    if (!run.glyphs.empty())
        cairo_show_text_glyphs(cr, run.utf8.data(), int(run.utf8.size()), run.glyphs.data(), int(run.glyphs.size()),
                               run.clusters.data(), int(run.clusters.size()), cairo_text_cluster_flags_t(0));
    run.glyphs.clear();
    run.clusters.clear();
    run.utf8.clear();
}

// cairo's PDF writer runs the glyphs of one baseline together, and a PDF reader falls
// behind our places along it (PdfTextDrift). A glyph off the baseline makes cairo place the
// next one afresh from the line's start, so an invisible space a hundredth of an em above,
// just before a box's text, ends the drift in the same call. Only a text that would land
// more than kMaxDrift off gets one: each costs the PDF two moves, and a font of another
// scale (a call of its own per box) made sheets half as slow again.
void addRunBreak(const EmbeddedFont& font, double perUnit, double x, double y, GlyphRun& run)
{
    const double space = font.advance(U' ') * perUnit;
    run.glyphs.push_back({font.glyphIndex(U' '), x - space, y - 0.01 * perUnit * font.unitsPerEm()});
    run.utf8 += ' ';
    run.clusters.push_back({1, 1});
}

// Adds one line to the run as glyphs at the font's design advances, with the text attached
// so that PDF readers can search and copy it. `breakRun` asks for a break before its
// first glyph (see addRunBreak) and is cleared once that is placed.
void drawLine(const EmbeddedFont& font, const TFont& tfont, QStringView text,
              const LaidLine& line, double originX, double originY, GlyphRun& run, bool& breakRun)
{
    if (line.length <= 0)
        return;
    const QStringView view = text.mid(line.start, line.length);
    const double perUnit = units::pt(tfont.Size) / font.unitsPerEm();
    const double emUnits = perUnit * font.unitsPerEm();
    const std::size_t firstCluster = run.clusters.size();
    double x = originX + line.x;
    const double y = originY + line.baseline;
    for (qsizetype i = 0; i < view.size(); ++i) {
        char32_t cp = view[i].unicode();
        if (QChar::isHighSurrogate(cp) && i + 1 < view.size() && QChar::isLowSurrogate(view[i + 1].unicode())) {
            cp = QChar::surrogateToUcs4(char16_t(cp), view[i + 1].unicode());
            ++i;
        }
        if (breakRun && cp >= 0x20) {
            addRunBreak(font, perUnit, x, y, run);
            breakRun = false;
            run.drift.breakRun();
        }
        const std::size_t before = run.utf8.size();
        // A lone half of a surrogate pair has no UTF-8 form: it reads as the replacement character.
        const int bytes = appendUtf8(run.utf8, QChar::isSurrogate(cp) ? U'\uFFFD' : cp);
        const int advance = font.advance(cp);
        const double adv = advance * perUnit;
        if (cp >= 0x20) {
            if (run.trackDrift)
                run.drift.place(x, y, emUnits, adv, PdfTextDrift::glyphLag(advance, font.unitsPerEm(), emUnits));
            run.glyphs.push_back({font.glyphIndex(cp), x, y});
            run.clusters.push_back({bytes, 1});
        } else if (run.clusters.size() > firstCluster) {
            run.clusters.back().num_bytes += bytes;
        } else {
            run.utf8.resize(before);
        }
        x += adv;
    }
}

// How far a PDF reader's glyphs of one line fall behind ours in all, and the last glyph's
// share of it, in units.
struct LineLag {
    double total = 0;
    double last = 0;
};

LineLag lineLag(const EmbeddedFont& font, double emUnits, QStringView text, const LaidLine& line)
{
    LineLag lag;
    const QStringView view = text.mid(line.start, std::max<qsizetype>(line.length, 0));
    for (qsizetype i = 0; i < view.size(); ++i) {
        char32_t cp = view[i].unicode();
        if (QChar::isHighSurrogate(cp) && i + 1 < view.size() && QChar::isLowSurrogate(view[i + 1].unicode())) {
            cp = QChar::surrogateToUcs4(char16_t(cp), view[i + 1].unicode());
            ++i;
        }
        if (cp < 0x20)
            continue;
        lag.last = PdfTextDrift::glyphLag(font.advance(cp), font.unitsPerEm(), emUnits);
        lag.total += lag.last;
    }
    return lag;
}

// A line on a baseline it shares with another box, as the PDF places it: moved on by half
// what its glyphs lose, less a quarter of the last one's share, so that the reader puts both
// the text's box and its ink within that quarter of their place; the run broken first where
// the line would otherwise start off. Nothing changes for a line that lands within kMaxDrift.
struct SharedPlace {
    double shift = 0;
    bool breakRun = false;
};

SharedPlace sharedPlace(const PdfTextDrift& drift, double x, double y, double emUnits, const LineLag& lag)
{
    const auto worst = [&lag](double startError) {
        const double box = startError - lag.total / 2;
        return std::max(std::abs(box), std::abs(box + lag.last / 2));
    };
    const double shift = (lag.total - lag.last / 2) / 2;
    if (drift.placesAfresh(x, y, emUnits))
        return worst(0) > kMaxDrift ? SharedPlace{shift, false} : SharedPlace{};
    if (worst(drift.errorAt(x, y, emUnits)) > kMaxDrift)
        return SharedPlace{shift, true};
    return {};
}

// Adds a box's frame to the current path; `k` scales report units to user space.
void addFrame(cairo_t* cr, const BoxRef& b, double x, double y, double k)
{
    const int typ = b.style->Frame.Typ;
    const double w = b.width * k, h = b.height * k;
    if (typ == ftAll) {
        // One closed rectangle instead of four lines: a quarter of the PDF operators.
        cairo_rectangle(cr, x, y, w, h);
        return;
    }
    auto line = [&](double x0, double y0, double x1, double y1) {
        cairo_move_to(cr, x0, y0);
        cairo_line_to(cr, x1, y1);
    };
    if (typ & ftLeft) line(x, y, x, y + h);
    if (typ & ftRight) line(x + w, y, x + w, y + h);
    if (typ & ftTop) line(x, y, x + w, y);
    if (typ & ftBottom) line(x, y + h, x + w, y + h);
}

// Every frame of the page before the texts, with the line style set once. Each box is its
// own stroke: cairo writes a lone rectangle as one PDF operator, but a path of many as
// four segments each, which made sheets half as large again and no faster. Where the
// device is only scaled (PDF, images), frames are drawn in its own units: cairo then writes
// a stroke without wrapping it in a matrix of its own, less than half the numbers.
void drawFrames(cairo_t* cr, const PreparedPage& page, double ox, double oy)
{
    // Most tape pages have no frame: they leave the context as it is.
    std::size_t i = 0;
    while (i < page.boxes.size() && page.boxes.place(i).style->Frame.Typ == 0)
        ++i;
    if (i == page.boxes.size())
        return;
    cairo_save(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    double k = 1;
    if (m.xy == 0 && m.yx == 0 && m.xx == m.yy && m.xx > 0) {
        k = m.xx;
        cairo_identity_matrix(cr);
        cairo_translate(cr, m.x0, m.y0);
    }
    double width = -1;
    for (; i < page.boxes.size(); ++i) {
        const BoxRef b = page.boxes.place(i);
        const TFrame& frame = b.style->Frame;
        if (frame.Typ == 0)
            continue;
        if (frame.Width != width) {
            width = frame.Width;
            cairo_set_line_width(cr, width * k);
        }
        addFrame(cr, b, (ox + b.left) * k, (oy + b.top) * k, k);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

// A code as a 1-bit image, one pixel a module: cairo's A1 pixels run from the low bit of
// each native 32-bit word.
cairo_surface_t* codeMask(const CodeModules& code)
{
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A1, code.columns(), code.rows());
    if (cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS)
        return mask;
    cairo_surface_flush(mask);
    unsigned char* data = cairo_image_surface_get_data(mask);
    const int stride = cairo_image_surface_get_stride(mask);
    for (int row = 0; row < code.rows(); ++row) {
        auto* words = reinterpret_cast<std::uint32_t*>(data + std::ptrdiff_t(row) * stride);
        for (int col = 0; col < code.columns(); ++col) {
            if (!code.dark(col, row))
                continue;
            const unsigned bit = unsigned(col) & 31u;
            words[col >> 5] |= std::endian::native == std::endian::little ? 1u << bit : 0x80000000u >> bit;
        }
    }
    cairo_surface_mark_dirty(mask);
    return mask;
}

// Each code is one image of its modules, stretched over its box and sampled nearest: no
// module edge is smoothed, a module on whole device pixels stays whole pixels, and a PDF
// holds one small stencil mask instead of a rectangle's numbers per run of modules.
// poppler inks an image up to the pixel after its right and bottom edges even when they lie
// on a pixel's edge, one dot more at 180 dpi; in a PDF the image is drawn a hundredth of a
// point inside its box, which moves no module's centre.
void drawCodes(cairo_t* cr, const PreparedPage& page, double ox, double oy)
{
    if (!page.boxes.mayHoldCodes())
        return;
    double insetX = 0, insetY = 0;
    if (cairo_surface_get_type(cairo_get_target(cr)) == CAIRO_SURFACE_TYPE_PDF) {
        insetX = insetY = 0.01;
        cairo_device_to_user_distance(cr, &insetX, &insetY);
        insetX = std::abs(insetX);
        insetY = std::abs(insetY);
    }
    for (std::size_t i = 0; i < page.boxes.size(); ++i) {
        const BoxRef b = page.boxes.place(i);
        if (!b.code || b.code->columns() <= 0 || b.code->rows() <= 0 || b.width <= 2 * insetX || b.height <= 2 * insetY)
            continue;
        const CodeModules& code = *b.code;
        cairo_surface_t* mask = codeMask(code);
        if (cairo_surface_status(mask) == CAIRO_STATUS_SUCCESS) {
            cairo_save(cr);
            cairo_translate(cr, ox + b.left + insetX, oy + b.top + insetY);
            cairo_scale(cr, (b.width - 2 * insetX) / code.columns(), (b.height - 2 * insetY) / code.rows());
            cairo_pattern_t* pattern = cairo_pattern_create_for_surface(mask);
            cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
            cairo_mask(cr, pattern);
            cairo_pattern_destroy(pattern);
            cairo_restore(cr);
        }
        cairo_surface_destroy(mask);
    }
}

} // namespace

QRectF boxRectOnPage(const PreparedPage& page, const PreparedBox& pb)
{
    return {page.leftMargin.toUnits().value() + pb.box.Left, page.topMargin.toUnits().value() + pb.box.Top,
            pb.box.Width, pb.box.Height};
}

QRectF boxRectOnPage(const PreparedPage& page, const BoxRef& b)
{
    return {page.leftMargin.toUnits().value() + b.left, page.topMargin.toUnits().value() + b.top,
            b.width, b.height};
}

struct PagePainter::State {
    State(cairo_t* context, double by, const PaintOptions& with)
        : cr(context), scale(by), options(with), fonts(context),
          pdf(cairo_surface_get_type(cairo_get_target(context)) == CAIRO_SURFACE_TYPE_PDF)
    {
        run.trackDrift = pdf;
    }

    void paint(const PreparedPage& page);

    cairo_t* cr = nullptr;
    double scale = 1;
    PaintOptions options;
    ScaledFonts fonts;
    bool pdf = false;
    // Kept from page to page, so that a page costs no allocation.
    GlyphRun run;
    std::vector<LaidLine> buffer;
    std::vector<LaidLine> aheadBuffer;
    std::vector<double> before;   // the baselines of the box drawn last
    std::vector<double> after;
    BoxRef box;
    BoxRef next;
};

void PagePainter::State::paint(const PreparedPage& page)
{
    cairo_save(cr);
    cairo_scale(cr, scale, scale);
    if (options.paperBackground) {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_rectangle(cr, 0, 0, page.widthUnits(), page.heightUnits());
        cairo_fill(cr);
    }
    cairo_set_source_rgb(cr, 0, 0, 0);
    const double ox = page.leftMargin.toUnits().value();
    const double oy = page.topMargin.toUnits().value();
    drawFrames(cr, page, ox, oy);
    drawCodes(cr, page, ox, oy);
    fonts.beginPage();
    run.glyphs.clear();
    run.clusters.clear();
    run.utf8.clear();
    run.drift = PdfTextDrift();
    // A PDF looks one box ahead: a line on a baseline that the box before or after shares is
    // placed so that the reader puts it where we do (sharedPlace). The next box is read and
    // its lines laid out once, for the look and the drawing.
    const std::vector<LaidLine>* ahead = nullptr;
    std::size_t aheadIndex = page.boxes.size();
    std::size_t nextIndex = page.boxes.size();   // the box `next` holds
    before.clear();
    after.clear();
    const auto linesOf = [&](std::size_t i, const BoxRef& b, std::vector<LaidLine>& into,
                             std::vector<LaidLine>& other) -> const std::vector<LaidLine>& {
        if (i == aheadIndex) {
            std::swap(into, other);
            return ahead == &other ? into : *ahead;
        }
        return b.lines(into);
    };
    const auto baselines = [&](const BoxRef& b, const std::vector<LaidLine>& lines, std::vector<double>& out) {
        out.clear();
        if (b.style->Rotation == 90)
            return;
        for (const LaidLine& line : lines)
            out.push_back(oy + b.top + line.baseline);
    };
    for (std::size_t i = 0; i < page.boxes.size(); ++i) {
        if (i == nextIndex)
            std::swap(box, next);
        else
            page.boxes.refInto(i, box);
        const BoxRef& b = box;
        // An empty box draws no text: nothing to lay out.
        if (b.text.isEmpty() && !b.loaded) {
            before.clear();
            continue;
        }
        const std::vector<LaidLine>& lines = linesOf(i, b, buffer, aheadBuffer);
        if (lines.empty()) {
            before.clear();
            continue;
        }
        const double x = ox + b.left;
        const double y = oy + b.top;
        const TFont& tfont = b.style->Font;
        const EmbeddedFont& font = EmbeddedFont::face(tfont.bold());
        if (b.style->Rotation == 90) {
            // The box's own top-left corner is the page box's bottom-left; a scaled font is
            // made for one matrix, so a turned box sets its font afresh.
            showRun(cr, run);
            cairo_save(cr);
            cairo_translate(cr, x, y + b.height);
            cairo_rotate(cr, -M_PI / 2);
            cairo_set_font_face(cr, cairoFace(tfont.bold()));
            cairo_set_font_size(cr, units::pt(tfont.Size));
            bool turnedBreak = false;
            for (const LaidLine& line : lines)
                drawLine(font, tfont, b.text, line, 0, 0, run, turnedBreak);
            showRun(cr, run);
            cairo_restore(cr);
            run.drift.breakRun();
            before.clear();
            continue;
        }
        if (pdf) {
            after.clear();
            aheadIndex = page.boxes.size();
            if (i + 1 < page.boxes.size()) {
                page.boxes.refInto(i + 1, next);
                nextIndex = i + 1;
                if (!(next.text.isEmpty() && !next.loaded)) {
                    ahead = &next.lines(aheadBuffer);
                    aheadIndex = i + 1;
                    baselines(next, *ahead, after);
                }
            }
        }
        if (!fonts.isCurrent(tfont)) {
            showRun(cr, run);
            fonts.use(tfont);
        }
        const double emUnits = units::pt(tfont.Size);
        for (const LaidLine& line : lines) {
            const double baseline = y + line.baseline;
            SharedPlace place;
            if (pdf && line.length > 0
                && (baseline == run.drift.lastY() || std::ranges::find(before, baseline) != before.end()
                    || std::ranges::find(after, baseline) != after.end()))
                place = sharedPlace(run.drift, x + line.x, baseline, emUnits, lineLag(font, emUnits, b.text, line));
            drawLine(font, tfont, b.text, line, x + place.shift, y, run, place.breakRun);
            if (run.glyphs.size() >= kGlyphsPerRun)
                showRun(cr, run);
        }
        if (pdf)
            baselines(b, lines, before);
    }
    showRun(cr, run);
    cairo_restore(cr);
}

PagePainter::PagePainter(cairo_t* cr, double scale, const PaintOptions& options)
    : FState(std::make_unique<State>(cr, scale, options))
{
}

PagePainter::~PagePainter() = default;

void PagePainter::paint(const PreparedPage& page) { FState->paint(page); }

void paintPage(cairo_t* cr, const PreparedPage& page, double scale, const PaintOptions& options)
{
    PagePainter(cr, scale, options).paint(page);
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
    image.setDotsPerMeterX(int(std::lround(units::dotsPerMetre(dpi))));
    image.setDotsPerMeterY(int(std::lround(units::dotsPerMetre(dpi))));
    return image;
}

} // namespace report
