#include "DialogSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>

namespace DialogSupport {
namespace {

QString withoutMnemonic(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    text.replace(u'\x01', u'&');
    return text;
}

class TitlePlacer final : public QObject {
public:
    TitlePlacer(QGroupBox* group, QCheckBox* box)
        : QObject(group), FGroup(group), FBox(box)
    {
        group->installEventFilter(this);
        box->setAutoFillBackground(true);
        place();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::LayoutRequest:
            place();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void place()
    {
        const QSize size = FBox->sizeHint();
        const int indent = FGroup->fontMetrics().averageCharWidth() * 2;
        FBox->setGeometry(FGroup->x() + indent, FGroup->y() - size.height() / 2, size.width() + 4,
                          size.height());
        FBox->raise();
    }

    QGroupBox* FGroup = nullptr;
    QCheckBox* FBox = nullptr;
};

} // namespace

void nameControls(QWidget* root)
{
    for (QLabel* label : root->findChildren<QLabel*>()) {
        QWidget* buddy = label->buddy();
        if (buddy && buddy->accessibleName().isEmpty())
            buddy->setAccessibleName(withoutMnemonic(label->text()));
    }
    for (QAbstractButton* button : root->findChildren<QAbstractButton*>())
        if (button->accessibleName().isEmpty() && !button->text().isEmpty())
            button->setAccessibleName(withoutMnemonic(button->text()));
}

void attachTitleCheckBox(QGroupBox* group, QCheckBox* box)
{
    new TitlePlacer(group, box);
}

void alignLabels(std::initializer_list<QLabel*> labels)
{
    int width = 0;
    for (QLabel* label : labels)
        width = std::max(width, label->sizeHint().width());
    for (QLabel* label : labels)
        label->setMinimumWidth(width);
}

QWidget* dialogParent()
{
    return QApplication::activeWindow();
}

} // namespace DialogSupport
