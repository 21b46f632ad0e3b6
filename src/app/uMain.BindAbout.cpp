#include "uMain.h"

#include "ui_uMain.h"

// Binds: act_About.
void TMain::bindAboutActions()
{
}
