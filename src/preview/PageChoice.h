#pragma once

#include "PreparedReport.h"

#include <QString>

#include <memory>
#include <utility>
#include <vector>

// The pages chosen in the preview's page list, without any widget: which pages they are,
// the run they make for printing and export, and how they are named to the user.
namespace preview {

// Page indices from ranges of rows (first, last; inclusive, in any order, overlapping or
// reaching past the report): ascending, each once, only pages of the report.
std::vector<int> chosenPages(const std::vector<std::pair<int, int>>& rows, int pageCount);

// The run that printing and export take: only the chosen pages (as chosenPages gives them),
// in the report's order and sharing its boxes; the whole report itself when nothing (or
// every page) is chosen.
std::shared_ptr<const report::PreparedReport> chosenRun(const std::shared_ptr<const report::PreparedReport>& whole,
                                                        const std::vector<int>& chosen);

// "1 label", "3 labels" for tape, "2 sheets" for sheets, "4 pages" for the two together.
QString pageCountText(const report::PreparedReport& report, const std::vector<int>& pages);

// The Print command's caption: "Print…" for the whole run, "Print 1 label…" for a choice.
QString printCaption(const report::PreparedReport& report, const std::vector<int>& chosen);

// "1 of 100 labels chosen"; empty when nothing is chosen.
QString choiceText(const report::PreparedReport& report, const std::vector<int>& chosen);

} // namespace preview
