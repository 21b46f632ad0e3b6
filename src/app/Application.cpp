#include "Application.h"

#include "Messages.h"

#include <exception>

TagwrightApplication::TagwrightApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Tagwright"));
    setApplicationDisplayName(QStringLiteral("Tagwright"));
    setOrganizationName(QStringLiteral("Tagwright"));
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
    return false;
}
