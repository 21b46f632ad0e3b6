#pragma once

#include "PreparedReport.h"

class QWidget;

namespace printing {

// Printing through Qt's own print dialog and devices, where no print system of ours is
// there (a build without CUPS): every page is sent at its own size, which Qt's PDF writer
// keeps (to whole points).
bool qtPrintWithDialog(QWidget* parent, const report::PreparedReport& report);
void qtPageSetup(QWidget* parent);

} // namespace printing
