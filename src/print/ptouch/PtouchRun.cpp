#include "PtouchRun.h"

#include "TapeMedia.h"
#include "Units.h"

#include <QDeadlineTimer>

#include <cmath>

namespace printing::ptouch {
namespace {

// Reads status blocks off a link; keeps what belongs to the next one.
class StatusReader {
public:
    StatusReader(Transport& link, std::function<void()> idle) : FLink(link), FIdle(std::move(idle)) {}

    // The next block within `ms`; nullopt with `error` set when the link failed, without
    // when nothing came in time.
    std::optional<Status> next(int ms, QString* error)
    {
        QDeadlineTimer deadline(ms);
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

QString labelsOut(int printed, int labels)
{
    if (labels == 1)
        return printed ? QStringLiteral("the label came out") : QStringLiteral("no label came out");
    if (printed == 0)
        return QStringLiteral("none of the %1 labels came out").arg(labels);
    return QStringLiteral("%1 of %2 labels came out").arg(printed).arg(labels);
}

QString labelsSent(int sent, int labels)
{
    return QStringLiteral("%1 of %2 labels were sent, and this connection cannot tell how many came out")
        .arg(sent).arg(labels);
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
    // Some printers need the question twice after waking up.
    for (int attempt = 0; attempt < 2 && !out.status; ++attempt) {
        if (!link.write(jobStart() + statusRequest(), waits.stallMs, &error)) {
            out.error = QStringLiteral("%1 could not be written to: %2.").arg(capitalised(link.name()), error);
            return out;
        }
        StatusReader reader(link, waits.idle);
        for (;;) {
            out.status = reader.next(waits.statusMs, &error);
            if (!error.isEmpty()) {
                out.error = QStringLiteral("%1 was lost: %2.").arg(capitalised(link.name()), error);
                return out;
            }
            // Only the answer counts; notifications left from before are passed over.
            if (!out.status || out.status->type == StatusType::Reply || out.status->type == StatusType::Error)
                break;
        }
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

RunOutcome printRun(Transport& link, const RunRequest& request)
{
    RunOutcome out;
    out.labels = int(request.order.size());
    out.nothingMoved = true;
    const QString printer = capitalised(link.name());
    auto stop = [&](const QString& sentence) {
        out.ok = false;
        out.message = sentence;
        return out;
    };
    if (!request.report)
        return stop(QStringLiteral("There is nothing to print."));
    const RunInfo run = describeRun(*request.report, request.order);
    if (run.kind != RunKind::Tape)
        return stop(run.kind == RunKind::Empty ? QStringLiteral("There is nothing to print.")
                                               : QStringLiteral("Only tape labels of one width can be printed on %1.").arg(link.name()));

    JobOptions options = request.options;
    double tapeWidth = run.tapeWidth.value();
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
    const Model* model = resolveModel(printer, link.identifiedModel(), before ? &*before : nullptr, request.model, &error);
    if (!model)
        return stop(error);
    if (before) {
        const Status& s = *before;
        out.status = s;
        if (const QString why = notReadyReason(s); !why.isEmpty())
            return stop(QStringLiteral("%1 cannot print: %2; nothing was printed.").arg(printer, why));
        if (std::abs(s.tapeWidthMm() - run.tapeWidth.value()) > 0.3) {
            const QString question = QStringLiteral("%1 has %2 tape loaded, but these labels are for %3 tape.")
                                         .arg(printer, mmText(report::Mm(s.tapeWidthMm())), printing::tapeText(run.tapeWidth));
            if (!request.confirm || !request.confirm(question))
                return stop(question.left(question.size() - 1) + QStringLiteral("; nothing was printed."));
            // Confirmed: the labels go on the loaded tape, on its printable pins.
            tapeWidth = s.tapeWidthMm();
        }
        if (s.mediaType != 0xFF && s.mediaType != 0)
            options.mediaType = s.mediaType;
    } else {
        out.notes << QStringLiteral("%1 cannot be asked for its tape over this connection; the tape is not checked.").arg(printer);
    }

    options.otherTapeConfirmed = tapeWidth != run.tapeWidth.value();
    const Job job = encodeJob(*request.report, request.order, *model, tapeWidth, options, &error);
    if (job.pages.empty())
        return stop(error);

    const Waits& w = request.waits;
    // With status the job start already went with the question.
    if (!link.readsStatus() && !link.write(job.start, w.stallMs, &error))
        return stop(QStringLiteral("%1 could not be written to: %2; nothing was printed.").arg(printer, error));

    StatusReader reader(link, w.idle);
    out.reported = link.readsStatus();
    for (std::size_t i = 0; i < job.pages.size(); ++i) {
        if (!link.write(job.pages[i], w.stallMs, &error)) {
            if (!out.reported)
                return stop(QStringLiteral("%1 stopped taking the job: %2; %3.").arg(printer, error, labelsSent(out.printed, out.labels)));
            return stop(QStringLiteral("%1 stopped taking the job: %2; %3.").arg(printer, error, labelsOut(out.printed, out.labels)));
        }
        out.nothingMoved = false;
        if (!out.reported) {
            ++out.printed;
            continue;
        }
        // Nothing more is sent until the printer says this page came out.
        const double lengthMm = report::Mm::fromDots(job.lengths[i], model->dpi).value() + 2 * options.marginMm;
        QDeadlineTimer deadline(w.pageMs + qint64(1000 * lengthMm / w.mmPerSecond));
        for (;;) {
            QString why;
            const auto s = reader.next(int(std::max<qint64>(0, deadline.remainingTime())), &why);
            if (!why.isEmpty())
                return stop(QStringLiteral("%1 was lost: %2; %3.").arg(printer, why, labelsOut(out.printed, out.labels)));
            if (!s)
                return stop(QStringLiteral("%1 did not report label %2 printed within %3 s; %4.")
                                .arg(printer).arg(i + 1).arg(std::lround((w.pageMs + 1000 * lengthMm / w.mmPerSecond) / 1000))
                                .arg(labelsOut(out.printed, out.labels)));
            if (s->type == StatusType::Completed) {
                ++out.printed;
                break;
            }
            const QString problem = errorText(*s);
            if (s->type == StatusType::Error || s->type == StatusType::TurnedOff || !problem.isEmpty())
                return stop(QStringLiteral("%1 stopped: %2; %3.").arg(printer, problem.isEmpty() ? QStringLiteral("it reports an error") : problem,
                                                                   labelsOut(out.printed, out.labels)));
            // Phase changes and other notifications: keep waiting.
        }
    }
    if (!link.finish(w.stallMs, &error))
        return stop(QStringLiteral("%1 stopped taking the job: %2; %3.").arg(printer, error,
                                                                               out.reported ? labelsOut(out.printed, out.labels)
                                                                                            : labelsSent(out.printed, out.labels)));
    out.ok = true;
    return out;
}

} // namespace printing::ptouch
