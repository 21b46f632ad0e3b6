#pragma once

#include "ReportModel.h"

#include <initializer_list>

namespace LabelLayout::detail {

// Below this the print is no longer read reliably.
inline constexpr int kSmallestFitPoints = 4;

// Numbers typed into the dialogs have no upper bound, so a box of fixed width may get a
// text wider than the one it was drawn for; wrapped, its lines would leave the box. Such
// texts are set one point smaller at a time, all the boxes given at one size, until each
// lies on one line within `room` units of its box's left edge. One that still does not fit
// at the smallest size stays on one line and shows its beginning.
void fitOnOneLine(std::initializer_list<report::MemoView*> boxes, double room);

} // namespace LabelLayout::detail
