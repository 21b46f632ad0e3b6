/*
 * Makes the About action run the version dialog.
 */
#include "uMain.h"

#include "ui_uMain.h"

#include "uVersionInfo.h"

// Binds: act_About.
void TMain::bindAboutActions()
{
    bind(ui->act_About, [] { TfrmVersionInfo::Execute(); });
}
