#include "PageView.h"

#include "Renderer.h"
#include "Units.h"

#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {
constexpr std::size_t kCacheSize = 48;
}

PageView::PageView(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
}

void PageView::setReport(std::shared_ptr<const report::PreparedReport> report)
{
    FReport = std::move(report);
    FCache.clear();
    FLastReportedPage = -1;
    relayout();
    verticalScrollBar()->setValue(0);
    viewport()->update();
    emit currentPageChanged(currentPage());
}

void PageView::setZoom(double zoom)
{
    zoom = std::clamp(zoom, 0.1, 16.0);
    if (std::abs(zoom - FZoom) < 1e-9)
        return;
    const int page = currentPage();
    FZoom = zoom;
    FCache.clear();
    relayout();
    scrollToPage(page);
    viewport()->update();
    emit zoomChanged(FZoom);
}

int PageView::pageCount() const
{
    return FReport ? int(FReport->pages.size()) : 0;
}

void PageView::relayout()
{
    FTops.clear();
    FSizes.clear();
    FContentWidth = 0;
    long long y = kGap;
    const double scale = FZoom * devicePixelRatioF();
    const int n = pageCount();
    FTops.reserve(std::size_t(n));
    FSizes.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        const auto& p = FReport->pages[std::size_t(i)];
        const int w = std::max(1, int(std::lround(p.widthUnits() * FZoom)));
        const int h = std::max(1, int(std::lround(p.heightUnits() * FZoom)));
        (void)scale;
        FTops.push_back(y);
        FSizes.emplace_back(w, h);
        FContentWidth = std::max(FContentWidth, w);
        y += h + kGap;
    }
    FContentWidth += 2 * kGap;
    FContentHeight = y;
    updateScrollBars();
}

void PageView::updateScrollBars()
{
    const QSize vp = viewport()->size();
    const long long maxY = std::max<long long>(0, FContentHeight - vp.height());
    verticalScrollBar()->setRange(0, int(std::min<long long>(maxY, INT_MAX)));
    verticalScrollBar()->setPageStep(vp.height());
    verticalScrollBar()->setSingleStep(40);
    horizontalScrollBar()->setRange(0, std::max(0, FContentWidth - vp.width()));
    horizontalScrollBar()->setPageStep(vp.width());
    horizontalScrollBar()->setSingleStep(40);
}

QRect PageView::pageRect(int index) const
{
    if (index < 0 || index >= int(FTops.size()))
        return {};
    const auto [w, h] = FSizes[std::size_t(index)];
    const int x = std::max(kGap, (std::max(FContentWidth, viewport()->width()) - w) / 2);
    return {x, int(FTops[std::size_t(index)]), w, h};
}

int PageView::currentPage() const
{
    if (FTops.empty())
        return -1;
    const long long y = verticalScrollBar()->value() + kGap;
    auto it = std::upper_bound(FTops.begin(), FTops.end(), y);
    return std::max(0, int(it - FTops.begin()) - 1);
}

void PageView::scrollToPage(int index)
{
    if (FTops.empty())
        return;
    index = std::clamp(index, 0, int(FTops.size()) - 1);
    verticalScrollBar()->setValue(int(std::min<long long>(FTops[std::size_t(index)] - kGap, INT_MAX)));
    viewport()->update();
}

const QImage& PageView::pageImage(int index)
{
    for (auto it = FCache.begin(); it != FCache.end(); ++it) {
        if (it->first == index) {
            FCache.splice(FCache.begin(), FCache, it);
            return FCache.front().second;
        }
    }
    const double dpr = devicePixelRatioF();
    QImage image = report::renderPage(FReport->pages[std::size_t(index)],
                                      report::units::kUnitsPerInch * FZoom * dpr);
    image.setDevicePixelRatio(dpr);
    FCache.emplace_front(index, std::move(image));
    if (FCache.size() > kCacheSize)
        FCache.pop_back();
    return FCache.front().second;
}

void PageView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const int sx = horizontalScrollBar()->value();
    const long long sy = verticalScrollBar()->value();
    const QRect visible = event->rect();
    if (FTops.empty())
        return;
    const long long top = sy + visible.top();
    const long long bottom = sy + visible.bottom();
    auto first = std::upper_bound(FTops.begin(), FTops.end(), top);
    int i = std::max(0, int(first - FTops.begin()) - 1);
    for (; i < int(FTops.size()) && FTops[std::size_t(i)] <= bottom; ++i) {
        const QRect r = pageRect(i);
        const QRect onScreen(r.x() - sx, int(r.y() - sy), r.width(), r.height());
        if (!onScreen.intersects(visible))
            continue;
        painter.fillRect(onScreen.translated(2, 2), QColor(0, 0, 0, 60));
        painter.drawImage(onScreen.topLeft(), pageImage(i));
    }
    if (const int cur = currentPage(); cur != FLastReportedPage) {
        FLastReportedPage = cur;
        emit currentPageChanged(cur);
    }
}

void PageView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void PageView::scrollContentsBy(int, int)
{
    viewport()->update();
}
