#include "uMain.h"

#include "ui_uMain.h"

#include "uCable_Flags.h"

// Binds: act_CableFlags.
void TMain::bindFlagActions()
{
    bind(ui->act_CableFlags, [this] { TCable_Flags::Execute(Report); });
}
