#include "uMain.h"

#include "ui_uMain.h"

// Binds: mnu_Updates.
void TMain::bindUpdateActions()
{
}
