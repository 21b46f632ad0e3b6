#pragma once

#include "Labels.Blocks.h"
#include "Labels.Types.h"

#include <QDialog>

#include <memory>

class TReport;
namespace Ui { class Blocks_MartisSubs; }

// Strip labels for the subscriber ties of a node: numbered ties on consecutive T&P block
// positions, every strip naming the node and its MDF position.
class TBlocks_MartisSubs : public QDialog {
    Q_OBJECT
public:
    explicit TBlocks_MartisSubs(TReport& host, QWidget* parent = nullptr);
    ~TBlocks_MartisSubs() override;

    // Runs the dialog on a copy of `rec` and copies it back whatever the result.
    static int Execute(TReport& host, TRec_MartisSubs& rec);

    void LoadControls();
    bool ValidateInput();
    void StoreControls();
    // Makes the strips from the stored record; false when a count is too large to lay out.
    bool FillBlocks();

    TRec_MartisSubs Rec;
    // The strips of the last FillBlocks; empty again once OK has laid them out on the sheets.
    const TBlockList& Blocks() const { return FBlocks; }

private:
    // The record as the controls show it.
    TRec_MartisSubs controlsRecord() const;
    void btn_OkClick();

    std::unique_ptr<Ui::Blocks_MartisSubs> ui;
    TBlockList FBlocks;
    TReport* FHost = nullptr;   // the window's, which outlives the dialog
};
