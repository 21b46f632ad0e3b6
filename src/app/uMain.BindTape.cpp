#include "uMain.h"

#include "ui_uMain.h"

// Binds: act_3mDrawer, act_ATNShelf, act_NGShelf, act_SASD, act_SimpleLabels.
void TMain::bindTapeActions()
{
}
