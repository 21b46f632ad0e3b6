#pragma once

#include "Labels.Types.h"
#include "SimpleLabelPages.h"

#include <QDialog>
#include <QStringList>

#include <memory>

class TReport;
namespace Ui { class Simple_Labels; }

// Free text on tape: one label per line, typed, pasted or counted as a series, all on the
// chosen medium (any tape or tube of the table of media). The list, medium and margin of the
// last OK come back at the next opening.
class TSimple_Labels : public QDialog {
    Q_OBJECT
public:
    // The blank tape the user may ask for at each end beyond the text box, in mm.
    static constexpr int kMaxTextMargin = LabelLayout::kMaxSimpleLabelMargin;

    explicit TSimple_Labels(TReport& host, QWidget* parent = nullptr);
    ~TSimple_Labels() override;

    static int Execute(TReport& host, TRec_SimpleLabels& rec);

    void LoadControls();

    void act_PasteExecute();
    void act_DeleteExecute();
    // Moves every selected line one place up (down); a selected line already at the end
    // stays, and the lines selected next to it stay with it.
    void act_MoveUpExecute();
    void act_MoveDownExecute();
    // Enables the popup menu's items for the list and clipboard as they are now.
    void pup_ListBoxPopup();
    // Appends what the edit line holds and empties it; the cursor stays there. Blanks alone
    // add nothing.
    void btn_AddClick();
    // Asks for a numbered series and appends its lines.
    void btn_SeriesClick();
    bool ValidateInput();
    void StoreControls();
    void btn_OkClick();
    // Lays out the stored record and hands it to the preview; nothing without lines.
    void BuildLabels();

    // The lines as they stand in the list, in order.
    QStringList lines() const;

    // Cancel, Esc and the close button: lines OK has not accepted are dropped only when
    // the user says so.
    void reject() override;

    // The dialog's own copy of the caller's record; changed by OK and by an accepted series.
    TRec_SimpleLabels Rec;

private:
    void appendLines(const QStringList& lines);
    void moveSelected(int direction);
    void updateButtons();
    void showPopup(const QPoint& pos);
    // The record as the controls stand, the series kept from the last one.
    TRec_SimpleLabels controlsRecord() const;

    std::unique_ptr<Ui::Simple_Labels> ui;
    TReport* FHost = nullptr;   // the window's, which outlives the dialog
};
