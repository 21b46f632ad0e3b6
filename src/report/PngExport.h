#pragma once

#include "PreparedReport.h"

#include <QString>
#include <QStringList>

namespace report {

inline constexpr int kMinPngDpi = 36;
inline constexpr int kMaxPngDpi = 2400;

// The files a PNG export of `pageCount` pages writes for a chosen name: the name itself for
// one page, otherwise the name with the page number before the suffix ("labels-07.png"),
// zero-filled to the digits of the count.
QStringList pngFileNames(const QString& path, int pageCount);

// One PNG per page at `dpi` (pixels per inch, also stored in the file). Empty on success,
// otherwise one sentence; on failure none of this export's files is left behind.
[[nodiscard]] QString exportPng(const PreparedReport& report, const QString& path, int dpi);

} // namespace report
