#pragma once

#include "Style.h"

#include <QString>

#include <functional>

class QObject;

namespace style {

// The session bus's address as far as it can be used without starting a process: the
// environment's (less any autolaunch entry), else the user's bus socket in XDG_RUNTIME_DIR;
// empty when there is none.
QString sessionBusAddress();

// Asks the desktop's settings portal (org.freedesktop.appearance color-scheme) over the
// session bus without waiting, and calls `answer` from the event loop when it states a
// preference. Nothing happens without a session bus or portal; no process is ever started.
// The question is dropped with `context`.
void askPortalColorScheme(QObject* context, std::function<void(ColorScheme)> answer);

} // namespace style
