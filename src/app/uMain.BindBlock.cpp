#include "uMain.h"

#include "ui_uMain.h"

// Binds: act_General_2Mbps, act_TieCable, act_MartisSubs.
void TMain::bindBlockActions()
{
}
