#pragma once

#include "PreparedReport.h"

#include <QDateTime>
#include <QString>

// The preview's arithmetic and texts, kept apart from its widgets.
namespace preview {

inline constexpr double kMinZoom = 0.1;
inline constexpr double kMaxZoom = 16.0;

// The next larger (smaller) step of the zoom ladder.
double zoomIn(double zoom);
double zoomOut(double zoom);
// Zoom at which a length in report units fills `pixels` screen pixels (96 per inch at 1.0).
double zoomToFit(double unitsLength, int pixels);
// "100 %"
QString zoomText(double zoom);
// A typed zoom ("150", "150 %", "150%"): 0 when it is not a number in range.
double parseZoom(const QString& text);

// "42.33 × 9.00 mm"
QString pageSizeText(const report::PreparedPage& page);

// The path with `suffix` ("pdf") appended unless it already ends in it (any case).
QString withSuffix(const QString& path, const QString& suffix);
// A file name in `folder` that does not exist yet, named after the moment of export.
QString quickExportPath(const QString& folder, const QDateTime& when);

} // namespace preview
