#pragma once

#include "Labels.Types.h"
#include "ReportModel.h"

#include <QString>
#include <QStringList>

#include <optional>

// A strip over a patch panel: one tape label as long as the run of ports, a block centred
// over every port, thin marks between blocks and a heavy mark between groups.
namespace LabelLayout {

inline constexpr int kMaxPanelPorts = 96;
inline constexpr double kMinPanelPitchMm = 5;
inline constexpr double kMaxPanelPitchMm = 50;
inline constexpr int kMaxPanelGroup = 48;
inline constexpr double kMaxPanelGapMm = 50;    // a group gap, the lead and the tail
inline constexpr double kMaxStripMm = 1000;      // what the tape printers feed
inline constexpr double kPanelSeparatorUnits = 1;
inline constexpr double kPanelGroupMarkUnits = 2.5;
inline constexpr double kPanelTextGapUnits = 2;  // between a text and its block's edges

} // namespace LabelLayout

// Which value a failed check is about (the dialog moves the focus there).
enum class TPanelField { First, Count, Step, Ports, Pitch, Group, GroupGap, Lead, Tail };

struct TPanelCheckFailure {
    TPanelField field = TPanelField::Ports;
    QString message;
    int port = -1;   // the port the sentence names, from 0; -1 for none
};

// The texts of the ports, in order: the numbered series or the typed lines (a tab starts a
// block's second line). Empty when the series cannot be numbered.
QStringList patchPanelPortTexts(const TRec_PatchPanel& rec);

// Where block i's centre lies from the strip's start, and the strip's length, in mm.
double patchPanelBlockCentreMm(const TRec_PatchPanel& rec, int port);
double patchPanelLengthMm(const TRec_PatchPanel& rec, int ports);

// The font size every block is set in: the largest, up to the tape's, in which every text
// fits its block; 0 when one does not fit even at the smallest.
int patchPanelFontSize(const TRec_PatchPanel& rec, const QStringList& texts);

// The checks a strip must pass, in their order; the first failure or none.
std::optional<TPanelCheckFailure> CheckPatchPanel(const TRec_PatchPanel& rec);

// Adds the strip as one page (a record that passed CheckPatchPanel). The caller clears the
// report first and shows the preview after.
void AddPatchPanelPages(report::Report& report, const TRec_PatchPanel& rec);
