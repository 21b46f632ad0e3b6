#pragma once

#include <QStyledItemDelegate>

// Draws the horizontal and vertical grid lines of a list view between its cells.
class GridLineDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
