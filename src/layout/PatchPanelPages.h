#pragma once

#include "LabelFields.h"
#include "Labels.Types.h"
#include "ReportModel.h"

#include <QString>
#include <QStringList>

#include <optional>

// A strip over a patch panel: one tape label as long as the run of ports, a block centred
// over every port, thin marks between blocks and a heavy mark between groups.
namespace LabelLayout {

inline constexpr double kMaxStripMm = 1000;      // what the tape printers feed
inline constexpr double kPanelSeparatorUnits = 1;
inline constexpr double kPanelGroupMarkUnits = 2.5;
inline constexpr double kPanelTextGapUnits = 2;  // between a text and its block's edges

} // namespace LabelLayout

// The texts of the ports, in order: the numbered series or the typed lines (a tab starts a
// block's next line). Empty when the series cannot be numbered.
QStringList patchPanelPortTexts(const TRec_PatchPanel& rec);

// Where block i's centre lies from the strip's start, and the strip's length, in mm.
double patchPanelBlockCentreMm(const TRec_PatchPanel& rec, int port);
double patchPanelLengthMm(const TRec_PatchPanel& rec, int ports);

// The font size every block is set in: the largest, up to the tape's, in which every text
// fits its block; 0 when one does not fit even at the smallest.
int patchPanelFontSize(const TRec_PatchPanel& rec, const QStringList& texts);

// The checks a strip must pass, in their order; the first failure or none. The limits and
// the fields' names are the table's (LabelFields.h); the item is the port at fault.
[[nodiscard]] std::optional<TRefusal<TPanelField>> CheckPatchPanel(const TRec_PatchPanel& rec);

// Adds the strip as one page (a record that passed CheckPatchPanel). The caller clears the
// report first and shows the preview after.
void AddPatchPanelPages(report::Report& report, const TRec_PatchPanel& rec);
