#pragma once

#include <QStyledItemDelegate>

// Edits a list row in a line edit that looks like one: framed, and as tall as an edit needs
// even where the row is lower, so that it does not pass for a selected row.
class FramedEditDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
};
