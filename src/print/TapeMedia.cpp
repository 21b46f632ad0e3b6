/*
 * Sorts report pages into tape labels and sheets and sums up a selection of them for the print
 * path. tapeLabelOf judges a single page by its measurements, and describeRun gathers those
 * answers over the given indices into one RunInfo. tapeSpecFor and tapeText look a width up in the
 * table of media instead. Nothing here keeps state between calls.
 */
#include "TapeMedia.h"

#include "Media.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace printing {
namespace {

// Tape widths closer together than this count as one, so pages of 12.00 and 12.04 mm still make a
// single Tape run and not a Mixed one.
constexpr report::Mm kSameWidth{0.05};

} // namespace

std::optional<TapeSpec> tapeSpecFor(report::Mm width)
{
    const report::Medium* m = report::mediumOfPaper(width);
    if (!m)
        return std::nullopt;
    return TapeSpec{m->width, m->printable};
}

std::optional<TapeLabel> tapeLabelOf(const report::PreparedPage& page)
{
    if (page.paperWidth <= report::Mm(0) || page.paperHeight <= report::Mm(0))
        return std::nullopt;
    const bool landscape = page.orientation == report::poLandscape;
    const TapeLabel across{page.paperHeight, page.paperWidth, true};
    const TapeLabel down{page.paperWidth, page.paperHeight, false};
    // Orientation only settles which way is tried first. A portrait page 100 mm wide and 12 mm
    // high fails as `down`, because 100 exceeds 36.5, and is then taken as `across` with width 12
    // and length 100.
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
        // An index outside the report is passed over and has no effect on the kind; a list of
        // nothing else ends as Empty.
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
        // A negative index means no label has been met yet; of equally short labels the first is
        // kept.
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
    // The tape pages of a mixed run have filled these fields too, so they are cleared; `widths`
    // stays for the caller.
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
