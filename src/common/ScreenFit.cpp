#include "ScreenFit.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

#include <vector>

namespace ScreenFit {
namespace {

// Room the window manager's frame and title take around a dialog.
constexpr int kFrameRoomPx = 32;

bool holds(QLayoutItem* item, QWidget* w)
{
    if (item->widget())
        return item->widget() == w || item->widget()->isAncestorOf(w);
    if (QLayout* l = item->layout()) {
        for (int i = 0; i < l->count(); ++i)
            if (holds(l->itemAt(i), w))
                return true;
    }
    return false;
}

// Moves an item taken out of one layout into another, with its stretch.
void moveItem(QLayoutItem* item, QBoxLayout* to, int stretch)
{
    if (QWidget* w = item->widget()) {
        to->addWidget(w, stretch, item->alignment());
        delete item;
    } else if (QLayout* l = item->layout()) {
        l->setParent(nullptr);
        to->addLayout(l, stretch);
    } else {
        to->addItem(item);   // a spacer
    }
}

} // namespace

void keepButtonsOnScreen(QDialog* dialog, QAbstractButton* button)
{
    auto* root = qobject_cast<QBoxLayout*>(dialog->layout());
    QScreen* screen = dialog->screen() ? dialog->screen() : QGuiApplication::primaryScreen();
    if (!root || !screen || !button)
        return;
    const QSize room = screen->availableGeometry().size() - QSize(kFrameRoomPx / 2, kFrameRoomPx);
    dialog->ensurePolished();   // the style's sizes, as when shown
    root->activate();
    const QSize need = dialog->size().expandedTo(dialog->minimumSizeHint());
    if (need.width() <= room.width() && need.height() <= room.height())
        return;

    int buttons = -1;
    for (int i = 0; i < root->count(); ++i)
        if (holds(root->itemAt(i), button))
            buttons = i;
    if (buttons < 0)
        return;

    auto* scroll = new QScrollArea(dialog);
    scroll->setObjectName(QStringLiteral("screenFitScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("screenFitContent"));
    auto* inner = new QBoxLayout(root->direction(), content);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(root->spacing());

    // Everything before and after the buttons' item, in order; the buttons' item kept aside.
    std::vector<std::pair<QLayoutItem*, int>> items;
    for (int i = 0; i < root->count(); ++i)
        items.emplace_back(root->itemAt(i), root->stretch(i));
    while (root->count() > 0)
        (void)root->takeAt(0);
    QLayoutItem* buttonItem = items[std::size_t(buttons)].first;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (int(i) != buttons)
            moveItem(items[i].first, inner, items[i].second);
    scroll->setWidget(content);

    if (buttons == 0)
        moveItem(buttonItem, root, 0);
    root->addWidget(scroll, 1);
    if (buttons != 0)
        moveItem(buttonItem, root, 0);

    // The dialog as large as the screen lets it be, the rest scrolled to: a fixed size the
    // form asked for would keep it as tall as its controls.
    root->setSizeConstraint(QLayout::SetDefaultConstraint);
    dialog->setMinimumSize(0, 0);
    dialog->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const int bar = dialog->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const QSize wanted = need + QSize(bar, bar);
    dialog->resize(wanted.boundedTo(room));
}

} // namespace ScreenFit
