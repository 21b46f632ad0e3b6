/*
 * Gives the application its names and window icon, and wraps Qt's event delivery so that an
 * exception thrown by a handler becomes a message box.
 */
#include "Application.h"

#include "Messages.h"

#include <QIcon>

#include <exception>

TagwrightApplication::TagwrightApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Tagwright"));
    setApplicationDisplayName(QStringLiteral("Tagwright"));
    setOrganizationName(QStringLiteral("Tagwright"));
    // The installed menu entry and icon share this name (Wayland matches windows to it).
    setDesktopFileName(QStringLiteral("tagwright"));
    QIcon icon;
    // Each size has its own picture, so the icon need not be scaled from a single one.
    for (int size : {16, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/tagwright-%1.png").arg(size), QSize(size, size));
    setWindowIcon(icon);
}

bool TagwrightApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        Messages::ShowError(QString::fromUtf8(e.what()));
    } catch (...) {
        Messages::ShowError(tr("An unexpected error occurred."));
    }
    // Reached only after an exception: the event is reported as not handled.
    return false;
}
