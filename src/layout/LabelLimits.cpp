/*
 * Measures laid-out pages against the label limits and words the result. firstPageOverLimits walks
 * the pages in order, takes each one's text total from pageTextLength and its longer side in
 * millimetres, and stops at the first page past a limit. overLimitsMessage turns that finding into
 * a sentence.
 */
#include "LabelLimits.h"

#include <algorithm>

namespace LabelLimits {

using namespace report::limits;

qsizetype pageTextLength(const report::ReportPage& page)
{
    const report::MemoList boxes = page.memos();
    qsizetype n = 0;
    for (std::size_t i = 0; i < boxes.size(); ++i)
        n += boxes.textLength(i);
    return n;
}

std::optional<TPageOverLimits> firstPageOverLimits(const report::Report& report)
{
    const auto& pages = report.pages();
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const report::ReportPage& p = *pages[i];
        const double lengthMm = std::max(p.PaperWidth, p.PaperHeight).value();
        // Text is tested first, so a page past both limits is reported for its characters. A value
        // equal to a limit passes.
        if (pageTextLength(p) > kMaxLabelTextLength)
            return TPageOverLimits{qsizetype(i), true, lengthMm};
        if (lengthMm > kMaxPaperMm)
            return TPageOverLimits{qsizetype(i), false, lengthMm};
    }
    return std::nullopt;
}

QString overLimitsMessage(const QString& what, const TPageOverLimits& over)
{
    if (over.tooManyCharacters)
        return QStringLiteral("%1 would make a label of more than %2 characters, more than a label can carry")
            .arg(what)
            .arg(kMaxLabelTextLength);
    return QStringLiteral("%1 would make a label %2 m long, longer than the %3 m a label can be")
        .arg(what)
        .arg(over.lengthMm / 1000, 0, 'f', 2)
        .arg(kMaxPaperMm / 1000);
}

} // namespace LabelLimits
