#pragma once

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

    TRec_MartisSubs Rec;

private:
    // The record as the controls show it.
    TRec_MartisSubs controlsRecord() const;
    void btn_OkClick();

    std::unique_ptr<Ui::Blocks_MartisSubs> ui;
    TReport* FHost = nullptr;   // the window's, which outlives the dialog
};
