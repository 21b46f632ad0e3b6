/*
 * Collects message boxes in one list and takes replies from two queues, one for yes/no questions
 * and one for save questions. Construction registers the object as the handler; destruction leaves
 * no handler set rather than the earlier one, so recorders must not overlap in time.
 */
#include "MessageRecorder.h"

MessageRecorder::MessageRecorder() { Messages::setHandler(this); }
MessageRecorder::~MessageRecorder() { Messages::setHandler(nullptr); }

QStringList MessageRecorder::texts() const
{
    QStringList out;
    for (const Entry& e : FEntries)
        out << e.text;
    return out;
}

void MessageRecorder::show(QWidget*, Messages::Kind kind, const QString& text)
{
    FEntries.push_back({kind, {}, text, false});
}

bool MessageRecorder::confirm(QWidget*, const QString& caption, const QString& text)
{
    FEntries.push_back({Messages::Kind::Information, caption, text, true});
    if (FAnswers.empty())
        return true;
    // Replies go out in the order queued: after answerNext(false) the first question gets No, the
    // second Yes.
    const bool yes = FAnswers.front();
    FAnswers.pop_front();
    return yes;
}

Messages::SaveAnswer MessageRecorder::askSave(QWidget*, const QString& caption, const QString& text)
{
    FEntries.push_back({Messages::Kind::Information, caption, text, true, true});
    if (FSaveAnswers.empty())
        return Messages::SaveAnswer::Save;
    const Messages::SaveAnswer answer = FSaveAnswers.front();
    FSaveAnswers.pop_front();
    return answer;
}
