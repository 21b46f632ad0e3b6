#pragma once

#include <QDialog>

#include <memory>

namespace Ui { class Simple_Labels; }

// Free text on tape: one label per pasted line, all on the chosen tape width. Keeps nothing
// between two openings.
class TSimple_Labels : public QDialog {
    Q_OBJECT
public:
    // The blank tape the user may ask for at each end beyond the text box, in mm.
    static constexpr int kMaxTextMargin = 50;

    explicit TSimple_Labels(QWidget* parent = nullptr);
    ~TSimple_Labels() override;

    static int Execute();

    void act_PasteExecute();
    void act_DeleteExecute();
    // Enables the popup menu's items for the list and clipboard as they are now.
    void pup_ListBoxPopup();
    void btn_OkClick();
    void BuildLabels();

private:
    void showPopup(const QPoint& pos);
    bool ValidateInput();

    std::unique_ptr<Ui::Simple_Labels> ui;
};
