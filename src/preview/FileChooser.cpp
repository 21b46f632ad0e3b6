/*
 * Sends each request for a file name through one replaceable handler: the two free functions ask
 * the current one, which starts out as Qt's own file dialogs and is swapped by setHandler.
 */
#include "FileChooser.h"

#include <QFileDialog>

namespace FileChooser {
namespace {

class DialogHandler final : public Handler {
public:
    QString openFileName(QWidget* parent, const QString& caption, const QString& folder,
                         const QString& filter) override
    {
        return QFileDialog::getOpenFileName(parent, caption, folder, filter);
    }
    QString saveFileName(QWidget* parent, const QString& caption, const QString& suggested,
                         const QString& filter) override
    {
        return QFileDialog::getSaveFileName(parent, caption, suggested, filter);
    }
};

DialogHandler& dialogs()
{
    static DialogHandler handler;
    return handler;
}

// Returns the pointer by reference so that setHandler can assign through it; as a function-local
// static it is set up on first use.
Handler*& current()
{
    static Handler* handler = &dialogs();
    return handler;
}

} // namespace

QString GetOpenFileName(QWidget* parent, const QString& caption, const QString& folder, const QString& filter)
{
    return current()->openFileName(parent, caption, folder, filter);
}

QString GetSaveFileName(QWidget* parent, const QString& caption, const QString& suggested, const QString& filter)
{
    return current()->saveFileName(parent, caption, suggested, filter);
}

// The handler is kept as a bare pointer, so reset it with nullptr before destroying it.
void setHandler(Handler* handler)
{
    current() = handler ? handler : static_cast<Handler*>(&dialogs());
}

} // namespace FileChooser
