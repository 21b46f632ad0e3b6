#include "LabelLayout.h"

#include "Units.h"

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
constexpr double kLeadMm = 4;   // blank tape before and after the text box

void addTapePage(report::Report& report, const QString& labelText, int fontSize, const TapeGeometry& g)
{
    double w = 0;
    {
        report::MemoView measure;
        measure.Font.Size = fontSize;
        measure.VAlign = report::vaCenter;
        measure.HAlign = report::haLeft;
        measure.GapX = 1;
        measure.Text = labelText;
        w = measure.CalcWidth();
    }

    report::ReportPage* page = report.AddPage();
    page->SetOrientation(report::poLandscape);
    page->PaperHeight = g.paperHeight;
    page->PaperWidth = toMm(w) + kLeadMm + kLeadMm;
    page->BottomMargin = 1;
    page->LeftMargin = 1;
    page->TopMargin = g.topMargin;
    page->RightMargin = 1;

    report::MemoView* box = page->AddMemo();
    box->SetBounds(mm(3), 0, w, mm(g.boxHeight));
    box->Font.Size = fontSize;
    box->Align = report::baCenter;
    box->VAlign = report::vaCenter;
    box->HAlign = report::haCenter;
    box->GapX = 1;
    box->Text = labelText;
}

} // namespace

void AddTape9mmPage(report::Report& report, const QString& labelText, int fontSize)
{
    addTapePage(report, labelText, fontSize, kTape9);
}

void AddTape12mmPage(report::Report& report, const QString& labelText, int fontSize)
{
    addTapePage(report, labelText, fontSize, kTape12);
}

} // namespace LabelLayout
