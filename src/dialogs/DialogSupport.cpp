/*
 * Gathers the small helpers that the dialogs share: a check box placed as a group's title, aligned
 * label and control widths, the media choice, and refusals that put the focus on a control. A
 * media combo keeps each medium's index as item data, so filling, reading and choosing all work by
 * that index and not by list position.
 */
#include "DialogSupport.h"

#include "LabelCodes.h"
#include "Media.h"
#include "Messages.h"
#include "PtouchModels.h"
#include "TapeTextFit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QImage>

namespace DialogSupport {
namespace {

// Keeps a check box on a group's top frame line by following the group's events. It is a child of
// the group and is deleted with it.
class TitlePlacer final : public QObject {
public:
    TitlePlacer(QGroupBox* group, QCheckBox* box)
        : QObject(group), FGroup(group), FBox(box)
    {
        group->installEventFilter(this);
        // The filled background hides the piece of frame line that runs behind the box.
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
        // The event is only observed; the group still handles it itself.
        return QObject::eventFilter(watched, event);
    }

private:
    void place()
    {
        // Centred on the frame's top line, where the style would draw a title.
        const QSize size = FBox->sizeHint();
        const int indent = FGroup->fontMetrics().averageCharWidth() * 2;
        // The position is in the coordinates of the group's parent, so the box must be a sibling
        // of the group, not its child. With the group at y 20, its line at 8 and a box 17 high,
        // the top is 20 + 8 - 8 = 20.
        FBox->setGeometry(FGroup->x() + indent, FGroup->y() + frameLine() - size.height() / 2,
                          size.width() + 4, size.height());
        FBox->raise();
    }

    // Styles draw an untitled group's top line a few pixels below its top; find where by
    // drawing an empty group once.
    int frameLine()
    {
        // -1 means not measured yet; the drawing below is done once for each placer.
        if (FFrameLine >= 0)
            return FFrameLine;
        QGroupBox probe;
        probe.setStyle(FGroup->style());
        probe.setPalette(FGroup->palette());
        probe.resize(64, 48);
        const QImage image = probe.grab().toImage();
        // The middle column is scanned downwards through the upper half; the first pixel unlike
        // the background is the line. If none is found, the result stays 0.
        const int x = image.width() / 2;
        const QRgb background = probe.palette().window().color().rgb();
        FFrameLine = 0;
        for (int y = 0; y < image.height() / 2; ++y)
            if (image.pixel(x, y) != background) {
                // Turns image pixels into widget units: row 12 at a ratio of 2 gives 6.
                FFrameLine = qRound(y / image.devicePixelRatio());
                break;
            }
        return FFrameLine;
    }

    QGroupBox* FGroup = nullptr;
    QCheckBox* FBox = nullptr;
    int FFrameLine = -1;
};

} // namespace

void attachTitleCheckBox(QGroupBox* group, QCheckBox* box)
{
    // Not a leak: the group owns the new object.
    new TitlePlacer(group, box);
}

void alignLabels(std::initializer_list<QLabel*> labels)
{
    // Two passes, since the widest label and control must be known before any width is set. Labels
    // of 60 and 90 pixels both get 90.
    int labelWidth = 0, controlWidth = 0;
    for (QLabel* label : labels) {
        labelWidth = std::max(labelWidth, label->sizeHint().width());
        if (QWidget* buddy = label->buddy())
            controlWidth = std::max({controlWidth, buddy->sizeHint().width(), buddy->minimumWidth()});
    }
    for (QLabel* label : labels) {
        label->setMinimumWidth(labelWidth);
        if (QWidget* buddy = label->buddy())
            buddy->setMinimumWidth(controlWidth);
    }
}

QStringList codeChoiceTexts()
{
    QStringList texts = LabelLayout::codeChoices();
    // Relies on codeChoices listing its texts in the order of TCodeKind.
    texts[int(LabelLayout::TCodeKind::QR)] = QStringLiteral("Micro QR");
    return texts;
}

void fillMediaChoice(QComboBox* combo, TMediaChoice which)
{
    combo->clear();
    for (const report::Medium& m : report::media()) {
        // A negative index means the medium is not part of this choice, so it is left out.
        const int index = choiceIndex(which, m);
        // Written as the label sizes always were, "9mm", "12mm".
        if (index >= 0)
            combo->addItem(report::mediumText(m).replace(QStringLiteral(" mm"), QStringLiteral("mm")), index);
    }
    chooseMedium(combo, 0);
}

int chosenMedium(const QComboBox* combo)
{
    // With nothing selected there is no data, and index 0 is returned.
    const QVariant index = combo->currentData();
    return index.isValid() ? index.toInt() : 0;
}

void chooseMedium(QComboBox* combo, int index)
{
    // An index that is not in the list falls back to the medium with index 0; if that is absent
    // too, nothing is selected.
    const int at = combo->findData(index);
    combo->setCurrentIndex(at >= 0 ? at : combo->findData(0));
}

QString tapeLengthLine(double labelMm)
{
    using namespace printing::ptouch;
    // The margin counts twice, once for each end: were it 2 mm, a 50 mm label would read 54 mm.
    return QStringLiteral("On the tape printer %1 mm with its least margin (%2 mm) at each end, and %3 mm of leader before a run's first label")
        .arg(LabelLayout::mmText(labelMm + 2 * kMinMarginMm), LabelLayout::mmText(kMinMarginMm), LabelLayout::mmText(kLeaderMm));
}

QWidget* dialogParent()
{
    return QApplication::activeWindow();
}

// focus must not be null. The result is always false, so a check can return this call directly.
bool refuse(QWidget* dialog, QWidget* focus, const QString& text)
{
    Messages::ShowMessage(text, dialog);
    focus->setFocus(Qt::OtherFocusReason);
    return false;
}

} // namespace DialogSupport
