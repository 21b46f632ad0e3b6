#include "LabelLayout.h"

#include "EmbeddedFont.h"
#include "Media.h"
#include "Units.h"

#include <algorithm>

namespace LabelLayout {
namespace {

using report::units::mm;
using report::units::toMm;

struct TapeGeometry {
    double paperHeight;   // mm
    double topMargin;     // mm
    double boxHeight;     // mm: the printable height
};

constexpr TapeGeometry kTape9{9, 1, 7};
constexpr TapeGeometry kTape12{12, 0, 11};
constexpr double kBoxOffsetMm = 3;   // from the printable area's edge to the text box

double textBoxWidth(const QString& labelText, int fontSize)
{
    report::MemoView measure;
    measure.Font.Size = fontSize;
    measure.VAlign = report::vaCenter;
    measure.HAlign = report::haLeft;
    measure.GapX = 1;
    measure.Text = labelText;
    return measure.CalcWidth();
}

// Blank tape before and after the text box: 4 mm with the usual 1 mm margin.
double leadMm(int endMarginMm) { return kBoxOffsetMm + endMarginMm; }

// The text box after a code: placed, not centred, since the code takes the front of the label.
void addTapePageWithCode(report::Report& report, const QString& labelText, int fontSize, int endMarginMm,
                         const TapeGeometry& g, const TCodeFit& fit)
{
    const double w = textBoxWidth(labelText, fontSize);
    const double lead = leadMm(endMarginMm);
    const double slot = codeSlotMm(fit, lead);

    report::ReportPage* page = report.AddPage();
    page->SetOrientation(report::poLandscape);
    page->PaperHeight = report::Mm(g.paperHeight);
    page->PaperWidth = report::Mm(toMm(w) + lead + slot + lead);
    page->BottomMargin = report::Mm(1);
    page->LeftMargin = report::Mm(endMarginMm);
    page->TopMargin = report::Mm(g.topMargin);
    page->RightMargin = report::Mm(endMarginMm);

    addCodeBox(*page, fit, std::max(lead, fit.quietDots * kDotMm));
    report::MemoView* box = page->AddMemo();
    box->SetBounds(mm(kBoxOffsetMm + slot), 0, w, mm(g.boxHeight));
    box->Font.Size = fontSize;
    box->VAlign = report::vaCenter;
    box->HAlign = report::haCenter;
    box->GapX = 1;
    box->Text = labelText;
}

void addTapePage(report::Report& report, const QString& labelText, int fontSize, int endMarginMm,
                 const TapeGeometry& g, TCodeKind code)
{
    if (code != TCodeKind::None) {
        if (const std::optional<TCodeFit> fit = fitCode(code, labelText, g.paperHeight))
            return addTapePageWithCode(report, labelText, fontSize, endMarginMm, g, *fit);
    }
    const double w = textBoxWidth(labelText, fontSize);

    report::ReportPage* page = report.AddPage();
    page->SetOrientation(report::poLandscape);
    page->PaperHeight = report::Mm(g.paperHeight);
    page->PaperWidth = report::Mm(toMm(w) + leadMm(endMarginMm) + leadMm(endMarginMm));
    page->BottomMargin = report::Mm(1);
    page->LeftMargin = report::Mm(endMarginMm);
    page->TopMargin = report::Mm(g.topMargin);
    page->RightMargin = report::Mm(endMarginMm);

    report::MemoView* box = page->AddMemo();
    box->SetBounds(mm(kBoxOffsetMm), 0, w, mm(g.boxHeight));
    box->Font.Size = fontSize;
    box->Align = report::baCenter;
    box->VAlign = report::vaCenter;
    box->HAlign = report::haCenter;
    box->GapX = 1;
    box->Text = labelText;
}

} // namespace

double tapeLabelLengthMm(const QString& labelText, int fontSize, int endMarginMm)
{
    return toMm(textBoxWidth(labelText, fontSize)) + leadMm(endMarginMm) + leadMm(endMarginMm);
}

double tapeLabelLengthMm(const QString& labelText, int fontSize, int endMarginMm, TCodeKind code, double tapeMm)
{
    const double plain = tapeLabelLengthMm(labelText, fontSize, endMarginMm);
    if (code == TCodeKind::None)
        return plain;
    const std::optional<TCodeFit> fit = fitCode(code, labelText, tapeMm);
    return fit ? plain + codeSlotMm(*fit, leadMm(endMarginMm)) : plain;
}

void AddTape9mmPage(report::Report& report, const QString& labelText, int fontSize, int endMarginMm, TCodeKind code)
{
    addTapePage(report, labelText, fontSize, endMarginMm, kTape9, code);
}

void AddTape12mmPage(report::Report& report, const QString& labelText, int fontSize, int endMarginMm, TCodeKind code)
{
    addTapePage(report, labelText, fontSize, endMarginMm, kTape12, code);
}

namespace {

TapeGeometry geometryOf(const report::Medium& medium)
{
    const double paper = medium.paperHeight.value();
    if (paper == kTape9.paperHeight && !medium.tube())
        return kTape9;
    if (paper == kTape12.paperHeight && !medium.tube())
        return kTape12;
    const double band = medium.printable.value();
    return TapeGeometry{paper, (paper - band) / 2, band};
}

} // namespace

int inkFittingFontSize(const QString& labelText, int fontSize, const report::Medium& medium)
{
    // The head prints nothing outside its pins, so ink past the band would come out cut off.
    // 12 mm tape's 30 points (its text box 0.5 mm above the tape's centre) are taller than
    // the band for accented capitals and descenders: such a text, and only such a text, is
    // set smaller, just enough for its ink to fit. Moving it instead would not do for a text
    // with both an accent and a descender, and would set the labels of one run at different
    // heights; a smaller size keeps every text centred where it always was.
    const TapeGeometry g = geometryOf(medium);
    const double paper = medium.paperHeight.value();
    const double band = medium.printable.value();
    const double bandTop = mm((paper - band) / 2), bandBottom = mm((paper + band) / 2);
    const report::EmbeddedFont& font = report::EmbeddedFont::regular();
    // Everything but the box scales with the size: measured once, at one point.
    const report::EmbeddedFont::Ink ink = font.inkExtent(labelText, 1);
    const double lineHeight = font.lineHeight(1), ascent = font.ascent(1);
    for (int size = fontSize; size > 1; --size) {
        // As the text layout places one line in a box centred down it.
        const double baseline = mm(g.topMargin) + (mm(g.boxHeight) - lineHeight * size) / 2 + ascent * size;
        if (baseline - ink.above * size >= bandTop && baseline + ink.below * size <= bandBottom)
            return size;
    }
    return 1;
}

void addMediumPage(report::Report& report, const QString& labelText, int fontSize, int endMarginMm, TCodeKind code,
                 const report::Medium& medium)
{
    addTapePage(report, labelText, fontSize, endMarginMm, geometryOf(medium), code);
}

} // namespace LabelLayout
