#pragma once

#include <QString>

#include <cstdint>
#include <vector>

typedef struct FT_FaceRec_* FT_Face;

namespace report {

// One face of the embedded Liberation Sans (regular or bold). Widths come from the font's
// own advance table in design units, never from a hinted or screen-dependent rasteriser,
// so a text measures the same on every device and machine.
class EmbeddedFont {
public:
    static const EmbeddedFont& regular();
    static const EmbeddedFont& bold();
    static const EmbeddedFont& face(bool isBold) { return isBold ? bold() : regular(); }

    // Width of a single line in report units at a font size in points.
    double lineWidth(QStringView text, double points) const;
    // Advance of one code point in font design units. Every glyph drawn and measured asks,
    // so the Basic Multilingual Plane's look-up is inline.
    int advance(char32_t codePoint) const
    {
        return codePoint < 0x10000 ? FBmpAdvance[codePoint] : astralAdvance(codePoint);
    }
    std::uint32_t glyphIndex(char32_t codePoint) const
    {
        return codePoint < 0x10000 ? FBmpGlyph[codePoint] : astralGlyph(codePoint);
    }

    int unitsPerEm() const { return FUnitsPerEm; }
    int ascender() const { return FAscender; }    // design units, positive
    int descender() const { return FDescender; }  // design units, positive
    FT_Face ftFace() const { return FFace; }

    // Line height and ascent in report units at a size in points.
    double lineHeight(double points) const;
    double ascent(double points) const;
    // How far a line's ink reaches above and below its baseline, in report units at a size in
    // points, from the glyphs' outlines (an accent's top, a descender's foot); 0 for no ink.
    struct Ink {
        double above = 0;
        double below = 0;
    };
    Ink inkExtent(QStringView text, double points) const;

    EmbeddedFont(const EmbeddedFont&) = delete;
    EmbeddedFont& operator=(const EmbeddedFont&) = delete;

private:
    explicit EmbeddedFont(const char* resource);
    void cacheGlyphs();
    struct AstralGlyph {
        char32_t codePoint = 0;
        std::uint32_t glyph = 0;
        int advance = 0;
    };
    const AstralGlyph* astral(char32_t codePoint) const;
    int astralAdvance(char32_t codePoint) const;
    std::uint32_t astralGlyph(char32_t codePoint) const;

    FT_Face FFace = nullptr;
    QByteArray* FData = nullptr;   // kept alive for FreeType
    int FUnitsPerEm = 2048;
    int FAscender = 0;
    int FDescender = 0;
    std::vector<std::uint16_t> FBmpAdvance;   // per code unit of the Basic Multilingual Plane
    std::vector<std::uint16_t> FBmpGlyph;
    std::vector<AstralGlyph> FAstral;
    struct GlyphInk {
        std::int16_t top = 0;      // design units above the baseline
        std::int16_t bottom = 0;   // design units, negative below it
    };
    std::vector<GlyphInk> FInk;   // per glyph index   // the few code points it maps beyond the BMP
    int FMissingAdvance = 0;
};

} // namespace report
