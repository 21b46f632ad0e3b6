#pragma once

#include "PreparedReport.h"

#include <QString>

class QIODevice;

namespace report {

// One PDF page per report page, each exactly the page's own size, the embedded font
// embedded, text kept as text (searchable and copyable).
// Writes to a device; false when the device refused the data.
bool writePdf(const PreparedReport& report, QIODevice& out);

// Writes a PDF file safely (see writeFileSafely). Empty on success, otherwise one sentence.
QString exportPdf(const PreparedReport& report, const QString& path);

} // namespace report
