#pragma once

#include "PreparedReport.h"

class QWidget;

namespace printing {

// Asks for a printer, copies and a page range, then prints every page of the report on a
// sheet of its own size. Returns false when the user cancelled or printing failed (the
// failure has been shown).
bool printWithDialog(QWidget* parent, const report::PreparedReport& report);

// The printer's own page and driver settings.
void pageSetup(QWidget* parent);

} // namespace printing
