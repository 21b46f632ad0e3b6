#pragma once

#include <QLineEdit>

#include <cstdint>

// An edit for a value with four decimals (a 64-bit count of ten-thousandths). Shown in the
// display format "#,0.000" while it has no focus; while focused it shows the value in its
// plain form for typing. Only text that reads as such a value can be typed or pasted.
class FixedPointEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit FixedPointEdit(QWidget* parent = nullptr);

    // The value, including what is being typed right now.
    std::int64_t value() const;
    void setValue(std::int64_t value);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void commit();
    void showValue();

    std::int64_t FValue = 0;
};
