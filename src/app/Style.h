#pragma once

class QApplication;

namespace style {

enum class ColorScheme { Light, Dark };

// What the desktop prefers, as far as the process can tell by itself (its palette, GTK_THEME).
ColorScheme desktopColorScheme();

// Applies that, and the dark scheme later if the desktop's settings portal answers so. Starts
// no process.
void followDesktopColorScheme(QApplication& app);

// Fusion with a dark palette for the dark scheme; the platform's own look for light.
void applyStyle(QApplication& app, ColorScheme scheme);

} // namespace style
