#pragma once

#include <QLineEdit>

// A line edit that turns typed and pasted letters into upper case, keeping the cursor
// where it was.
class UpperLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit UpperLineEdit(QWidget* parent = nullptr);
};
