/*
 * Stacks the pages of a report in one scrolling column and paints those in view. relayout turns
 * page sizes and the zoom into content positions, which the scroll bars, painting, hit testing and
 * highlights all rely on, so it must run again whenever the report or the zoom changes. Drawn
 * pages are kept in FCache, which is cleared at the same moments. Scrolling by the user picks the
 * current page from the top of the view, while scrolling by the code sets FScrollingToPage so that
 * it can name the page itself.
 */
#include "PageView.h"

#include "Renderer.h"
#include "TapeMedia.h"
#include "Units.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QPaintEvent>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

namespace {
constexpr std::size_t kCacheSize = 48;
constexpr double kMaxCachedPixels = 8.0 * 1024 * 1024;   // per page, logical pixels
constexpr double kMaxPagePixels = 100'000'000;
}

PageView::PageView(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(tr("Pages"));
}

void PageView::setReport(std::shared_ptr<const report::PreparedReport> report)
{
    FReport = std::move(report);
    FCache.clear();
    FHighlightPage = -1;
    FHighlight.clear();
    relayout();
    // Forgetting the current page makes scrollToPage(0) announce page 0 even if page 0 was current
    // in the previous report.
    FCurrent = -1;
    scrollToPage(0);
    viewport()->update();
    if (pageCount() == 0)
        emit currentPageChanged(-1);
}

void PageView::setZoom(double zoom)
{
    zoom = std::clamp(zoom, 0.1, 16.0);
    if (std::abs(zoom - FZoom) < 1e-9)
        return;
    const int page = FCurrent;
    FZoom = zoom;
    FCache.clear();
    relayout();
    if (page >= 0)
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
    FContentWidth = 0;
    // Each top is the previous one plus that page's height and the gap: two pages 100 pixels high
    // start at 12 and 124, and the content ends at 236. The sum is 64-bit because a long run can
    // exceed int.
    long long y = kGap;
    const int n = pageCount();
    FTops.reserve(std::size_t(n));
    const report::PreparedPages& pages = FReport->pages;
    for (std::size_t i = 0; i < std::size_t(n); ++i) {
        FTops.push_back(y);
        FContentWidth = std::max(FContentWidth, pixels(pages.widthUnits(i)));
        y += pixels(pages.heightUnits(i)) + kGap;
    }
    FContentWidth += 2 * kGap;
    FContentHeight = y;
    updateScrollBars();
}

void PageView::updateScrollBars()
{
    // A range that shrinks moves the scroll position; that is no reason to change pages.
    const bool wasScrolling = std::exchange(FScrollingToPage, true);
    // Puts back the earlier value, not plain false: a range change can show or hide a scroll bar,
    // which resizes the view and leads here again, and that inner call must not end the outer
    // one's flag.
    const auto restore = qScopeGuard([&] { FScrollingToPage = wasScrolling; });
    const QSize vp = viewport()->size();
    const long long maxY = std::max<long long>(0, FContentHeight - vp.height());
    verticalScrollBar()->setRange(0, int(std::min<long long>(maxY, INT_MAX)));
    verticalScrollBar()->setPageStep(vp.height());
    verticalScrollBar()->setSingleStep(40);
    horizontalScrollBar()->setRange(0, std::max(0, FContentWidth - vp.width()));
    horizontalScrollBar()->setPageStep(vp.width());
    horizontalScrollBar()->setSingleStep(40);
}

int PageView::pixels(double units) const
{
    // An absurd page (a flag for a cable kilometres thick) is drawn cut to a size the scroll
    // bars can still reach.
    return int(std::clamp(std::round(units * FZoom), 1.0, kMaxPagePixels));
}

QRect PageView::pageRect(int index) const
{
    if (index < 0 || index >= int(FTops.size()))
        return {};
    // A page's height is what lies between its top and the next page's; its width is worked
    // out again, so that a run of a hundred thousand pages keeps one number a page.
    const std::size_t i = std::size_t(index);
    // The last page has no next top, so the content height stands in, which also includes a
    // trailing gap. With tops 12 and 124 the first page is 124 - 12 - 12 = 100 high.
    const long long next = i + 1 < FTops.size() ? FTops[i + 1] : FContentHeight;
    const int h = int(next - FTops[i] - kGap);
    const int w = pixels(FReport->pages.widthUnits(i));
    const int x = std::max(kGap, (std::max(FContentWidth, viewport()->width()) - w) / 2);
    return {x, int(FTops[std::size_t(index)]), w, h};
}

