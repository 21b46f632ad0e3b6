#pragma once

#include <QDialog>
#include <QSize>
#include <QString>

class QLabel;
class QProgressBar;
class QPushButton;

namespace updates {

// How one progress dialog looks: its fixed size, its status line (object name, first text,
// framed or not) and what screen readers call its bar.
struct ProgressLook {
    QSize size;
    QString statusName;
    QString statusText;
    bool framedStatus = false;
    QString progressName;
};

// A small dialog built in code for work that runs elsewhere: a status line, a busy bar
// and Cancel (or Esc), which rejects the dialog.
class ProgressDialog : public QDialog {
    Q_OBJECT
public:
    explicit ProgressDialog(const ProgressLook& look, QWidget* parent = nullptr);

    QLabel* StatusPanel() const { return FStatus; }
    QProgressBar* ProgressBar() const { return FProgress; }
    QPushButton* CancelButton() const { return FCancel; }

protected:
    QLabel* FStatus = nullptr;
    QProgressBar* FProgress = nullptr;
    QPushButton* FCancel = nullptr;
};

} // namespace updates
