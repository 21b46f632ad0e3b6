#pragma once

#include "PreparedReport.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QRectF>

#include <list>
#include <memory>
#include <utility>
#include <vector>

// The pages of a prepared report one below the other, each drawn only when it comes into
// view (a report of 10 000 pages opens as fast as one of 10). Zoom 1.0 shows a page at its
// real size on a 96 dpi screen.
class PageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit PageView(QWidget* parent = nullptr);

    void setReport(std::shared_ptr<const report::PreparedReport> report);
    const report::PreparedReport* report() const { return FReport.get(); }

    double zoom() const { return FZoom; }
    void setZoom(double zoom);

    int pageCount() const;
    // The page the user is on: the one navigated to, or the one at the top of the view after
    // the user scrolled. -1 without pages.
    int currentPage() const { return FCurrent; }
    // Makes a page current and scrolls it to the top of the view (as far as the view can).
    void scrollToPage(int index);
    // Rectangle of a page in content pixels (before scrolling).
    QRect pageRect(int index) const;
    // The page under a point of the viewport; -1 when there is none.
    int pageAt(const QPoint& viewportPos) const;
    // Room for a page inside the viewport, in pixels.
    QSize pageRoom() const;

    // Marks rectangles (page units) on a page, e.g. a found text, and scrolls them into view;
    // an empty list clears the mark.
    void setHighlight(int page, std::vector<QRectF> rects);
    int highlightPage() const { return FHighlightPage; }
    const std::vector<QRectF>& highlightRects() const { return FHighlight; }

    // Shades the edges of each tape label that the print head does not reach, so that what
    // is shown is what prints. On screen only: exported and printed pages never carry it.
    // The view's context menu switches it too.
    void setShowPrintBand(bool show);
    bool showPrintBand() const { return FShowPrintBand; }
    // The parts of a page (its rectangle on screen) that the head does not print; none for a
    // sheet or a tape the print path does not know.
    std::vector<QRect> unprintedEdges(int index, const QRect& onScreen) const;

signals:
    void currentPageChanged(int index);
    void zoomChanged(double zoom);
    // Ctrl + wheel: steps > 0 to zoom in, < 0 to zoom out.
    void zoomStepRequested(int steps);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void relayout();
    int pixels(double units) const;   // a page's length at the zoom
    void updateScrollBars();
    int pageAtTop() const;
    void setCurrent(int index);
    QRect highlightPixels(const QRectF& rect) const;
    const QImage& pageImage(int index);

    static constexpr int kGap = 12;   // pixels between and around pages
    std::shared_ptr<const report::PreparedReport> FReport;
    double FZoom = 1.0;
    std::vector<long long> FTops;   // content y of each page
    long long FContentHeight = 0;
    int FContentWidth = 0;
    int FCurrent = -1;
    bool FScrollingToPage = false;
    int FWheelRemainder = 0;
    int FHighlightPage = -1;
    std::vector<QRectF> FHighlight;
    bool FShowPrintBand = true;
    std::list<std::pair<int, QImage>> FCache;   // most recently used first
};