QSize PageView::pageRoom() const
{
    // Scroll bars may come and go with the zoom; leave room for them.
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // This is the viewport's size as if no scroll bars were shown, so the answer does not depend
    // on whether they show now.
    const QSize vp = maximumViewportSize();
    return {std::max(1, vp.width() - 2 * kGap - bar), std::max(1, vp.height() - 2 * kGap - bar)};
}

int PageView::pageAtTop() const
{
    if (FTops.empty())
        return -1;
    // Adding the gap undoes what scrollToPage subtracts: with tops 12, 124 and 236, scrolling to
    // page 1 sets 112, and 112 + 12 = 124 finds page 1 again.
    const long long y = verticalScrollBar()->value() + kGap;
    auto it = std::upper_bound(FTops.begin(), FTops.end(), y);
    return std::max(0, int(it - FTops.begin()) - 1);
}

void PageView::setCurrent(int index)
{
    if (index == FCurrent)
        return;
    FCurrent = index;
    viewport()->update();
    emit currentPageChanged(index);
}

void PageView::scrollToPage(int index)
{
    if (FTops.empty())
        return;
    index = std::clamp(index, 0, int(FTops.size()) - 1);
    FScrollingToPage = true;
    verticalScrollBar()->setValue(int(std::min<long long>(FTops[std::size_t(index)] - kGap, INT_MAX)));
    FScrollingToPage = false;
    // Set directly, not read back from the scroll bar: near the end the view cannot scroll far
    // enough, and pageAtTop would name an earlier page.
    setCurrent(index);
    viewport()->update();
}

// Maps page units to content pixels, rounded outwards and grown by one pixel so that the mark
// encloses the text. paintEvent still has to subtract the scroll position.
QRect PageView::highlightPixels(const QRectF& r) const
{
    const QRect page = pageRect(FHighlightPage);
    return QRectF(page.x() + r.x() * FZoom, page.y() + r.y() * FZoom, r.width() * FZoom, r.height() * FZoom)
        .toAlignedRect()
        .adjusted(-1, -1, 1, 1);
}

// Each axis moves only if the marks do not fit the view as it stands, and then centres them. The
// page becomes current either way. With a page outside the report the marks are stored but nothing
// scrolls.
void PageView::setHighlight(int page, std::vector<QRectF> rects)
{
    FHighlight = std::move(rects);
    FHighlightPage = FHighlight.empty() ? -1 : page;
    if (FHighlightPage >= 0 && FHighlightPage < pageCount()) {
        QRect area;
        for (const QRectF& r : FHighlight)
            area = area.united(highlightPixels(r));
        const QSize vp = viewport()->size();
        FScrollingToPage = true;
        const int sy = verticalScrollBar()->value();
        if (area.top() < sy || area.bottom() > sy + vp.height())
            verticalScrollBar()->setValue(area.center().y() - vp.height() / 2);
        const int sx = horizontalScrollBar()->value();
        if (area.left() < sx || area.right() > sx + vp.width())
            horizontalScrollBar()->setValue(area.center().x() - vp.width() / 2);
        FScrollingToPage = false;
        setCurrent(FHighlightPage);
    }
    viewport()->update();
}

