/*
 * Upper-cases on textEdited, which setText does not emit, so the rewrite cannot trigger itself.
 */
#include "UpperLineEdit.h"

UpperLineEdit::UpperLineEdit(QWidget* parent)
    : QLineEdit(parent)
{
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString upper = text.toUpper();
        if (upper == text)
            return;
        // Read before setText, which moves the cursor to the end.
        const int cursor = cursorPosition();
        setText(upper);
        setCursorPosition(cursor);
    });
}
