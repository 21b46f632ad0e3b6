#pragma once

#include <QString>

class QWidget;

// The one way the program talks to the user in message boxes. Tests install a handler
// that records what would have been shown and answers questions.
namespace Messages {

enum class Kind { Information, Error };
// The answers to unsaved changes: save them, let them go, or step back to where one was.
enum class SaveAnswer { Save, Discard, Cancel };

class Handler {
public:
    virtual ~Handler() = default;
    virtual void show(QWidget* parent, Kind kind, const QString& text) = 0;
    // A Yes/No question; true for Yes.
    virtual bool confirm(QWidget* parent, const QString& caption, const QString& text) = 0;
    // A Save / Discard / Cancel question about unsaved changes.
    virtual SaveAnswer askSave(QWidget* parent, const QString& caption, const QString& text) = 0;
};

// A plain message box with an OK button.
void ShowMessage(const QString& text, QWidget* parent = nullptr);
// An error box (failures the user did not cause by a typing mistake).
void ShowError(const QString& text, QWidget* parent = nullptr);
// A Yes/No box with a caption, such as "Confirm"; true when the answer is Yes.
bool Confirm(const QString& caption, const QString& text, QWidget* parent = nullptr);
// A Save / Discard / Cancel box about unsaved changes; closing the box is Cancel.
SaveAnswer askSave(const QString& caption, const QString& text, QWidget* parent = nullptr);

// Installs a handler (not owned); nullptr restores the message boxes.
void setHandler(Handler* handler);

} // namespace Messages
