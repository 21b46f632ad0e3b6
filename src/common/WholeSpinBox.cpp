/*
 * Replaces QSpinBox's default range of 0 to 99 with every int value.
 */
#include "WholeSpinBox.h"

#include <limits>

WholeSpinBox::WholeSpinBox(QWidget* parent)
    : QSpinBox(parent)
{
    setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    setAccelerated(true);
}
