#pragma once

#include "PreparedReport.h"

#include <QString>

class QIODevice;

namespace report {

// One PDF page per report page, each exactly the page's own size, the embedded font
// embedded, text kept as text (searchable and copyable).
// Writes to a device; false when the device refused the data or cairo could not draw a
// page, in which case `tooLargePage` (when given) says which page was too large, else -1.
bool writePdf(const PreparedReport& report, QIODevice& out, int* tooLargePage = nullptr);

// Writes a PDF file safely (see writeFileSafely). Empty on success, otherwise one sentence.
[[nodiscard]] QString exportPdf(const PreparedReport& report, const QString& path);

} // namespace report
