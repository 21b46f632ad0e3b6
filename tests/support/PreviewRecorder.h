#pragma once

#include "PreparedReport.h"
#include "ReportModel.h"
#include "uReport.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// Stands in for the preview window of a report host while it lives: records each prepared
// report that the host's ShowReport hands over, so a test can read the pages a dialog made.
class PreviewRecorder {
public:
    explicit PreviewRecorder(TReport& host);
    PreviewRecorder(const PreviewRecorder&) = delete;
    PreviewRecorder& operator=(const PreviewRecorder&) = delete;
    ~PreviewRecorder();

    int shows() const { return int(FShown.size()); }
    // The report of the last ShowReport; null when none.
    std::shared_ptr<const report::PreparedReport> last() const;
    int pageCount() const;
    // The text of every box of a page, in order of creation.
    QStringList pageTexts(int page) const;
    // For one-box pages: the text of each page.
    QStringList firstTexts() const;

    // Runs while the "preview" is open, e.g. to check the dialog is still showing.
    std::function<void(const report::PreparedReport&)> onShow;

private:
    std::vector<std::shared_ptr<const report::PreparedReport>> FShown;
    TReport* FHost = nullptr;
    TReport::Viewer FPrevious;
};
