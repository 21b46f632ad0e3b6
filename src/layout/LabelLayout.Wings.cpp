#include "LabelLayout.Wings.h"

#include "Units.h"

#include <algorithm>

namespace LabelLayout::detail {

double addWingedPage(report::Report& report, double provisionalWidthMm, double middleMm,
                     const QString& leftUpper, const QString& leftLower, const QString& rightUpper,
                     const QString& rightLower, const WingCodes& codes)
{
    using report::MemoView;
    using report::units::mm;
    using report::units::toMm;

    const double side = mm(3);
    const double middle = mm(middleMm);
    const double h = mm(3.5);   // one of the two lines

    report::ReportPage* page = report.AddPage();
    page->SetOrientation(report::poLandscape);
    page->PaperHeight = report::Mm(9);
    page->PaperWidth = report::Mm(provisionalWidthMm);
    page->BottomMargin = report::Mm(1);
    page->LeftMargin = report::Mm(3);
    page->TopMargin = report::Mm(1);
    page->RightMargin = report::Mm(3);

    auto box = [&](report::THAlign align, const QString& text) {
        MemoView* b = page->AddMemo();
        b->Height = h;
        b->WordWrap = false;
        b->Font.Size = 9;
        b->VAlign = report::vaCenter;
        b->HAlign = align;
        b->GapX = 1;
        b->Text = text;
        return b;
    };
    MemoView* b1 = box(report::haRight, leftUpper);
    MemoView* b2 = box(report::haRight, leftLower);
    MemoView* b3 = page->AddMemo();
    b3->Height = 2 * h;
    b3->Width = middle;
    b3->Font.Size = 9;
    b3->VAlign = report::vaCenter;
    b3->HAlign = report::haCenter;
    b3->GapX = 1;
    b3->Text = QStringLiteral("|");
    MemoView* b4 = box(report::haLeft, rightUpper);
    MemoView* b5 = box(report::haLeft, rightLower);

    // The half width: the widest of the four text boxes (empty ones count with their gaps);
    // a width replaces it only when strictly greater.
    double w = 0;
    for (const MemoView* b : {b1, b2, b4, b5}) {
        const double measured = b->CalcWidth();
        if (measured > w)
            w = measured;
    }
    const double slot = mm(codes.slotMm);
    b1->Width = w; b1->Left = slot; b1->Top = 0;
    b2->Width = w; b2->Left = b1->Left; b2->Top = h;
    b3->Left = b1->Left + w; b3->Top = 0;
    b4->Width = w; b4->Left = b1->Left + w + middle; b4->Top = 0;
    b5->Width = w; b5->Left = b4->Left; b5->Top = h;

    // The 3 mm ends equal the side margins: the printable width is exactly W + middle + W
    // (and the codes' slots).
    page->PaperWidth = report::Mm(toMm(side + slot + w + middle + w + slot + side));
    if (codes.left)
        addCodeBox(*page, *codes.left, std::max(toMm(side), codes.left->quietDots * kDotMm));
    if (codes.right)
        addCodeBox(*page, *codes.right, toMm(side + slot + w + middle + w) + codes.right->quietDots * kDotMm);
    return page->PaperWidth.value();
}

} // namespace LabelLayout::detail
