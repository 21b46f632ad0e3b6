#pragma once

#include "PreparedReport.h"

class QWidget;

// Printing through the Windows print system (GDI) with the printer's own dialogs: every
// page gets its own paper size through the printer's device mode within one job, which the
// Brother tape drivers print each at its own length. Built on Windows only.
namespace printing::win {

bool printWithDialog(QWidget* parent, const report::PreparedReport& report);
void pageSetup(QWidget* parent);

} // namespace printing::win
