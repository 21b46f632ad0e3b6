#include "uMain.h"

#include "ui_uMain.h"

// Binds: act_CableFlags.
void TMain::bindFlagActions()
{
}
