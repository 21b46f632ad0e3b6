#pragma once

#include "PreparedReport.h"

class QWidget;

namespace printing {

// Asks for a printer, copies, a page range and the driver's options, warns when the
// printer's tape does not fit the run, then prints every page at its own size: tape labels
// each at its own length (in one job where the print system allows it), sheets as one job.
// Returns false when the user cancelled or printing failed (the failure has been shown).
bool printWithDialog(QWidget* parent, const report::PreparedReport& report);

// The printer's own page and driver settings, kept for the next prints of this program run.
void pageSetup(QWidget* parent);

} // namespace printing
