#pragma once

#include "Labels.Types.h"

#include <QString>

// The texts of the 3M drawer labels, from an accepted record.
namespace DrawerTexts {

QString cableLabel(const TRec_3MDrawer& rec);
QString endPointLabel(const TRec_3MDrawer& rec);
QString drawerLabel(const TRec_3MDrawer& rec);

// Whether a typed character may enter the fibre count: digits, backspace and tab.
bool isFiberCountChar(QChar c);

} // namespace DrawerTexts
