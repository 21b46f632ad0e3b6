#include "uMain.h"

#include "ui_uMain.h"

// Binds: act_Tails, act_IfcCable.
void TMain::bindFibreActions()
{
}
