#include "TapeMedia.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace printing {
namespace {

// Printable band of each tape on Brother P-touch heads (the pins left unused on either side
// make up the rest), e.g. 50 of 128 pins at 180 dpi (7.06 mm) on 9 mm tape.
constexpr TapeSpec kTapes[] = {
    {report::Mm(3.5), report::Mm(3.4)}, {report::Mm(6), report::Mm(4.5)},
    {report::Mm(9), report::Mm(7.05)},  {report::Mm(12), report::Mm(9.85)},
    {report::Mm(18), report::Mm(15.8)}, {report::Mm(24), report::Mm(18.0)},
    {report::Mm(36), report::Mm(27.0)},
};
constexpr report::Mm kWidthTolerance{0.3};   // a 9.17 mm (26 pt) page is 9 mm tape
constexpr report::Mm kSameWidth{0.05};

} // namespace

std::optional<TapeSpec> tapeSpecFor(report::Mm width)
{
    for (const TapeSpec& t : kTapes) {
        if (abs(t.width - width) <= kWidthTolerance)
            return t;
    }
    return std::nullopt;
}

std::optional<TapeLabel> tapeLabelOf(const report::PreparedPage& page)
{
    if (page.paperWidth <= report::Mm(0) || page.paperHeight <= report::Mm(0))
        return std::nullopt;
    const bool landscape = page.orientation == report::poLandscape;
    const TapeLabel across{page.paperHeight, page.paperWidth, true};
    const TapeLabel down{page.paperWidth, page.paperHeight, false};
    const TapeLabel& first = landscape ? across : down;
    const TapeLabel& second = landscape ? down : across;
    if (first.width <= kMaxTapeWidth)
        return first;
    if (second.width <= kMaxTapeWidth)
        return second;
    return std::nullopt;
}

RunInfo describeRun(const report::PreparedReport& report, const std::vector<int>& pages)
{
    RunInfo info;
    bool sheets = false;
    for (int index : pages) {
        if (index < 0 || index >= int(report.pages.size()))
            continue;
        const auto label = tapeLabelOf(report.pages[std::size_t(index)]);
        if (!label) {
            sheets = true;
            continue;
        }
        const bool known = std::any_of(info.widths.begin(), info.widths.end(),
                                       [&](report::Mm w) { return abs(w - label->width) < kSameWidth; });
        if (!known)
            info.widths.push_back(label->width);
        info.tapeLength += label->length;
        if (info.shortestPage < 0 || label->length < info.shortest) {
            info.shortestPage = index;
            info.shortest = label->length;
        }
    }
    std::sort(info.widths.begin(), info.widths.end());
    if (info.widths.empty())
        info.kind = sheets ? RunKind::Sheet : RunKind::Empty;
    else if (sheets || info.widths.size() > 1)
        info.kind = RunKind::Mixed;
    else {
        info.kind = RunKind::Tape;
        info.tapeWidth = info.widths.front();
    }
    if (info.kind != RunKind::Tape) {
        info.shortestPage = -1;
        info.shortest = report::Mm(0);
        info.tapeLength = report::Mm(0);
    }
    return info;
}

std::vector<int> allPages(const report::PreparedReport& report)
{
    std::vector<int> out(report.pages.size());
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = int(i);
    return out;
}

QString mmText(report::Mm length)
{
    return QLocale::c().toString(std::round(length.value() * 10) / 10, 'g', 4) + QStringLiteral(" mm");
}

} // namespace printing

namespace printing {

QString tapeText(report::Mm width)
{
    const auto spec = tapeSpecFor(width);
    return mmText(spec ? spec->width : width);
}

} // namespace printing
