#include "Style.h"

#include "ColorSchemePortal.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

namespace style {

ColorScheme desktopColorScheme()
{
    // Qt 6.4 has no colour-scheme hint of its own. The platform theme's palette follows the
    // desktop where the platform supports it (Windows, KDE); GNOME tells through its
    // settings, which the settings portal answers (askPortalColorScheme).
    if (QApplication::palette().color(QPalette::Window).lightness() < 128)
        return ColorScheme::Dark;
#ifndef _WIN32
    if (qEnvironmentVariable("GTK_THEME").endsWith(QLatin1String(":dark"), Qt::CaseInsensitive))
        return ColorScheme::Dark;
#endif
    return ColorScheme::Light;
}

void followDesktopColorScheme(QApplication& app)
{
    const ColorScheme scheme = desktopColorScheme();
    applyStyle(app, scheme);
    // The palette or GTK_THEME asked for dark already; otherwise the desktop's settings may.
    if (scheme == ColorScheme::Light)
        askPortalColorScheme(&app, [&app](ColorScheme answer) {
            if (answer == ColorScheme::Dark)
                applyStyle(app, answer);
        });
}

void applyStyle(QApplication& app, ColorScheme scheme)
{
    if (scheme == ColorScheme::Light) {
        app.setPalette(app.style()->standardPalette());
        return;
    }
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette p;
    const QColor window(45, 45, 48), base(30, 30, 32), text(230, 230, 230), disabled(127, 127, 127);
    const QColor highlight(42, 130, 218);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, disabled);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::red);
    p.setColor(QPalette::Link, highlight);
    p.setColor(QPalette::Highlight, highlight);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Dark, QColor(25, 25, 25));
    p.setColor(QPalette::Disabled, QPalette::Text, disabled);
    p.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, disabled);
    app.setPalette(p);
}

} // namespace style
