#pragma once

#include "Messages.h"

#include <QList>
#include <QString>

#include <deque>

// Records every message box instead of showing it, and answers Yes/No questions from a
// queue (Yes when the queue is empty), Save / Discard / Cancel questions from another (Save
// when it is empty). Installed for its lifetime.
class MessageRecorder : public Messages::Handler {
public:
    struct Entry {
        Messages::Kind kind = Messages::Kind::Information;
        QString caption;   // questions only
        QString text;
        bool question = false;
        bool saveQuestion = false;   // Save / Discard / Cancel
    };

    MessageRecorder();
    ~MessageRecorder() override;

    void answerNext(bool yes) { FAnswers.push_back(yes); }
    void answerNextSave(Messages::SaveAnswer answer) { FSaveAnswers.push_back(answer); }
    const QList<Entry>& entries() const { return FEntries; }
    QStringList texts() const;
    QString last() const { return FEntries.isEmpty() ? QString() : FEntries.back().text; }
    void clear() { FEntries.clear(); }

    void show(QWidget* parent, Messages::Kind kind, const QString& text) override;
    bool confirm(QWidget* parent, const QString& caption, const QString& text) override;
    Messages::SaveAnswer askSave(QWidget* parent, const QString& caption, const QString& text) override;

private:
    QList<Entry> FEntries;
    std::deque<bool> FAnswers;
    std::deque<Messages::SaveAnswer> FSaveAnswers;
};
