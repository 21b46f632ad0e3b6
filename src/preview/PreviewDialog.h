#pragma once

#include "PreparedReport.h"

#include <QDialog>

#include <memory>

class PageView;

// The modal preview of a prepared report.
class PreviewDialog : public QDialog {
    Q_OBJECT
public:
    explicit PreviewDialog(std::shared_ptr<const report::PreparedReport> report,
                           QWidget* parent = nullptr);
    ~PreviewDialog() override;

    PageView* pageView() const { return FView; }

    // Opens the preview modally and maximised; the handler the program installs.
    static void showModal(const std::shared_ptr<const report::PreparedReport>& report);

private:
    PageView* FView = nullptr;
};
