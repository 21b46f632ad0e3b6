#pragma once

#include "CableLabelModel.h"
#include "RunRecords.h"

#include <QDialog>

#include <memory>
#include <optional>
#include <vector>

class TReport;
namespace Ui { class Cable_Flags; }

// The cable flags dialog: a list of cables, each with its two ends' designations, built on
// OK into one wrap-around flag page per flag. Its record is the list and the code: the
// window's action starts from an empty one, a job's run from its own.
class TCable_Flags : public QDialog {
    Q_OBJECT
public:
    explicit TCable_Flags(TReport& host, QWidget* parent = nullptr);
    ~TCable_Flags() override;

    // Runs a new dialog modally on an empty list and returns its result.
    static int Execute(TReport& host);
    // Runs it on a copy of `run` and copies it back whatever the result; it changes only
    // through a successful OK, to the list and code accepted.
    static int Execute(TReport& host, TCableFlagsRun& run);

    // Shows Rec: its entries in the list, its code chosen.
    void LoadControls();

    bool ValidateInput();
    void StoreControls(TCableLabel& entry) const;
    void LoadControls(const TCableLabel& entry);
    // The entry of a row; without a row, that of the first selected row; null for none.
    TCableLabel* SelectedEntry(std::optional<int> row = std::nullopt) const;
    void RefreshList();
    void BuildFlags();
    // The code chosen for the flags' ends, and whether every entry's texts fit it; the first
    // that does not is refused with a message and selected.
    LabelLayout::TCodeKind code() const;
    bool validateCodes();

    // Cell texts of the list, column by column; anything else leaves cellText unchanged.
    static void vstLabelsGetText(const TCableLabel* entry, int column, QString& cellText);

    void act_AddExecute();
    void act_UpdateExecute();
    void act_DeleteExecute();
    // Adds the rows of a spreadsheet on the clipboard (see PasteRows).
    void act_PasteExecute();
    // Adds the entries of pasted rows, all or (after a message) none.
    void PasteRows(const QString& text);

    const std::vector<std::unique_ptr<TCableLabel>>& entries() const { return FList; }

    // What LoadControls shows and OK stores: the list and code of the run.
    TCableFlagsRun Rec;

private:
    void FormCreate();
    void FormDestroy();
    void vstLabelsChange();
    void btn_OkClick();
    QWidget* controlOf(TCableField field) const;

    std::unique_ptr<Ui::Cable_Flags> ui;
    std::vector<std::unique_ptr<TCableLabel>> FList;
    TCableLabelModel* FModel = nullptr;   // owned by the dialog
    TReport* FHost = nullptr;   // the window's, which outlives the dialog
};
