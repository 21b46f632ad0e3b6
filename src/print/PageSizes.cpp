/*
 * Matches a cassette's medium to one of the page sizes a tape driver offers. pageSizeFor makes the
 * choice, and both other functions rest on it: pageWidthFor takes its width or falls back to the
 * medium's own, and missingPageSize turns its null result into a sentence. Nothing is kept between
 * calls, and the returned pointer points into the PrinterInfo passed in, so it lasts no longer
 * than that list.
 */
#include "PageSizes.h"

#include "QuotedText.h"

#include <QStringList>

#include <cmath>

namespace printing {
namespace {

constexpr int kSizesNamed = 6;   // sizes a warning lists before "and N more"

long wholeMm(report::Points width)
{
    return std::lround(width.toMm().value());
}

} // namespace

const TapePageSize* pageSizeFor(const PrinterInfo& printer, const report::Medium& medium)
{
    const TapePageSize* best = nullptr;
    const report::Points own = medium.paperHeight.toPoints();
    for (const TapePageSize& s : printer.tapeSizes) {
        if (wholeMm(s.width) != medium.statusWidth)
            continue;
        // The strict comparison keeps the size listed first when two are equally near.
        if (!best || abs(s.width - own) < abs(best->width - own))
            best = &s;
    }
    return best;
}

report::Mm pageWidthFor(const PrinterInfo& printer, const report::Medium& medium)
{
    const TapePageSize* offered = pageSizeFor(printer, medium);
    return offered ? offered->width.toMm() : medium.paperHeight;
}

QString missingPageSize(const PrinterInfo& printer, const report::Medium& medium)
{
    // Past this line the driver lists at least one size, which names.back() below relies on.
    if (printer.tapeSizes.empty() || pageSizeFor(printer, medium))
        return {};
    QStringList names;
    const int shown = std::min<int>(kSizesNamed, int(printer.tapeSizes.size()));
    for (int i = 0; i < shown; ++i) {
        const QString name = QString::fromUtf8(printer.tapeSizes[std::size_t(i)].name);
        // A driver's keyword is short; a long one is shown as its head.
        names << (name.size() > report::kQuotedHead ? report::quotedText(name) : name);
    }
    // With 8 sizes, 6 are named and the sentence ends "and 2 more".
    const int more = int(printer.tapeSizes.size()) - shown;
    QString offered;
    if (more > 0)
        offered = names.join(QStringLiteral(", ")) + QStringLiteral(" and %1 more").arg(more);
    else if (names.size() == 1)
        offered = names.front();
    else
        offered = names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + names.back();
    const QString what = medium.tube() ? report::mediumText(medium) : report::mediumText(medium) + QStringLiteral(" tape");
    return QStringLiteral("The printer \"%1\" offers no page size for %2; it offers %3.").arg(printer.name, what, offered);
}

} // namespace printing
