#pragma once

#include "CableLabel.h"
#include "LabelCodes.h"
#include "LabelFields.h"
#include "ReportModel.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

// The values of the "Print Ends" list, in its order.
QStringList cableFlagEnds();

// The checks an entry must pass before it joins the list, in their order; the first failure
// or none.
[[nodiscard]] std::optional<TRefusal<TCableField>> CheckCableLabel(const TCableLabel& entry);

// The flags of one entry: the flag of the end it names, or for "Both" the flag of point A
// (point A's designation on top) and then that of point B. The caller clears the report
// first and shows the preview after.
// With a code, each flag carries a code of its own end's designation.
void AddCableLabelPages(report::Report& report, const TCableLabel& entry,
                        LabelLayout::TCodeKind code = LabelLayout::TCodeKind::None);

// Whether the entry's flags can carry codes of that kind: nullopt when they can, else the
// point whose text no code of that kind carries on the flag's tape, and the sentence that
// says so, naming the entry as `entryName` ("Row 2").
[[nodiscard]] std::optional<TRefusal<TCableField>> CheckCableCodes(const TCableLabel& entry, LabelLayout::TCodeKind code,
                                                  const QString& entryName);
// The flags of every entry of the list, in its order.
void AddCableFlagsPages(report::Report& report, const std::vector<std::unique_ptr<TCableLabel>>& entries,
                        LabelLayout::TCodeKind code = LabelLayout::TCodeKind::None);
