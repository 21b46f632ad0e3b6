#include "CassetteWait.h"

#include "RunPolicy.h"

#include <QThread>

#include <algorithm>

namespace printing::ptouch {
namespace {

// A cancel is seen within this long while the wait sleeps.
constexpr int kSliceMs = 50;

void sleepUnlessCancelled(int ms, const std::atomic<bool>* cancel)
{
    for (int left = ms; left > 0 && !(cancel && cancel->load()); left -= kSliceMs)
        QThread::msleep(ulong(std::min(left, kSliceMs)));
}

// A reason from `notReadyReason` ("its cover is open", "there is no tape in it") said of the printer.
QString ofThePrinter(const QString& reason)
{
    if (reason.startsWith(QStringLiteral("its ")))
        return QStringLiteral("the printer's ") + reason.mid(4);
    if (reason.endsWith(QStringLiteral(" in it")))
        return reason.chopped(2) + QStringLiteral("the printer");
    if (reason.startsWith(QStringLiteral("it ")))
        return QStringLiteral("the printer ") + reason.mid(3);
    return reason;
}

// What a printer reports while its cassette is changed: none, the cover open, or one it does
// not recognise yet.
bool changing(const Status& s)
{
    if (!s.hasTape() || (s.errors & (NoMedia | CoverOpen | WrongMedia)) != 0)
        return true;
    if (s.type == StatusType::Notification && s.notification == 0x01)
        return true;
    return s.mediaType == 0xFF || !loadedMedium(s);
}

} // namespace

bool waitsForCassette(const Status& s, report::Mm labelWidth)
{
    return changing(s) || !loadedFor(s, labelWidth);
}

QString cassetteLine(const Status& s, report::Mm labelWidth)
{
    const QString wanted = mediumTextFor(labelWidth);
    const QString why = notReadyReason(s);
    if (why.isEmpty() && !loadedFor(s, labelWidth))
        return QStringLiteral("Load the %1 cassette; the printer has %2.").arg(wanted, loadedText(s));
    // Only a medium the table names is the run's: one the printer cannot print on is not.
    if (!why.isEmpty() && loadedMedium(s) && loadedFor(s, labelWidth))
        return QStringLiteral("The %1 is loaded, but %2.").arg(wanted, ofThePrinter(why));
    return QStringLiteral("Load the %1 cassette; %2.").arg(wanted, why.isEmpty() ? QStringLiteral("the printer is not ready") : ofThePrinter(why));
}

CassetteOutcome waitForCassette(const Status& first, report::Mm labelWidth, const std::function<StatusRead()>& read,
                                const CassetteWait& wait, const std::atomic<bool>* cancel,
                                const std::function<void(const QString& line)>& show, const QString& printer)
{
    CassetteOutcome out;
    const QString wanted = mediumTextFor(labelWidth);
    auto cancelled = [&] { return cancel && cancel->load(); };
    QString shown;
    auto tell = [&](const Status& s) {
        const QString line = cassetteLine(s, labelWidth);
        if (line != shown && show)
            show(line);
        shown = line;
    };
    tell(first);
    for (;;) {
        if (!cancelled()) {
            if (wait.pause)
                wait.pause(std::max(0, wait.intervalMs), cancel);
            else
                sleepUnlessCancelled(std::max(0, wait.intervalMs), cancel);
        }
        if (cancelled()) {
            out.end = CassetteEnd::Cancelled;
            out.message = QStringLiteral("Printing was cancelled while waiting for the %1 cassette; nothing was printed.").arg(wanted);
            return out;
        }
        const StatusRead got = read();
        ++out.reads;
        if (!got.status) {
            out.end = CassetteEnd::Lost;
            out.message = QStringLiteral("%1 stopped answering while waiting for the %2 cassette; nothing was printed.").arg(printer, wanted);
            return out;
        }
        // The medium the run was made for, and nothing in the way: the run goes on.
        if (!waitsForCassette(*got.status, labelWidth) && isReady(*got.status)) {
            if (cancelled())
                continue;   // Cancel pressed while the printer was asked: nothing goes
            out.end = CassetteEnd::Loaded;
            out.status = got.status;
            return out;
        }
        tell(*got.status);
    }
}

} // namespace printing::ptouch
