#pragma once

#include "PreparedReport.h"
#include "ReportModel.h"

#include <functional>
#include <memory>

// The report host of a window that makes labels: the one report every label run clears,
// fills and previews, and whoever shows the prepared output (the preview window in the
// program, a recorder in tests). The window owns it and hands it to its dialogs.
class TReport {
public:
    using Viewer = std::function<void(const std::shared_ptr<const report::PreparedReport>&)>;

    TReport() = default;
    explicit TReport(Viewer viewer);
    TReport(const TReport&) = delete;
    TReport& operator=(const TReport&) = delete;

    report::Report frxReport;

    // Prepares every page afresh and hands the result to the viewer; returns when the
    // viewer is done. The output lives as long as the viewer keeps it.
    void ShowReport();

    // A run: the report cleared, `fill` adds the pages, then ShowReport.
    template <class Fill>
    void showPages(Fill fill)
    {
        frxReport.Clear();
        fill(frxReport);
        ShowReport();
    }

    // Puts another viewer in place; returns the one it replaced.
    Viewer setViewer(Viewer viewer);

private:
    Viewer FViewer;
};
