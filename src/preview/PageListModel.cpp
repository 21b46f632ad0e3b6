/*
 * Serves a flat list of pages to a Qt view, working out a row's text from the shared report when
 * the view asks for it. setReport swaps the report inside a model reset, so that views discard
 * what they knew of the old rows.
 */
#include "PageListModel.h"

#include "PreviewLogic.h"

void PageListModel::setReport(std::shared_ptr<const report::PreparedReport> report)
{
    beginResetModel();
    FReport = std::move(report);
    endResetModel();
}

int PageListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent asks for the children of a row, and rows have none.
    if (parent.isValid() || !FReport)
        return 0;
    return int(FReport->pages.size());
}

QVariant PageListModel::data(const QModelIndex& index, int role) const
{
    if (!FReport || index.row() < 0 || index.row() >= rowCount())
        return {};
    const report::PreparedPage page = FReport->pages[std::size_t(index.row())];
    if (role == Qt::DisplayRole) {
        QString first;
        if (!page.boxes.empty())
            first = page.boxes.ref(0).text.section(QLatin1Char('\n'), 0, 0).simplified();
        // Cuts to 24 characters in all: 23 of the text plus the ellipsis.
        if (first.size() > 24)
            first = first.left(23) + QChar(0x2026);
        QString text = QStringLiteral("%1   %2").arg(index.row() + 1).arg(preview::pageSizeText(page));
        // Always two lines, so that every row has the same height.
        return text + QLatin1Char('\n') + first;
    }
    if (role == Qt::ToolTipRole)
        return tr("Page %1: %2").arg(index.row() + 1).arg(preview::pageSizeText(page));
    return {};
}
