// Printing from the command line straight on a Brother tape printer (--device), and its
// one-line status (--status). Kept apart so that it follows the direct print path's
// interface in one place.
#include "CommandLine.h"

#include "PrintRun.h"
#include "PtouchDevice.h"
#include "PtouchRun.h"
#include "PtouchSnmp.h"
#include "RunPolicy.h"
#include "TapeMedia.h"
#include "TraceTransport.h"

#include <QIODevice>
#include <QTextStream>

#include <cstdio>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace cli {
namespace {

using namespace printing::ptouch;

// A network printer's status, where it answers SNMP.
std::function<std::optional<Status>()> snmpFor(const Options& o)
{
    if (o.device.kind != DeviceAddress::Kind::Tcp)
        return {};
    const QString host = o.device.host;
    return [host] { return snmpStatus(host, kSnmpPort, kLimits.snmpMs); };
}


// The link to the printer, traced into --trace's file where one is given (`trace` then
// points at the tracer, to say afterwards whether the trace is whole).
std::unique_ptr<Transport> connect(const Options& o, const Model** model, QString* error, TraceTransport** trace = nullptr)
{
    const Model* named = o.model.isEmpty() ? nullptr : modelNamed(o.model);
    auto link = openDevice(o.device, named, kLimits.connectMs, error, model);
    if (link && !*model)
        *model = named;
    if (link && !o.trace.isEmpty()) {
        auto traced = TraceTransport::wrap(std::move(link), o.trace, error);
        if (trace)
            *trace = traced.get();
        link = std::move(traced);
    }
    return link;
}

} // namespace

QueueOutcome printToDevice(const report::PreparedReport& report, const Options& o)
{
    QueueOutcome out;
    RunRequest request;
    request.report = &report;
    request.asker = Asker::CommandLine;
    for (std::size_t i = 0; i < report.pages.size(); ++i)
        request.order.push_back(int(i));
    out.error = printing::printBlocker(report, request.order);
    if (!out.error.isEmpty()) {
        out.unprintableRun = true;
        return out;
    }
    if (o.from < 1 || o.from > int(request.order.size())) {
        out.error = QStringLiteral("--from %1 is past the last of the %2 labels.").arg(o.from).arg(request.order.size());
        out.unprintableRun = true;
        return out;
    }
    request.first = o.from - 1;
    const Model* model = nullptr;
    TraceTransport* trace = nullptr;
    auto link = connect(o, &model, &out.error, &trace);
    if (!link)
        return out;
    if (model)
        out.error = checkHalfCut(*model, o.halfCut);
    if (!out.error.isEmpty()) {
        out.unprintableRun = true;
        return out;
    }
    request.model = model;
    request.options = jobOptions({o.cutAtEnd, o.cutEvery, o.halfCut, o.chain});
    request.sideStatus = snmpFor(o);
    // A progress line for a person watching a terminal, rewritten in place.
#ifdef _WIN32
    const bool showProgress = !o.quiet && _isatty(_fileno(stderr));
#else
    const bool showProgress = !o.quiet && ::isatty(STDERR_FILENO);
#endif
    if (showProgress)
        request.progress = [](const RunProgress& p) {
            const QString text = p.text.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(p.text);
            const QString pause = p.pause.isEmpty() ? QString() : QStringLiteral(", %1").arg(p.pause);
            const QString line = QStringLiteral("Printing label %1 of %2%3, %4 of tape used%5")
                                     .arg(p.label).arg(p.labels).arg(text, tapeUsedText(p.tapeMm), pause);
            std::fprintf(stderr, "\r\033[K%s", line.toLocal8Bit().constData());
            std::fflush(stderr);
        };
    // No one to confirm a tape that differs from the run's: refused before any tape moves.
    const RunOutcome run = printRun(*link, request);
    if (showProgress)
        std::fputs("\r\033[K", stderr);
    out.warnings = run.notes;
    if (trace && !trace->stopped().isEmpty())
        out.warnings << trace->stopped();
    if (!run.ok) {
        out.error = run.message;
        // Where some labels may have come out, the command that prints the rest and skips none.
        if (!run.nothingMoved && run.resumeAt >= 0)
            out.error = QStringLiteral("%1; to print the rest, run again with --from %2.").arg(run.message.chopped(1)).arg(run.resumeAt + 1);
    }
    return out;
}

int printDeviceStatus(const Options& o, const Streams& s)
{
    // The status line goes to standard output, ready or not; failing to ask, to standard error.
    auto say = [&](const QString& line, int code, bool statusLine = true) {
        if (statusLine && s.out) {
            s.out->write((line + u'\n').toUtf8());
        } else if (s.err) {
            *s.err << line << Qt::endl;
            s.err->flush();
        }
        return code;
    };
    const Model* model = nullptr;
    QString error;
    auto link = connect(o, &model, &error);
    if (!link)
        return say(error, ExitOutputFailed, false);
    const QString name = model ? QString::fromLatin1(model->name) : QStringLiteral("Brother printer");
    StatusOutcome asked;
    if (!link->readsStatus()) {
        const auto side = snmpFor(o);
        asked.status = side ? side() : std::nullopt;
        if (!asked.status)
            return say(QStringLiteral("%1: the tape cannot be read over this connection").arg(name), ExitOutputFailed);
    } else {
        asked = askStatus(*link);
    }
    if (!asked.status)
        return say(asked.error, ExitOutputFailed, false);
    QString finishError;
    link->finish(1000, &finishError);
    model = resolveModel(link->name(), link->identifiedModel(), &*asked.status, model, Asker::CommandLine, &error);
    if (!model)
        return say(error, ExitOutputFailed, false);
    return say(statusLine(QString::fromLatin1(model->name), *asked.status), isReady(*asked.status) ? ExitOk : ExitOutputFailed);
}

} // namespace cli
