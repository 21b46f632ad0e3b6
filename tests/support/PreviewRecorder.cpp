/*
 * Swaps a recording viewer into a report host and gives the earlier viewer back on destruction.
 * The page readers all work on the latest report. The destructor still uses the host, so the host
 * must outlive the recorder.
 */
#include "PreviewRecorder.h"

PreviewRecorder::PreviewRecorder(TReport& host)
    : FHost(&host)
{
    FPrevious = host.setViewer(
        [this](const std::shared_ptr<const report::PreparedReport>& r) {
            // Stored before onShow runs, so the callback already finds this report through last().
            FShown.push_back(r);
            if (onShow)
                onShow(*r);
        });
}

PreviewRecorder::~PreviewRecorder()
{
    FHost->setViewer(std::move(FPrevious));
}

std::shared_ptr<const report::PreparedReport> PreviewRecorder::last() const
{
    return FShown.empty() ? nullptr : FShown.back();
}

int PreviewRecorder::pageCount() const
{
    return last() ? int(last()->pages.size()) : 0;
}

QStringList PreviewRecorder::pageTexts(int page) const
{
    QStringList out;
    // Pages count from 0; a page out of range gives an empty list.
    if (!last() || page < 0 || page >= pageCount())
        return out;
    for (const auto& b : last()->pages[std::size_t(page)].boxes)
        out << b.box.Text;
    return out;
}

QStringList PreviewRecorder::firstTexts() const
{
    QStringList out;
    for (int i = 0; i < pageCount(); ++i) {
        const QStringList t = pageTexts(i);
        out << (t.isEmpty() ? QString() : t.front());
    }
    return out;
}
