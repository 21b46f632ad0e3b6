#pragma once

class QApplication;

namespace style {

enum class ColorScheme { Light, Dark };

// What the desktop prefers, as far as it tells.
ColorScheme desktopColorScheme();

// Fusion with a dark palette for the dark scheme; the platform's own look for light.
void applyStyle(QApplication& app, ColorScheme scheme);

} // namespace style
