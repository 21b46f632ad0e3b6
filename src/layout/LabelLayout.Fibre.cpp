#include "LabelLayout.h"

#include "Units.h"

namespace LabelLayout {
namespace {

using report::MemoView;
using report::units::mm;
using report::units::toMm;

constexpr double kLineHeightMm = 3.5;

report::ReportPage* addNineMmPage(report::Report& report, double width, double sideMargin)
{
    report::ReportPage* page = report.AddPage();
    page->SetOrientation(report::poLandscape);
    page->PaperHeight = 9;
    page->PaperWidth = width;
    page->BottomMargin = 1;
    page->LeftMargin = sideMargin;
    page->TopMargin = 1;
    page->RightMargin = sideMargin;
    return page;
}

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
    addBox(page, 0, 0, mm(23), mm(7), 16, report::haRight, tfText);
    addBox(page, mm(23), 0, mm(4), mm(7), 9, report::haRight, QStringLiteral(" "));
    addBox(page, mm(27), 0, mm(39), h, 9, report::haLeft, upperText);
    addBox(page, mm(27), h, mm(39), h, 9, report::haLeft, lowerText);
    return page->PaperWidth;
}

double AddTailPage(report::Report& report, const QString& leftUpper, const QString& leftLower,
                   const QString& rightUpper, const QString& rightLower)
{
    report::ReportPage* page = addNineMmPage(report, 84, 3);
    const double h = mm(kLineHeightMm);
    const double bar = mm(14);
    const double side = mm(3);
    auto line = [&](report::THAlign align, const QString& text) {
        MemoView* b = addBox(page, 0, 0, 0, h, 9, align, text);
        b->WordWrap = false;
        return b;
    };
    MemoView* b1 = line(report::haRight, leftUpper);
    MemoView* b2 = line(report::haRight, leftLower);
    MemoView* b3 = addBox(page, 0, 0, bar, 2 * h, 9, report::haCenter, QStringLiteral("|"));
    MemoView* b4 = line(report::haLeft, rightUpper);
    MemoView* b5 = line(report::haLeft, rightLower);

    // The half width: the widest of the four text boxes; a width replaces it only when
    // strictly greater.
    double w = 0;
    for (const MemoView* b : {b1, b2, b4, b5}) {
        const double measured = b->CalcWidth();
        if (measured > w)
            w = measured;
    }
    b1->Width = w; b1->Left = 0; b1->Top = 0;
    b2->Width = w; b2->Left = b1->Left; b2->Top = h;
    b3->Left = b1->Left + w; b3->Top = 0;
    b4->Width = w; b4->Left = b1->Left + w + bar; b4->Top = 0;
    b5->Width = w; b5->Left = b4->Left; b5->Top = h;

    page->PaperWidth = toMm(side + w + bar + w + side);
    return page->PaperWidth;
}

double AddDrawerPage(report::Report& report, const QString& upperText, const QString& lowerText)
{
    report::ReportPage* page = addNineMmPage(report, 40, 1);
    const double h = mm(kLineHeightMm);
    auto line = [&](double top, const QString& text) {
        MemoView* b = page->AddMemo();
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
    return page->PaperWidth;
}

} // namespace LabelLayout