// A hit moves to the front of the list, so the entry dropped at the back is the least recently
// used. The key is the page index alone, which is why a new report or zoom must clear the cache.
// The reference holds only until its entry is evicted or the cache is cleared.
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
    // Starts at the last page whose top is at or above the area to redraw; the pages before it end
    // higher up. The loop stops at the first page that begins below the area.
    int i = std::max(0, int(first - FTops.begin()) - 1);
    const QColor accent = palette().color(QPalette::Highlight);
    for (; i < int(FTops.size()) && FTops[std::size_t(i)] <= bottom; ++i) {
        const QRect r = pageRect(i);
        const QRect onScreen(r.x() - sx, int(r.y() - sy), r.width(), r.height());
        if (!onScreen.intersects(visible))
            continue;
        painter.fillRect(onScreen.translated(2, 2), QColor(0, 0, 0, 60));
        // A page of 794 x 1123 pixels at zoom 1 is 3176 x 4492 at zoom 4: over 14 million pixels,
        // past the limit of about 8.4 million, so only its visible part is rendered. The product
        // is a double because it can exceed int.
        if (double(r.width()) * r.height() <= kMaxCachedPixels) {
            painter.drawImage(onScreen.topLeft(), pageImage(i));
        } else {
            // Too large to keep whole: draw just the part in view.
            const double dpr = devicePixelRatioF();
            const QRect part = onScreen & visible;
            // The region is in device pixels from the page's corner: at a ratio of 2, a part that
            // starts 100 pixels down the page starts at 200.
            const QRect region(QPointF((part.topLeft() - onScreen.topLeft()) * dpr).toPoint(),
                               (QSizeF(part.size()) * dpr).toSize());
            QImage image = report::renderPageRegion(FReport->pages[std::size_t(i)],
                                                    report::units::kUnitsPerInch * FZoom * dpr, region);
            image.setDevicePixelRatio(dpr);
            painter.drawImage(part.topLeft(), image);
        }
        if (FShowPrintBand) {
            for (const QRect& edge : unprintedEdges(i, onScreen))
                painter.fillRect(edge, QColor(0, 0, 0, 38));
        }
        if (i == FCurrent && FTops.size() > 1) {
            // Several pages are in view at once: show which one the page box and size mean.
            painter.setPen(QPen(accent, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(onScreen.adjusted(-2, -2, 1, 1));
        }
        if (i == FHighlightPage) {
            painter.setPen(QPen(QColor(230, 120, 0), 1));
            painter.setBrush(QColor(255, 200, 0, 110));
            for (const QRectF& h : FHighlight)
                painter.drawRect(highlightPixels(h).translated(-sx, int(-sy)));
        }
    }
}

void PageView::setShowPrintBand(bool show)
{
    if (show == FShowPrintBand)
        return;
    FShowPrintBand = show;
    viewport()->update();
}

std::vector<QRect> PageView::unprintedEdges(int index, const QRect& onScreen) const
{
    if (!FReport || index < 0 || index >= int(FReport->pages.size()))
        return {};
    const auto label = printing::tapeLabelOf(FReport->pages[std::size_t(index)]);
    if (!label || label->width <= report::Mm(0))
        return {};
    const auto tape = printing::tapeSpecFor(label->width);
    if (!tape)
        return {};
    // The band is centred on the tape, as the head's pins are.
    const double share = std::max(0.0, (label->width - tape->printable).value() / 2 / label->width.value());
    // If 9 mm of a 12 mm tape were printable, the share would be 1.5 / 12 = 0.125, and a page 200
    // pixels across the tape would get 25 shaded on each side. A label along x has the tape's
    // width as its height, so its strips lie at the top and bottom.
    if (label->alongX) {
        const int edge = int(std::lround(onScreen.height() * share));
        if (edge <= 0)
            return {};
        return {QRect(onScreen.left(), onScreen.top(), onScreen.width(), edge),
                QRect(onScreen.left(), onScreen.bottom() + 1 - edge, onScreen.width(), edge)};
    }
    const int edge = int(std::lround(onScreen.width() * share));
    if (edge <= 0)
        return {};
    return {QRect(onScreen.left(), onScreen.top(), edge, onScreen.height()),
            QRect(onScreen.right() + 1 - edge, onScreen.top(), edge, onScreen.height())};
}

void PageView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    QAction* band = menu.addAction(tr("Shade what the printer does not print"));
    band->setCheckable(true);
    band->setChecked(FShowPrintBand);
    // Connected after setChecked, so that showing the present state does not count as a switch.
    connect(band, &QAction::toggled, this, &PageView::setShowPrintBand);
    menu.exec(event->globalPos());
}

void PageView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void PageView::scrollContentsBy(int, int)
{
    if (!FScrollingToPage)
        setCurrent(pageAtTop());
    viewport()->update();
}

int PageView::pageAt(const QPoint& pos) const
{
    const QPoint content(pos.x() + horizontalScrollBar()->value(), pos.y() + verticalScrollBar()->value());
    // The candidate is the last page starting at or above the point; the rectangle test then
    // rejects the gap below it and the space beside it.
    auto it = std::upper_bound(FTops.begin(), FTops.end(), (long long)content.y());
    const int i = int(it - FTops.begin()) - 1;
    return i >= 0 && pageRect(i).contains(content) ? i : -1;
}

void PageView::mousePressEvent(QMouseEvent* event)
{
    // With several labels in view, a click says which one the size and page box refer to.
    if (event->button() == Qt::LeftButton) {
        if (const int page = pageAt(event->position().toPoint()); page >= 0)
            setCurrent(page);
    }
    QAbstractScrollArea::mousePressEvent(event);
}

void PageView::wheelEvent(QWheelEvent* event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    // One notch is 120; touchpads send smaller deltas that add up.
    FWheelRemainder += event->angleDelta().y();
    // Division truncates toward zero and the rest is carried over: three deltas of 50 give 0, 0
    // and then 1 step with 30 left. Negative deltas mirror this.
    const int steps = FWheelRemainder / 120;
    FWheelRemainder -= steps * 120;
    if (steps != 0)
        emit zoomStepRequested(steps);
    event->accept();
}
