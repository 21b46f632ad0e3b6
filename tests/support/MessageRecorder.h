#pragma once

#include "Messages.h"

#include <QList>
#include <QString>

#include <deque>

// Records every message box instead of showing it, and answers Yes/No questions from a
// queue (Yes when the queue is empty). Installed for its lifetime.
class MessageRecorder : public Messages::Handler {
public:
    struct Entry {
        Messages::Kind kind = Messages::Kind::Information;
        QString caption;   // questions only
        QString text;
        bool question = false;
    };

    MessageRecorder();
    ~MessageRecorder() override;

    void answerNext(bool yes) { FAnswers.push_back(yes); }
    const QList<Entry>& entries() const { return FEntries; }
    QStringList texts() const;
    QString last() const { return FEntries.isEmpty() ? QString() : FEntries.back().text; }
    void clear() { FEntries.clear(); }

    void show(QWidget* parent, Messages::Kind kind, const QString& text) override;
    bool confirm(QWidget* parent, const QString& caption, const QString& text) override;

private:
    QList<Entry> FEntries;
    std::deque<bool> FAnswers;
};
