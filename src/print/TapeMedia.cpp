#include "TapeMedia.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace printing {
namespace {

// Printable band of each tape on Brother P-touch heads (the pins left unused on either side
// make up the rest), e.g. 50 of 128 pins at 180 dpi (7.06 mm) on 9 mm tape.
constexpr TapeSpec kTapes[] = {
    {3.5, 3.4}, {6, 4.5}, {9, 7.05}, {12, 9.85}, {18, 15.8}, {24, 18.0}, {36, 27.0},
};
constexpr double kWidthTolerance = 0.3;   // a 9.17 mm (26 pt) page is 9 mm tape

} // namespace

std::optional<TapeSpec> tapeSpecFor(double widthMm)
{
    for (const TapeSpec& t : kTapes) {
        if (std::abs(t.widthMm - widthMm) <= kWidthTolerance)
            return t;
    }
    return std::nullopt;
}

std::optional<TapeLabel> tapeLabelOf(const report::PreparedPage& page)
{
    if (page.paperWidth <= report::Mm(0) || page.paperHeight <= report::Mm(0))
        return std::nullopt;
    const bool landscape = page.orientation == report::poLandscape;
    const TapeLabel across{page.paperHeight.value(), page.paperWidth.value(), true};
    const TapeLabel down{page.paperWidth.value(), page.paperHeight.value(), false};
    const TapeLabel& first = landscape ? across : down;
    const TapeLabel& second = landscape ? down : across;
    if (first.widthMm <= kMaxTapeWidthMm)
        return first;
    if (second.widthMm <= kMaxTapeWidthMm)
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
        const bool known = std::any_of(info.widthsMm.begin(), info.widthsMm.end(),
                                       [&](double w) { return std::abs(w - label->widthMm) < 0.05; });
        if (!known)
            info.widthsMm.push_back(label->widthMm);
        info.tapeLengthMm += label->lengthMm;
        if (info.shortestPage < 0 || label->lengthMm < info.shortestMm) {
            info.shortestPage = index;
            info.shortestMm = label->lengthMm;
        }
    }
    std::sort(info.widthsMm.begin(), info.widthsMm.end());
    if (info.widthsMm.empty())
        info.kind = sheets ? RunKind::Sheet : RunKind::Empty;
    else if (sheets || info.widthsMm.size() > 1)
        info.kind = RunKind::Mixed;
    else {
        info.kind = RunKind::Tape;
        info.tapeWidthMm = info.widthsMm.front();
    }
    if (info.kind != RunKind::Tape) {
        info.shortestPage = -1;
        info.shortestMm = 0;
        info.tapeLengthMm = 0;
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

QString mmText(double mm)
{
    return QLocale::c().toString(std::round(mm * 10) / 10, 'g', 4) + QStringLiteral(" mm");
}

} // namespace printing

namespace printing {

QString tapeText(double widthMm)
{
    const auto spec = tapeSpecFor(widthMm);
    return mmText(spec ? spec->widthMm : widthMm);
}

} // namespace printing
