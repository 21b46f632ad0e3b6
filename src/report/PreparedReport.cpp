#include "PreparedReport.h"

#include "Units.h"

namespace report {

PreparedPage PreparedPage::fromPage(const ReportPage& page)
{
    PreparedPage out;
    out.orientation = page.orientation();
    out.paperWidth = page.PaperWidth;
    out.paperHeight = page.PaperHeight;
    out.leftMargin = page.LeftMargin;
    out.topMargin = page.TopMargin;
    out.rightMargin = page.RightMargin;
    out.bottomMargin = page.BottomMargin;
    out.boxes.reserve(page.memos().size());
    for (const auto& memo : page.memos())
        out.addBox(*memo);
    return out;
}

void PreparedPage::addBox(const MemoView& memo)
{
    PreparedBox pb{memo, {}};
    if (memo.Align == baCenter) {
        const double printable = units::mm(paperWidth - leftMargin - rightMargin);
        pb.box.Left = (printable - memo.Width) / 2;
    }
    pb.lines = TextLayout::layout(pb.box);
    boxes.push_back(std::move(pb));
}

std::shared_ptr<const PreparedReport> Report::Prepare() const
{
    auto out = std::make_shared<PreparedReport>();
    out->pages.reserve(pages().size());
    for (const auto& page : pages())
        out->pages.push_back(PreparedPage::fromPage(*page));
    return out;
}

double PreparedPage::widthUnits() const { return units::mm(paperWidth); }
double PreparedPage::heightUnits() const { return units::mm(paperHeight); }

} // namespace report
