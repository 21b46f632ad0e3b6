/*
 * Builds report models in code and returns what Prepare() makes of them, as shared read-only
 * results. Each function fills a local Report page by page and prepares it after the last page is
 * in, so callers hold the prepared result and not the model. No state is shared between calls. The
 * order of pages matters to callers that pick a page by its index: a page added in the middle
 * moves those after it.
 */
#include "ReportFixtures.h"

#include "LabelLayout.h"
#include "ReportModel.h"
#include "Units.h"

namespace fixtures {

using report::units::mm;

std::shared_ptr<const report::PreparedReport> tapeRun(const QStringList& texts)
{
    report::Report r;
    for (const QString& t : texts)
        LabelLayout::AddTape9mmPage(r, t, 16);
    return r.Prepare();
}

std::shared_ptr<const report::PreparedReport> blockSheets(int pages, int rows, int columns)
{
    report::Report r;
    for (int p = 0; p < pages; ++p) {
        report::ReportPage* page = r.AddPage();
        // The cells split the printable area evenly and without gaps: 20 columns make each cell a
        // twentieth of the printable width.
        const double w = page->printableWidthUnits() / columns;
        const double h = page->printableHeightUnits() / rows;
        for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < columns; ++x) {
                report::MemoView* m = page->AddMemo();
                m->SetBounds(x * w, y * h, w, h);
                m->Frame.Typ = report::ftAll;
                m->Font.Size = 7;
                m->HAlign = report::haCenter;
                m->VAlign = report::vaCenter;
                // Numbers run along the rows and start again at 1 on each page: with 20 columns, y
                // = 1 and x = 0 gives 21.
                m->Text = QString::number(y * columns + x + 1);
            }
        }
    }
    return r.Prepare();
}

std::shared_ptr<const report::PreparedReport> everyProperty()
{
    report::Report r;
    LabelLayout::AddTape12mmPage(r, QStringLiteral("SKN+001 Ørsted ÄÖÜ €"), 14);
    LabelLayout::AddTape9mmPage(r, QStringLiteral("IP 192.168.1.91"), 16);

    report::ReportPage* page = r.AddPage();
    page->SetOrientation(report::poLandscape);
    page->PaperWidth = report::Mm(90.25);
    page->PaperHeight = report::Mm(12);
    page->LeftMargin = report::Mm(1.5);
    page->TopMargin = report::Mm(0.5);
    page->RightMargin = report::Mm(2);
    page->BottomMargin = report::Mm(0.25);
    report::MemoView* a = page->AddMemo();
    a->SetBounds(0, 0, mm(28), mm(11));
    a->Font.Size = 12;
    a->Font.Style = report::fsBold;
    a->Frame.Typ = report::ftLeft | report::ftBottom;
    a->HAlign = report::haRight;
    a->VAlign = report::vaBottom;
    a->Text = QStringLiteral("TF 12\r\nROUTE-A");
    report::MemoView* b = page->AddMemo();
    // Too narrow for its text at this size, so the text wraps; its last character needs a
    // surrogate pair in UTF-16.
    b->SetBounds(mm(50), mm(0.5), mm(30), mm(9));
    b->Font.Size = 6;
    b->GapX = 0.5;
    b->GapY = 0;
    b->LineSpacing = 1.25;
    b->Text = QStringLiteral("a long line that has to wrap inside its narrow box \U0001F600");
    report::MemoView* c = page->AddMemo();
    c->SetBounds(0, mm(1), mm(8), mm(4));
    c->Align = report::baCenter;
    c->WordWrap = false;
    c->Frame.Typ = report::ftAll;
    c->Frame.Width = 0.5;
    c->Text = QStringLiteral("|");

    report::ReportPage* sheet = r.AddPage();   // A4 portrait
    report::MemoView* d = sheet->AddMemo();
    d->SetBounds(10, 20, 300, 40);
    d->HAlign = report::haCenter;
    d->VAlign = report::vaCenter;
    d->Text = QStringLiteral("RXI T&P Labels");
    return r.Prepare();
}

} // namespace fixtures
