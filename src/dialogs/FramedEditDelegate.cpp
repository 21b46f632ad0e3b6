#include "FramedEditDelegate.h"

#include <QLineEdit>

QWidget* FramedEditDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const
{
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* edit = qobject_cast<QLineEdit*>(editor))
        edit->setFrame(true);
    return editor;
}

void FramedEditDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                              const QModelIndex& index) const
{
    QStyledItemDelegate::updateEditorGeometry(editor, option, index);
    // Grown about the row's middle; the rows around it are covered only while editing.
    QRect r = editor->geometry();
    const int needed = editor->sizeHint().height();
    if (r.height() < needed) {
        r.setTop(r.center().y() - needed / 2);
        r.setHeight(needed);
        // Kept inside the view, so the first and the last row show their whole editor.
        if (const QWidget* view = editor->parentWidget()) {
            if (r.bottom() > view->rect().bottom())
                r.moveBottom(view->rect().bottom());
            if (r.top() < 0)
                r.moveTop(0);
        }
        editor->setGeometry(r);
    }
}
