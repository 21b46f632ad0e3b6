#include "uMain.h"

#include "ui_uMain.h"

#include "UpdateSequence.h"

// Binds: mnu_Updates.
void TMain::bindUpdateActions()
{
    // mnu_UpdatesClick: the whole update; the window stays open once the setup has started.
    bind(ui->mnu_Updates, [] { updates::runUpdate(updates::programContext()); });
}
