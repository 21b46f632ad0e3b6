#pragma once

#include <QDialog>

#include <memory>

class HistoryModel;
namespace Ui { class frmVersionInfo; }

// The About dialog: the program's version data and its revision history.
class TfrmVersionInfo : public QDialog {
    Q_OBJECT
public:
    explicit TfrmVersionInfo(QWidget* parent = nullptr);
    ~TfrmVersionInfo() override;

    // Runs the dialog modally and returns its result.
    static int Execute();

    const Ui::frmVersionInfo& form() const { return *ui; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void fillVersionList();
    void loadHistory();
    void btn_OkClick();

    std::unique_ptr<Ui::frmVersionInfo> ui;
    HistoryModel* FHistory = nullptr;   // owned by the dialog
};
