/*
 * Sends each message or question to one current handler, which is the QMessageBox one until
 * setHandler puts another in its place. The free functions settle the parent window first and then
 * forward to that handler. The handler pointer is shared by the whole program and is never null.
 */
#include "Messages.h"

#include <QApplication>
#include <QMessageBox>

namespace Messages {
namespace {

class BoxHandler final : public Handler {
public:
    void show(QWidget* parent, Kind kind, const QString& text) override
    {
        const QString title = QApplication::applicationDisplayName();
        if (kind == Kind::Error)
            QMessageBox::critical(parent, title, text);
        else
            QMessageBox::information(parent, title, text);
    }
    bool confirm(QWidget* parent, const QString& caption, const QString& text) override
    {
        // Dismissing the box with Escape counts as No, so it returns false.
        return QMessageBox::question(parent, caption, text, QMessageBox::Yes | QMessageBox::No)
               == QMessageBox::Yes;
    }
    SaveAnswer askSave(QWidget* parent, const QString& caption, const QString& text) override
    {
        switch (QMessageBox::question(parent, caption, text, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                                      QMessageBox::Save)) {
        case QMessageBox::Save: return SaveAnswer::Save;
        case QMessageBox::Discard: return SaveAnswer::Discard;
        // Covers Cancel and closing the box, so neither can be taken for Save or Discard.
        default: return SaveAnswer::Cancel;
        }
    }
};

BoxHandler& boxes()
{
    static BoxHandler handler;
    return handler;
}

// Returns a reference to the static pointer, so that setHandler can assign through it.
Handler*& current()
{
    static Handler* handler = &boxes();
    return handler;
}

// Without a parent the active window is used; that may be null too, and the box then has no
// parent.
QWidget* parentOr(QWidget* parent)
{
    return parent ? parent : QApplication::activeWindow();
}

} // namespace

void ShowMessage(const QString& text, QWidget* parent)
{
    current()->show(parentOr(parent), Kind::Information, text);
}

void ShowError(const QString& text, QWidget* parent)
{
    current()->show(parentOr(parent), Kind::Error, text);
}

bool Confirm(const QString& caption, const QString& text, QWidget* parent)
{
    return current()->confirm(parentOr(parent), caption, text);
}

SaveAnswer askSave(const QString& caption, const QString& text, QWidget* parent)
{
    return current()->askSave(parentOr(parent), caption, text);
}

void setHandler(Handler* handler)
{
    current() = handler ? handler : static_cast<Handler*>(&boxes());
}

} // namespace Messages
