#include "PreviewDialog.h"

#include "PageView.h"

#include <QApplication>
#include <QVBoxLayout>

PreviewDialog::PreviewDialog(std::shared_ptr<const report::PreparedReport> report, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Preview"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FView = new PageView(this);
    FView->setReport(std::move(report));
    layout->addWidget(FView);
}

PreviewDialog::~PreviewDialog() = default;

void PreviewDialog::showModal(const std::shared_ptr<const report::PreparedReport>& report)
{
    PreviewDialog dialog(report, QApplication::activeWindow());
    dialog.setWindowState(dialog.windowState() | Qt::WindowMaximized);
    dialog.exec();
}
