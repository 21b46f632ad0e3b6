#pragma once

#include <QString>

class QWidget;

// The one way the preview asks the user for a file name. Tests install a handler that
// answers the next file dialog.
namespace FileChooser {

class Handler {
public:
    virtual ~Handler() = default;
    // An existing file to open; empty when the user cancelled.
    virtual QString openFileName(QWidget* parent, const QString& caption, const QString& folder,
                                 const QString& filter) = 0;
    // A file to write, starting from a suggested path; empty when the user cancelled.
    virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& suggested,
                                 const QString& filter) = 0;
};

QString GetOpenFileName(QWidget* parent, const QString& caption, const QString& folder, const QString& filter);
QString GetSaveFileName(QWidget* parent, const QString& caption, const QString& suggested, const QString& filter);

// Installs a handler (not owned); nullptr restores the system's file dialogs.
void setHandler(Handler* handler);

} // namespace FileChooser
