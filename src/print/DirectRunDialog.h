#pragma once

#include "DirectRun.h"

#include <QDialog>

#include <atomic>

class QLabel;
class QPushButton;

namespace printing {

// The window's view of a direct run: the cassette it waits for, which label is being printed,
// the tape used so far, a pause the printer announced, and Cancel, which stops after the label
// being printed (or the wait, with nothing printed).
class DirectRunDialog final : public QDialog {
    Q_OBJECT
public:
    explicit DirectRunDialog(QWidget* parent = nullptr);
    void showProgress(const ptouch::RunProgress& progress);
    const std::atomic<bool>& cancelFlag() const { return FCancel; }
    QString labelLine() const;
    QString tapeLine() const;
    QString pauseLine() const;
    // What the run waits for ("Load the 12 mm tape cassette; the printer has 24 mm tape."), else empty.
    QString waitLine() const;
    QPushButton* cancelButton() const { return FCancelButton; }

public slots:
    void reject() override;   // Escape and the window's close button cancel too

private:
    void cancel();
    QLabel* FLabel = nullptr;
    QLabel* FTape = nullptr;
    QLabel* FPause = nullptr;
    QPushButton* FCancelButton = nullptr;
    std::atomic<bool> FCancel{false};
    bool FFinished = false;
    bool FWaiting = false;
    friend PrintOutcome runWithProgress(QWidget*, const std::function<PrintOutcome(const ptouch::DirectRunHooks&)>&,
                                        ptouch::DirectRunHooks);
};

// Runs `run` off the window's thread (the connection made and used there) behind the
// dialog; the window stays responsive. The questions of `hooks` are asked in the window's
// thread; progress and Cancel are the dialog's. Returns what the run returned.
PrintOutcome runWithProgress(QWidget* parent, const std::function<PrintOutcome(const ptouch::DirectRunHooks&)>& run,
                             ptouch::DirectRunHooks hooks);

// "Print again from label 7 (P07)?" under why the run stopped, the start editable; nullopt for No.
std::optional<int> askResume(QWidget* parent, const QString& why, int from, int labels, const QString& text);

} // namespace printing
