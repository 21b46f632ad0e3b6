/*
 * Prepares the report whether or not a viewer is set, and calls only a viewer that is set.
 */
#include "uReport.h"

#include <utility>

TReport::TReport(Viewer viewer)
    : FViewer(std::move(viewer))
{
}

void TReport::ShowReport()
{
    const std::shared_ptr<const report::PreparedReport> prepared = frxReport.Prepare();
    if (FViewer)
        FViewer(prepared);
}

TReport::Viewer TReport::setViewer(Viewer viewer)
{
    return std::exchange(FViewer, std::move(viewer));
}
