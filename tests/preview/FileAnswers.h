#pragma once

#include "FileChooser.h"

#include <QString>
#include <QStringList>

#include <deque>

// Answers the preview's file dialogs from a queue (cancel when it is empty) and records
// where each dialog would have started. Installed for its lifetime.
class FileAnswers : public FileChooser::Handler {
public:
    FileAnswers() { FileChooser::setHandler(this); }
    ~FileAnswers() override { FileChooser::setHandler(nullptr); }

    void answerNext(const QString& path) { FAnswers.push_back(path); }
    // Caption and starting folder or suggested path of each dialog asked, in order.
    QStringList captions;
    QStringList starts;

    QString openFileName(QWidget*, const QString& caption, const QString& folder, const QString&) override
    {
        return next(caption, folder);
    }
    QString saveFileName(QWidget*, const QString& caption, const QString& suggested, const QString&) override
    {
        return next(caption, suggested);
    }

private:
    QString next(const QString& caption, const QString& start)
    {
        captions << caption;
        starts << start;
        if (FAnswers.empty())
            return {};
        const QString path = FAnswers.front();
        FAnswers.pop_front();
        return path;
    }
    std::deque<QString> FAnswers;
};
