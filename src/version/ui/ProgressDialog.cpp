/*
 * Lays out a fixed-size dialog from a ProgressLook: the status line takes the spare height, with
 * the bar and a right-aligned Cancel button below it. It starts no work and counts nothing;
 * derived classes and callers change the label and bar through the pointers kept here. Cancel
 * merely ends the dialog, so whoever runs it has to stop the work.
 */
#include "ProgressDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace updates {

ProgressDialog::ProgressDialog(const ProgressLook& look, QWidget* parent)
    : QDialog(parent)
{
    setFixedSize(look.size);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);

    FStatus = new QLabel(look.statusText, this);
    FStatus->setObjectName(look.statusName);
    if (look.framedStatus) {
        FStatus->setFrameStyle(QFrame::Box | QFrame::Plain);
        FStatus->setLineWidth(1);
        // Lets the frame fill the space above the bar instead of hugging the text.
        FStatus->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    FStatus->setAlignment(Qt::AlignCenter);
    FStatus->setAccessibleName(QStringLiteral("Status"));
    layout->addWidget(FStatus, 1);

    FProgress = new QProgressBar(this);
    FProgress->setObjectName(QStringLiteral("ProgressBar"));
    FProgress->setRange(0, 0);   // busy until there is a size to count against
    FProgress->setTextVisible(false);
    FProgress->setAccessibleName(look.progressName);
    layout->addWidget(FProgress);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch(1);
    FCancel = new QPushButton(QStringLiteral("Cancel"), this);
    FCancel->setObjectName(QStringLiteral("btn_Cancel"));
    FCancel->setAccessibleName(QStringLiteral("Cancel"));
    buttons->addWidget(FCancel);
    layout->addLayout(buttons);

    connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);
}

} // namespace updates
