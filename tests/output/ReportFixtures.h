#pragma once

#include "PreparedReport.h"

#include <QStringList>

#include <memory>

// Reports as the label runs make them, for the output and preview tests.
namespace fixtures {

// One 9 mm tape label per text (16 pt), each as long as its text.
std::shared_ptr<const report::PreparedReport> tapeRun(const QStringList& texts);
// A4 sheets of framed strip cells (rows x columns per page), each cell numbered.
std::shared_ptr<const report::PreparedReport> blockSheets(int pages, int rows, int columns);
// Pages that use every box property: aligns, frames, bold, wrapping, several lines,
// text outside Latin-1, a centred box, both orientations and 12 mm tape.
std::shared_ptr<const report::PreparedReport> everyProperty();

} // namespace fixtures
