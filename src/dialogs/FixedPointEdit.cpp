/*
 * Keeps a 64-bit fixed-point number behind a line edit and switches its text between two forms as
 * focus comes and goes. FValue, not the text, is the reference. Edited text is parsed into it on
 * commit or focus loss, and showValue then rewrites the text from it.
 */
#include "FixedPointEdit.h"

#include "FixedPoint4.h"

#include <QValidator>

namespace {

class FixedPointValidator final : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        return FixedPoint4::parse(input) ? Acceptable : Invalid;
    }
};

} // namespace

FixedPointEdit::FixedPointEdit(QWidget* parent)
    : QLineEdit(parent)
{
    setValidator(new FixedPointValidator(this));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(this, &QLineEdit::editingFinished, this, &FixedPointEdit::commit);
    showValue();
}

std::int64_t FixedPointEdit::value() const
{
    // Unedited text is not read back: 12345 stands for 1.2345, and the three-decimal display lacks
    // its last digit.
    if (isModified())
        if (const auto typed = FixedPoint4::parse(text()))
            return *typed;
    return FValue;
}

void FixedPointEdit::setValue(std::int64_t value)
{
    FValue = value;
    showValue();
}

void FixedPointEdit::commit()
{
    FValue = value();
    if (!hasFocus())
        showValue();
}

void FixedPointEdit::showValue()
{
    // The plain form keeps all four decimals, so focusing and leaving never rounds the value.
    setText(hasFocus() ? FixedPoint4::toPlain(FValue) : FixedPoint4::toDisplay(FValue));
    setModified(false);
}

void FixedPointEdit::focusInEvent(QFocusEvent* event)
{
    showValue();
    QLineEdit::focusInEvent(event);
}

void FixedPointEdit::focusOutEvent(QFocusEvent* event)
{
    // Taken first, since showValue replaces the typed text.
    FValue = value();
    QLineEdit::focusOutEvent(event);
    showValue();
}
