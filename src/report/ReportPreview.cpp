// The hand-over of prepared output to the preview: the one place where the model, the
// prepared output and the preview handler meet.
#include "PreparedReport.h"
#include "ReportModel.h"

#include <utility>

namespace report {
namespace {

Report::PreviewHandler& previewHandler()
{
    static Report::PreviewHandler handler;
    return handler;
}

} // namespace

void Report::ShowReport()
{
    const std::shared_ptr<const PreparedReport> prepared = Prepare();
    if (const auto& handler = previewHandler())
        handler(prepared);
}

Report::PreviewHandler Report::setPreviewHandler(PreviewHandler handler)
{
    return std::exchange(previewHandler(), std::move(handler));
}

} // namespace report
