#pragma once

#include <QSpinBox>

// A spin edit for whole numbers without a range limit of its own (the full 32-bit range);
// the dialogs check what they need.
class WholeSpinBox : public QSpinBox {
    Q_OBJECT
public:
    explicit WholeSpinBox(QWidget* parent = nullptr);
};
