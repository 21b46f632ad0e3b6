/*
 * Loads a font from the program's resources through FreeType and answers measurements of text from
 * tables built once. The constructor opens the face, reads its design-unit metrics and has
 * cacheGlyphs fill the advance, glyph and ink tables, which the const measuring methods then only
 * read. Widths and ink extents are gathered as whole design units and scaled to the point size at
 * the end. Code points from 0x10000 up go through a sorted list instead of the direct tables.
 */
#include "EmbeddedFont.h"

#include "Units.h"

#include <QFile>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <algorithm>
#include <stdexcept>

namespace report {
namespace {

FT_Library library()
{
    // A throw leaves the static uninitialised, so the next call tries FreeType again.
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0)
            throw std::runtime_error("The font engine could not be started.");
        return l;
    }();
    return lib;
}

} // namespace

EmbeddedFont::EmbeddedFont(const char* resource)
{
    QFile file(QString::fromLatin1(resource));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("The embedded font is missing from this build.");
    // FreeType reads from this buffer without copying it, so the bytes must outlive the face.
    FData = new QByteArray(file.readAll());
    if (FT_New_Memory_Face(library(), reinterpret_cast<const FT_Byte*>(FData->constData()),
                           FT_Long(FData->size()), 0, &FFace) != 0)
        throw std::runtime_error("The embedded font could not be read.");
    FUnitsPerEm = FFace->units_per_EM;
    FAscender = FFace->ascender;
    // FreeType gives the descender as negative below the baseline; the sign is turned so that
    // lineHeight can add the two.
    FDescender = -FFace->descender;
    cacheGlyphs();
}

void EmbeddedFont::cacheGlyphs()
{
    // One pass over the characters the font maps: code points it lacks keep the advance of
    // its missing-glyph box, so every later measurement is a table look-up. Nothing reads
    // the face after this: labels are drawn on other threads than the window's (a direct
    // run), while cairo uses the same face under a lock of its own.
    FT_Fixed adv = 0;
    FT_Get_Advance(FFace, 0, FT_LOAD_NO_SCALE, &adv);
    FMissingAdvance = int(adv);
    // Filling with the missing-glyph advance first means the loop below touches only mapped
    // characters. FT_LOAD_NO_SCALE keeps the advances in design units.
    FBmpAdvance.assign(0x10000, std::uint16_t(adv));
    FBmpGlyph.assign(0x10000, 0);
    FT_UInt g = 0;
    // FreeType sets g to 0 when the character map is exhausted, which also ends the loop at once
    // for an empty map.
    for (FT_ULong c = FT_Get_First_Char(FFace, &g); g != 0; c = FT_Get_Next_Char(FFace, c, &g)) {
        FT_Get_Advance(FFace, g, FT_LOAD_NO_SCALE, &adv);
        if (c >= 0x10000) {
            FAstral.push_back({char32_t(c), std::uint32_t(g), int(adv)});
            continue;
        }
        FBmpGlyph[c] = std::uint16_t(g);
        FBmpAdvance[c] = std::uint16_t(adv);
    }
    // astral() searches by halves and relies on this order.
    std::sort(FAstral.begin(), FAstral.end(), [](const AstralGlyph& a, const AstralGlyph& b) { return a.codePoint < b.codePoint; });
    // The outlines' vertical extents, read here for the same reason.
    FInk.assign(std::size_t(std::max<FT_Long>(FFace->num_glyphs, 0)), GlyphInk{});
    for (FT_Long glyph = 0; glyph < FFace->num_glyphs; ++glyph) {
        // A glyph that fails to load keeps its zero extent, which inkExtent takes as no ink.
        if (FT_Load_Glyph(FFace, FT_UInt(glyph), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
            continue;
        const FT_Glyph_Metrics& m = FFace->glyph->metrics;
        if (m.height <= 0)
            continue;
        // The bearing is the outline's top: a bearing of 1400 with a height of 1500 gives a bottom
        // of -100.
        FInk[std::size_t(glyph)] = GlyphInk{std::int16_t(m.horiBearingY), std::int16_t(m.horiBearingY - m.height)};
    }
    // Control characters take no room on a label.
    for (char32_t c = 0; c < 0x20; ++c) {
        // Must follow the map loop, which could otherwise put the font's own values back.
        FBmpAdvance[c] = 0;
        FBmpGlyph[c] = 0;
    }
}

const EmbeddedFont& EmbeddedFont::regular()
{
    static const EmbeddedFont font(":/fonts/LiberationSans-Regular.ttf");
    return font;
}

const EmbeddedFont& EmbeddedFont::bold()
{
    static const EmbeddedFont font(":/fonts/LiberationSans-Bold.ttf");
    return font;
}

const EmbeddedFont::AstralGlyph* EmbeddedFont::astral(char32_t c) const
{
    const auto at = std::lower_bound(FAstral.begin(), FAstral.end(), c,
                                     [](const AstralGlyph& a, char32_t code) { return a.codePoint < code; });
    // lower_bound may stop at the next larger code point, hence the equality check.
    return at != FAstral.end() && at->codePoint == c ? &*at : nullptr;
}

int EmbeddedFont::astralAdvance(char32_t c) const
{
    const AstralGlyph* a = astral(c);
    return a ? a->advance : FMissingAdvance;
}

std::uint32_t EmbeddedFont::astralGlyph(char32_t c) const
{
    const AstralGlyph* a = astral(c);
    return a ? a->glyph : 0;
}

EmbeddedFont::Ink EmbeddedFont::inkExtent(QStringView text, double points) const
{
    int top = 0, bottom = 0;
    bool inked = false;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(char16_t(c)) && i + 1 < n && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(char16_t(c), text[i + 1].unicode());
            ++i;
        }
        const std::uint32_t glyph = glyphIndex(c);
        if (glyph >= FInk.size() || (glyph == 0 && c < 0x20))
            continue;
        const GlyphInk& g = FInk[glyph];
        if (g.top == g.bottom)
            continue;
        // The first inked glyph replaces the starting zeros, so the baseline itself never counts
        // as ink. A lone mark from 900 to 1400 gives bottom 900, and so a negative `below`.
        top = inked ? std::max(top, int(g.top)) : g.top;
        bottom = inked ? std::min(bottom, int(g.bottom)) : g.bottom;
        inked = true;
    }
    if (!inked)
        return {};
    const double scale = units::pt(points) / FUnitsPerEm;
    return Ink{top * scale, -bottom * scale};
}

double EmbeddedFont::lineWidth(QStringView text, double points) const
{
    long long sum = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = text[i].unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
            sum += advance(QChar::surrogateToUcs4(u, text[i + 1].unicode()));
            ++i;
        } else {
            // An unpaired surrogate lands here too; the table has an entry for every 16-bit value.
            sum += FBmpAdvance[u];
        }
    }
    // Scaling the whole sum once avoids rounding per glyph; advances are simply added, without
    // kerning.
    return double(sum) * units::pt(points) / FUnitsPerEm;
}

double EmbeddedFont::lineHeight(double points) const
{
    return double(FAscender + FDescender) * units::pt(points) / FUnitsPerEm;
}

double EmbeddedFont::ascent(double points) const
{
    return double(FAscender) * units::pt(points) / FUnitsPerEm;
}

} // namespace report
