#include "PtouchRun.h"

#include "Media.h"

#include "TapeMedia.h"
#include "Units.h"

#include <QDeadlineTimer>

#include <algorithm>
#include <cmath>
#include <deque>

namespace printing::ptouch {
namespace {

// Reads status blocks off a link; keeps what belongs to the next one.
class StatusReader {
public:
    StatusReader(Transport& link, std::function<void()> idle) : FLink(link), FIdle(std::move(idle)) {}

    // The next block before `deadline`; nullopt with `error` set when the link failed,
    // without when nothing came in time.
    std::optional<Status> next(const QDeadlineTimer& deadline, QString* error)
    {
        for (;;) {
            if (auto status = takeStatus(&FPending))
                return status;
            if (deadline.hasExpired())
                return std::nullopt;
            QString why;
            const QByteArray got = FLink.read(kStatusSize * 4, int(std::max<qint64>(1, deadline.remainingTime())), &why);
            FPending += got;
            if (FIdle)
                FIdle();
            if (!why.isEmpty() && got.isEmpty()) {
                *error = why;
                return std::nullopt;
            }
        }
    }

private:
    Transport& FLink;
    std::function<void()> FIdle;
    QByteArray FPending;
};

// The printer announces a pause with these notifications (status byte 22).
constexpr int kCoolingStarted = 0x03;
constexpr int kCoolingFinished = 0x04;

// A network printer takes a job into its receive window and raster memory before it prints,
// so bytes it acknowledged may still be in there, and lost, when it resets or drops the
// connection. A label counts as out of the printer only once this many more bytes (or two of
// the longest pages sent, if more) were acknowledged after its end. The models do not state
// their buffer; this is a guess on the safe side, several times the receive window of a small
// network stack: a run resumed from there prints some labels twice and skips none.
constexpr qint64 kPrinterHoldsBytes = 128 * 1024;

QString ofLabels(int n, int labels)
{
    if (labels == 1)
        return n ? QStringLiteral("the label") : QStringLiteral("no label");
    if (n == 0)
        return QStringLiteral("none of the %1 labels").arg(labels);
    if (n == labels)
        return labels == 2 ? QStringLiteral("both labels") : QStringLiteral("all %1 labels").arg(labels);
    return QStringLiteral("%1 of %2 labels").arg(n).arg(labels);
}

// How many came out, as far as the printer's reports tell.
QString labelsOut(int printed, int atMost, int labels)
{
    if (atMost > printed)
        return QStringLiteral("at least %1, at most %2 of %3 %4 came out")
            .arg(printed).arg(atMost).arg(labels).arg(labels == 1 ? QStringLiteral("label") : QStringLiteral("labels"));
    return ofLabels(printed, labels) + QStringLiteral(" came out");
}

// A wait as a sentence says it: "0.4 s", "15 s", "10 min".
QString duration(qint64 ms)
{
    if (ms >= 120000)
        return QStringLiteral("%1 min").arg(QString::number(ms / 60000.0, 'g', 3));
    return QStringLiteral("%1 s").arg(QString::number(ms / 1000.0, 'f', ms < 10000 ? 1 : 0));
}

// Over a connection that reports nothing: what the printer took whole, if that is known.
QString labelsTaken(std::optional<int> taken, int labels)
{
    if (!taken)
        return QStringLiteral("this connection cannot tell how many of the %1 labels reached the printer or came out").arg(labels);
    if (*taken == 0)
        return labels == 1 ? QStringLiteral("the printer did not take the label whole, so it did not come out")
                           : QStringLiteral("the printer took none of the %1 labels whole, so none came out").arg(labels);
    return QStringLiteral("the printer took %1 whole, so at most that many came out").arg(ofLabels(*taken, labels));
}

} // namespace

QString capitalised(QString text)
{
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

StatusOutcome askStatus(Transport& link, const Waits& waits)
{
    StatusOutcome out;
    if (!link.readsStatus())
        return out;
    QString error;
    // One wait for the whole answer, from the first question: notifications or junk in
    // between do not start it again.
    const QDeadlineTimer deadline(waits.statusMs);
    const QDeadlineTimer askAgain(waits.statusMs / 2);
    StatusReader reader(link, waits.idle);
    bool heard = false;
    for (int asked = 0; asked < 2 && !out.status && !deadline.hasExpired(); ++asked) {
        if (!link.write(jobStart() + statusRequest(), waits.stallMs, &error)) {
            out.error = QStringLiteral("%1 could not be written to: %2.").arg(capitalised(link.name()), error);
            return out;
        }
        // Some printers need the question twice after waking up: asked again once when
        // nothing at all came in the first half of the wait.
        for (;;) {
            const auto status = reader.next(heard ? deadline : askAgain, &error);
            if (!error.isEmpty()) {
                out.error = QStringLiteral("%1 was lost: %2.").arg(capitalised(link.name()), error);
                return out;
            }
            if (!status)
                break;
            heard = true;
            // Only the answer counts; notifications left from before are passed over.
            if (status->type == StatusType::Reply || status->type == StatusType::Error) {
                out.status = status;
                break;
            }
        }
        if (heard)
            break;
    }
    if (!out.status)
        out.error = QStringLiteral("%1 did not answer a status request within %2 s.")
                        .arg(capitalised(link.name())).arg(waits.statusMs / 1000.0);
    return out;
}

QString statusLine(const QString& modelName, const Status& status)
{
    const QString error = notReadyReason(status);
    const QString tape = tapeText(status);
    if (error.isEmpty())
        return QStringLiteral("%1: %2, ready").arg(modelName, tape);
    return QStringLiteral("%1: %2, not ready: %3").arg(modelName, tape, error);
}

QString tapeUsedText(double mm)
{
    if (mm < 1000)
        return QStringLiteral("%1 mm").arg(QString::number(mm, 'f', 1));
    return QStringLiteral("%1 m").arg(QString::number(mm / 1000, 'f', 2));
}

QString labelName(const report::PreparedPage& page)
{
    QString text;
    for (std::size_t i = 0; i < page.boxes.size(); ++i) {
        const QString box = page.boxes.ref(i).text.simplified();
        if (box.isEmpty())
            continue;
        text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + box;
        if (text.size() > 40)
            break;
    }
    return text.size() > 24 ? text.left(23) + QChar(0x2026) : text;
}

RunOutcome printRun(Transport& link, const RunRequest& request)
{
    RunOutcome out;
    const int total = int(request.order.size());
    const int first = std::clamp(request.first, 0, std::max(0, total));
    out.labels = total - first;
    out.nothingMoved = true;
    const QString printer = capitalised(link.name());
    auto stop = [&](const QString& sentence) {
        out.ok = false;
        out.message = sentence;
        return out;
    };
    if (!request.report || out.labels <= 0)
        return stop(QStringLiteral("There is nothing to print."));
    const std::vector<int> rest(request.order.begin() + first, request.order.end());
    const RunInfo run = describeRun(*request.report, rest);
    if (run.kind != RunKind::Tape)
        return stop(run.kind == RunKind::Empty ? QStringLiteral("There is nothing to print.")
                                               : QStringLiteral("Only tape labels of one width can be printed on %1.").arg(link.name()));

    JobOptions options = request.options;
    report::Mm tapeWidth = run.tapeWidth;
    std::optional<Status> before;
    if (link.readsStatus()) {
        const StatusOutcome asked = askStatus(link, request.waits);
        if (!asked.status)
            return stop(asked.error + QStringLiteral(" Nothing was printed."));
        before = asked.status;
    } else if (request.sideStatus) {
        before = request.sideStatus();
    }
    QString error;
    const Model* model =
        resolveModel(printer, link.identifiedModel(), before ? &*before : nullptr, request.model, request.asker, &error);
    if (!model)
        return stop(error);
    if (before && request.cassette && waitsForCassette(*before, run.tapeWidth)) {
        const bool asks = link.readsStatus();
        auto read = [&]() -> StatusRead {
            if (asks) {
                const StatusOutcome asked = askStatus(link, request.waits);
                return {asked.status, asked.error};
            }
            return {request.sideStatus ? request.sideStatus() : std::nullopt, {}};
        };
        RunProgress waiting;
        waiting.label = first + 1;
        waiting.labels = total;
        auto show = [&](const QString& line) {
            waiting.waiting = line;
            if (request.progress)
                request.progress(waiting);
        };
        const CassetteOutcome waited = waitForCassette(*before, run.tapeWidth, read, *request.cassette, request.cancel, show, printer);
        out.status = before;
        if (waited.end != CassetteEnd::Loaded) {
            out.cancelled = waited.end == CassetteEnd::Cancelled;
            return stop(waited.message);
        }
        before = waited.status;
    }
    if (before) {
        const Status& s = *before;
        out.status = s;
        if (const QString why = notReadyReason(s); !why.isEmpty())
            return stop(QStringLiteral("%1 cannot print: %2; nothing was printed.").arg(printer, why));
        if (!loadedFor(s, run.tapeWidth)) {
            const QString question = QStringLiteral("%1 has %2 loaded, but these labels are for %3.")
                                         .arg(printer, loadedText(s), mediumTextFor(run.tapeWidth));
            if (!request.confirm || !request.confirm(question))
                return stop(question.left(question.size() - 1) + QStringLiteral("; nothing was printed."));
            // Confirmed: the labels go on the loaded tape, on its printable pins.
            tapeWidth = s.tapeWidth();
        }
        if (s.mediaType != 0xFF && s.mediaType != 0)
            options.mediaType = s.mediaType;
        // A half cut through one wall of a tube cuts the tube.
        if (const report::Medium* loaded = loadedMedium(s); loaded && loaded->tube() && options.halfCut)
            return stop(QStringLiteral("%1 has %2 loaded, which cannot be half cut; nothing was printed.").arg(printer, loadedText(s)));
    } else {
        out.notes << QStringLiteral("%1 cannot be asked for its tape over this connection; the tape is not checked.").arg(printer);
    }

    options.otherTapeConfirmed = tapeWidth != run.tapeWidth;
    auto job = JobEncoder::make(*request.report, request.order, *model, tapeWidth, options, &error, first);
    if (!job)
        return stop(error);

    const Waits& w = request.waits;
    out.reported = link.readsStatus();
    out.resumeAt = first;
    qint64 written = 0;
    // With status the job start already went with the question.
    if (!link.readsStatus()) {
        const QByteArray start = jobStart();
        if (!link.write(start, w.stallMs, &error))
            return stop(QStringLiteral("%1 could not be written to: %2; nothing was printed.").arg(printer, error));
        written += start.size();
    }

    // Over a connection that reports nothing, the ends of the labels sent but not yet known
    // to be out of the printer, against what it acknowledged.
    struct Sent {
        int position;
        qint64 end;
    };
    std::deque<Sent> inFlight;
    std::optional<int> taken = 0;   // labels of this run the printer took whole; nullopt: unknown
    qint64 longestPage = 0;
    auto account = [&] {
        const std::optional<qint64> acked = link.bytesTaken();
        if (!acked) {
            taken.reset();
            inFlight.clear();
            return;
        }
        const qint64 held = std::max(kPrinterHoldsBytes, 2 * longestPage);
        while (!inFlight.empty() && inFlight.front().end <= *acked - held) {
            ++out.printed;
            out.resumeAt = inFlight.front().position + 1;
            inFlight.pop_front();
        }
        int whole = out.printed;
        for (const Sent& s : inFlight) {
            if (s.end > *acked)
                break;
            ++whole;
        }
        taken = whole;
    };
    auto unreportedStop = [&](const QString& sentence) {
        account();
        out.atMost = taken.value_or(out.labels);
        return stop(QStringLiteral("%1; %2.").arg(sentence, labelsTaken(taken, out.labels)));
    };
    auto reportedStop = [&](const QString& sentence) {
        return stop(QStringLiteral("%1; %2.").arg(sentence, labelsOut(out.printed, out.atMost, out.labels)));
    };

    StatusReader reader(link, w.idle);
    RunProgress progress;
    progress.labels = total;
    for (int i = first; i < total; ++i) {
        if (i > first && request.cancel && request.cancel->load()) {
            out.cancelled = true;
            const QString sentence = QStringLiteral("Printing was cancelled after label %1").arg(i);
            if (!out.reported) {
                // What was sent still prints: the connection is ended as it would be at the end.
                link.finish(w.stallMs, &error);
                return unreportedStop(sentence);
            }
            return reportedStop(sentence);
        }
        progress.label = i + 1;
        progress.pause.clear();
        if (request.progress) {
            progress.text = labelName(request.report->pages[std::size_t(request.order[std::size_t(i)])]);
            request.progress(progress);
        }
        const QByteArray bytes = job->page(i, &error);
        if (bytes.isEmpty())
            return out.reported ? reportedStop(QStringLiteral("%1 could not be sent: %2").arg(printer, error.chopped(1)))
                                : unreportedStop(QStringLiteral("%1 could not be sent: %2").arg(printer, error.chopped(1)));
        if (!link.write(bytes, w.stallMs, &error))
            return out.reported ? reportedStop(QStringLiteral("%1 stopped taking the job: %2").arg(printer, error))
                                : unreportedStop(QStringLiteral("%1 stopped taking the job: %2").arg(printer, error));
        out.nothingMoved = false;
        written += bytes.size();
        longestPage = std::max<qint64>(longestPage, bytes.size());
        progress.tapeMm += job->labelTape(i).value();
        if (!out.reported) {
            if (taken) {
                inFlight.push_back({i, written});
                account();
            }
            continue;
        }
        // Nothing more is sent until the printer says this page came out, within the time
        // from when its data was sent; a pause it announces is waited out, up to its own bound.
        const double lengthMm = job->labelTape(i).value();
        const qint64 pageMs = w.pageMs + qint64(1000 * lengthMm / w.mmPerSecond);
        QDeadlineTimer deadline(pageMs);
        // However it pauses and resumes, never longer than one pause past the page's time.
        const QDeadlineTimer cap(pageMs + w.pauseMs);
        auto until = [&](qint64 ms) { return std::min(QDeadlineTimer(ms), cap); };
        bool paused = false;
        for (;;) {
            QString why;
            const auto s = reader.next(deadline, &why);
            if (!why.isEmpty()) {
                out.atMost = out.printed + 1;   // its data all went: it may have printed
                return reportedStop(QStringLiteral("%1 was lost: %2").arg(printer, why));
            }
            if (!s) {
                out.atMost = out.printed + 1;
                return reportedStop(paused ? QStringLiteral("%1 did not end its pause within %2").arg(printer, duration(w.pauseMs))
                                           : QStringLiteral("%1 did not report label %2 printed within %3")
                                                 .arg(printer).arg(i + 1).arg(duration(pageMs)));
            }
            if (s->type == StatusType::Completed) {
                ++out.printed;
                out.atMost = out.printed;
                out.resumeAt = i + 1;
                break;
            }
            const QString problem = errorText(*s);
            if (s->type == StatusType::Error || s->type == StatusType::TurnedOff || (!problem.isEmpty() && s->blocking()))
                return reportedStop(QStringLiteral("%1 stopped: %2").arg(printer, problem.isEmpty() ? QStringLiteral("it reports an error") : problem));
            if (s->type == StatusType::Notification && s->notification == kCoolingStarted && !paused) {
                paused = true;
                deadline = until(w.pauseMs);
                progress.pause = QStringLiteral("%1 is cooling down").arg(printer);
                if (request.progress)
                    request.progress(progress);
            } else if (s->type == StatusType::Notification && s->notification == kCoolingFinished && paused) {
                paused = false;
                deadline = until(pageMs);
                progress.pause.clear();
                if (request.progress)
                    request.progress(progress);
            }
            // Phase changes and other notifications: keep waiting.
        }
    }
    if (!link.finish(w.stallMs, &error))
        return out.reported ? reportedStop(QStringLiteral("%1 stopped taking the job: %2").arg(printer, error))
                            : unreportedStop(QStringLiteral("%1 stopped taking the job: %2").arg(printer, error));
    if (!out.reported) {
        // Done only when the printer is shown to have taken every byte (where that can be shown).
        const std::optional<qint64> acked = link.bytesTaken();
        if (acked && *acked < written)
            return unreportedStop(QStringLiteral("%1 did not take the whole job").arg(printer));
        out.printed = out.atMost = out.labels;
    }
    out.resumeAt = -1;
    out.ok = true;
    return out;
}

} // namespace printing::ptouch
