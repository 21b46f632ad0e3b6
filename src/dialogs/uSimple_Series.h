#pragma once

#include "Labels.Types.h"

#include <QDialog>
#include <QStringList>

#include <memory>

namespace Ui { class Simple_Series; }

// Asks for a first text, a count and a step, and shows the first and the last text of the
// series while the user types.
class TSimple_Series : public QDialog {
    Q_OBJECT
public:
    explicit TSimple_Series(QWidget* parent = nullptr);
    ~TSimple_Series() override;

    // Runs the dialog modally, starting from `rec`; the texts of the accepted series, or
    // none. An accepted series is written back into `rec`.
    static QStringList Ask(QWidget* parent, TRec_SimpleSeries& rec);

    void LoadControls();
    void StoreControls();
    QStringList texts() const { return FTexts; }
    void btn_OkClick();

    TRec_SimpleSeries Rec;

private:
    void updatePreview();

    std::unique_ptr<Ui::Simple_Series> ui;
    QStringList FTexts;
};
