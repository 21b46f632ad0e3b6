#pragma once

#include "PreparedReport.h"

#include <QAbstractScrollArea>
#include <QImage>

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
    // The page at the top of the view.
    int currentPage() const;
    void scrollToPage(int index);
    // Rectangle of a page in content pixels (before scrolling).
    QRect pageRect(int index) const;

signals:
    void currentPageChanged(int index);
    void zoomChanged(double zoom);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void relayout();
    void updateScrollBars();
    const QImage& pageImage(int index);

    static constexpr int kGap = 12;   // pixels between and around pages
    std::shared_ptr<const report::PreparedReport> FReport;
    double FZoom = 1.0;
    std::vector<long long> FTops;   // content y of each page
    std::vector<std::pair<int, int>> FSizes;   // pixel size of each page
    long long FContentHeight = 0;
    int FContentWidth = 0;
    int FLastReportedPage = -1;
    std::list<std::pair<int, QImage>> FCache;   // most recently used first
};
