/*
 * Stateless helpers for the preview's zoom steps, its texts and its output paths. PreviewDialog
 * passes in the view's zoom, typed text or a path and applies the result.
 */
#include "PreviewLogic.h"

#include "Units.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>

namespace preview {
namespace {

constexpr std::array<double, 15> kSteps{0.1, 0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0,
                                        4.0, 5.0, 6.0, 8.0, 12.0, 16.0};
// Keeps rounding errors from counting as a step: 0.7499999999 zooms in to 1.0, not to 0.75.
constexpr double kEpsilon = 1e-6;

} // namespace

double zoomIn(double zoom)
{
    for (double s : kSteps)
        if (s > zoom + kEpsilon)
            return s;
    return kMaxZoom;
}

double zoomOut(double zoom)
{
    for (auto it = kSteps.rbegin(); it != kSteps.rend(); ++it)
        if (*it < zoom - kEpsilon)
            return *it;
    return kMinZoom;
}

// Pixels per unit, held within the zoom limits; a length or room of zero or less gives 1.0.
double zoomToFit(double unitsLength, int pixels)
{
    if (unitsLength <= 0 || pixels <= 0)
        return 1.0;
    return std::clamp(double(pixels) / unitsLength, kMinZoom, kMaxZoom);
}

QString zoomText(double zoom)
{
    return QStringLiteral("%1 %").arg(std::lround(zoom * 100));
}

double parseZoom(const QString& text)
{
    // "75", "75%" and " 75 % " all give 0.75; 0 means rejected.
    QString t = text.trimmed();
    if (t.endsWith(QLatin1Char('%')))
        t.chop(1);
    bool ok = false;
    const double percent = t.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(percent))
        return 0;
    const double zoom = percent / 100;
    if (zoom < kMinZoom - kEpsilon || zoom > kMaxZoom + kEpsilon)
        return 0;
    return zoom;
}

QString pageSizeText(const report::PreparedPage& page)
{
    return QStringLiteral("%1 × %2 mm").arg(page.paperWidth.value(), 0, 'f', 2).arg(page.paperHeight.value(), 0, 'f', 2);
}

QString withSuffix(const QString& path, const QString& suffix)
{
    // The comparison ignores case, so "Labels.PDF" stays as it is, while "Labels.v2" becomes
    // "Labels.v2.pdf".
    if (path.isEmpty() || QFileInfo(path).suffix().compare(suffix, Qt::CaseInsensitive) == 0)
        return path;
    return path + QLatin1Char('.') + suffix;
}

QString quickExportPath(const QString& folder, const QDateTime& when)
{
    const QString base = QDir(folder).filePath(QStringLiteral("Labels ") + when.toString(QStringLiteral("yyyy-MM-dd hhmmss")));
    QString path = base + QStringLiteral(".pdf");
    // A second export within the same second gets " (2)" before the suffix, the next " (3)".
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = base + QStringLiteral(" (%1).pdf").arg(n);
    return path;
}

} // namespace preview
