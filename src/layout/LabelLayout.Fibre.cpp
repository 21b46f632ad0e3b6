/*
 * Lays out three fibre labels, adding one page to the report for each call. The IFC and drawer
 * pages are built here on 9 mm tape with boxes of fixed size, and their functions return the
 * page's width in mm. The tail is handed to the winged page code that the cable flag also uses.
 * Texts are set before anything is measured, because both the fit and CalcWidth depend on text and
 * font.
 */
#include "LabelLayout.h"

#include "FitOnOneLine.h"
#include "LabelLayout.Wings.h"
#include "Units.h"

namespace LabelLayout {
namespace {

using report::MemoView;
using report::units::mm;
using detail::fitOnOneLine;

// Two lines fill the 7 mm between the 1 mm margins of the 9 mm tape.
constexpr double kLineHeightMm = 3.5;

report::ReportPage* addNineMmPage(report::Report& report, double width, double sideMargin)
{
    report::ReportPage* page = report.AddPage();
    page->SetOrientation(report::poLandscape);
    page->PaperHeight = report::Mm(9);
    page->PaperWidth = report::Mm(width);
    page->BottomMargin = report::Mm(1);
    page->LeftMargin = report::Mm(sideMargin);
    page->TopMargin = report::Mm(1);
    page->RightMargin = report::Mm(sideMargin);
    return page;
}

// Places and sizes are in report units, counted from the page's margins and not from the tape's
// edge.
MemoView* addBox(report::ReportPage* page, double left, double top, double width, double height,
                 int fontSize, report::THAlign hAlign, const QString& text)
{
    MemoView* box = page->AddMemo();
    box->SetBounds(left, top, width, height);
    box->Font.Size = fontSize;
    box->VAlign = report::vaCenter;
    box->HAlign = hAlign;
    box->GapX = 1;
    box->Text = text;
    return box;
}

} // namespace

double AddIfcPage(report::Report& report, const QString& tfText, const QString& upperText,
                  const QString& lowerText)
{
    report::ReportPage* page = addNineMmPage(report, 66, 1);
    const double h = mm(kLineHeightMm);
    MemoView* tf = addBox(page, 0, 0, mm(23), mm(7), 16, report::haRight, tfText);
    addBox(page, mm(23), 0, mm(4), mm(7), 9, report::haRight, QStringLiteral(" "));
    MemoView* upper = addBox(page, mm(27), 0, mm(39), h, 9, report::haLeft, upperText);
    MemoView* lower = addBox(page, mm(27), h, mm(39), h, 9, report::haLeft, lowerText);
    // The boxes keep their places whatever the texts. The two lines' boxes reach 1 mm past
    // the tape's end, so a line has only the part on the tape.
    fitOnOneLine({tf}, tf->Width);
    // The room is 66 - 1 - 27 = 38 mm, though the boxes are 39 mm wide. The two lines are fitted
    // together so that they keep one size; the TF text is fitted apart, so a long number there
    // does not shrink them.
    fitOnOneLine({upper, lower}, (page->PaperWidth - page->LeftMargin).toUnits().value() - upper->Left);
    return page->PaperWidth.value();
}

double AddTailPage(report::Report& report, const QString& leftUpper, const QString& leftLower,
                   const QString& rightUpper, const QString& rightLower)
{
    // The 84 mm are two blocks of 35 mm with 14 mm between them, the same division as in the cable
    // flag.
    return detail::addWingedPage(report, 84, 14, leftUpper, leftLower, rightUpper, rightLower);
}

double AddDrawerPage(report::Report& report, const QString& upperText, const QString& lowerText)
{
    report::ReportPage* page = addNineMmPage(report, 40, 1);
    const double h = mm(kLineHeightMm);
    auto line = [&](double top, const QString& text) {
        MemoView* b = page->AddMemo();
        // Nothing shrinks the text on this label, so wrapping is off to keep a long one from
        // spilling into the other line.
        b->WordWrap = false;
        b->SetBounds(0, top, mm(22), h);
        b->Align = report::baCenter;
        b->VAlign = report::vaCenter;
        b->HAlign = report::haCenter;
        b->Font.Size = 8;
        b->Text = text;
        return b;
    };
    MemoView* upper = line(0, upperText);
    // A long upper line shows its beginning rather than both ends cut.
    if (upper->CalcWidth() > upper->Width)
        upper->HAlign = report::haLeft;
    line(h, lowerText);
    return page->PaperWidth.value();
}

} // namespace LabelLayout
