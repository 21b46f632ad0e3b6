/*
 * Renders prepared pages to PNG images and writes them to disk. exportPng first refuses an empty
 * report, a resolution out of range or a page of too many pixels, so nothing is written for a
 * request that fails these checks. It then hands a callback that renders and encodes one page to
 * the safe writers; for several pages the names come from pngFileNames.
 */
#include "PngExport.h"

#include "Renderer.h"
#include "SafeFile.h"
#include "Units.h"

#include <QFile>
#include <QFileInfo>
#include <QImageWriter>

#include <cmath>

namespace report {

QStringList pngFileNames(const QString& path, int pageCount)
{
    if (pageCount <= 1)
        return {path};
    const QFileInfo info(path);
    QString stem = path;
    QString suffix;
    if (!info.suffix().isEmpty()) {
        suffix = QLatin1Char('.') + info.suffix();
        // Only the last suffix moves behind the number: for "a/labels.png" with 12 pages the first
        // name is "a/labels-01.png". A path without a suffix gets the number at its end.
        stem.chop(suffix.size());
    }
    const int digits = int(QString::number(pageCount).size());
    QStringList out;
    out.reserve(pageCount);
    for (int i = 1; i <= pageCount; ++i)
        out << stem + QLatin1Char('-') + QStringLiteral("%1").arg(i, digits, 10, QLatin1Char('0')) + suffix;
    return out;
}

QString exportPng(const PreparedReport& report, const QString& path, int dpi)
{
    if (report.pages.empty())
        return QStringLiteral("There are no pages to export.");
    if (dpi < kMinPngDpi || dpi > kMaxPngDpi)
        return QStringLiteral("The resolution must be between %1 and %2 dpi.").arg(kMinPngDpi).arg(kMaxPngDpi);
    const double scale = units::scaleForDpi(dpi);
    for (std::size_t i = 0; i < report.pages.size(); ++i) {
        const PreparedPage p = report.pages[i];
        // Each side is rounded up to whole pixels before multiplying, and the loop covers the
        // whole report before the first page is drawn.
        if (std::ceil(p.widthUnits() * scale) * std::ceil(p.heightUnits() * scale) > kMaxRenderPixels)
            return QStringLiteral("Page %1 is too large to export at %2 dpi; choose a lower resolution.")
                .arg(i + 1).arg(dpi);
    }
    const auto writePage = [&](int i, QIODevice& out) {
        const QImage image = renderPage(report.pages[std::size_t(i)], dpi).convertToFormat(QImage::Format_RGB32);
        QImageWriter writer(&out, "png");
        return writer.write(image);
    };
    // One page is one file, written as a PDF is (a pipe or device at its name included).
    if (report.pages.size() == 1)
        return writeFileSafely(path, [&](QIODevice& out) { return writePage(0, out); });
    // All pages are written before any replaces an earlier file of its name.
    return writeFilesTogether(pngFileNames(path, int(report.pages.size())), writePage);
}

} // namespace report
