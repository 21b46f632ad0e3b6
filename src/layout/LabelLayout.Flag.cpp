#include "LabelLayout.h"

#include "Units.h"

namespace LabelLayout {

double AddCableFlagPage(report::Report& report, const QString& upperText, const QString& lowerText,
                        int diameter, int margin, bool bothSides)
{
    using report::MemoView;
    using report::units::mm;
    using report::units::toMm;

    // The segment round the cable: its circumference (3.15 x diameter) plus a margin
    // either side.
    const double wrapMm = 2.0 * margin + 3.15 * diameter;
    const double side = mm(3);
    const double wrap = mm(wrapMm);
    const double h = mm(3.5);

    report::ReportPage* page = report.AddPage();
    page->SetOrientation(report::poLandscape);
    page->PaperHeight = 9;
    page->PaperWidth = 35 + wrapMm + 35;
    page->BottomMargin = 1;
    page->LeftMargin = 3;
    page->TopMargin = 1;
    page->RightMargin = 3;

    auto textBox = [&](report::THAlign align, const QString& text) {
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
    MemoView* b1 = textBox(report::haRight, upperText);
    MemoView* b2 = textBox(report::haRight, lowerText);
    MemoView* b3 = page->AddMemo();
    b3->Height = 2 * h;
    b3->Width = wrap;
    b3->Font.Size = 9;
    b3->VAlign = report::vaCenter;
    b3->HAlign = report::haCenter;
    b3->GapX = 1;
    b3->Text = QStringLiteral("|");
    MemoView* b4 = textBox(report::haLeft, QString());
    MemoView* b5 = textBox(report::haLeft, QString());
    if (bothSides) {
        b4->Text = upperText;
        b5->Text = lowerText;
    }

    double w = 0;
    for (const MemoView* b : {b1, b2, b4, b5}) {
        const double measured = b->CalcWidth();
        if (measured > w)
            w = measured;
    }
    b1->Width = w; b1->Left = 0; b1->Top = 0;
    b2->Width = w; b2->Left = b1->Left; b2->Top = h;
    b3->Left = b1->Left + w; b3->Top = 0;
    b4->Width = w; b4->Left = b1->Left + w + wrap; b4->Top = 0;
    b5->Width = w; b5->Left = b4->Left; b5->Top = h;

    page->PaperWidth = toMm(side + w + wrap + w + side);
    return page->PaperWidth;
}

} // namespace LabelLayout
