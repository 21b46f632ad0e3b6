#include "TraceTransport.h"

#include "PtouchStatus.h"

namespace printing::ptouch {
namespace {

constexpr int kBytesPerLine = 32;

const char* typeName(StatusType type)
{
    switch (type) {
    case StatusType::Reply: return "reply";
    case StatusType::Completed: return "printing completed";
    case StatusType::Error: return "error";
    case StatusType::TurnedOff: return "turned off";
    case StatusType::Notification: return "notification";
    case StatusType::PhaseChange: return "phase change";
    case StatusType::Other: break;
    }
    return "other (the bytes above say which)";
}

QByteArray statusText(const Status& s)
{
    return QStringLiteral("status: %1, model 0x%2, tape %3 mm type 0x%4, errors 0x%5, phase %6 %7, notification 0x%8")
        .arg(QString::fromLatin1(typeName(s.type))).arg(s.modelCode, 2, 16, QLatin1Char('0'))
        .arg(s.widthMm).arg(s.mediaType, 2, 16, QLatin1Char('0')).arg(s.errors, 4, 16, QLatin1Char('0'))
        .arg(s.printingPhase ? QStringLiteral("printing") : QStringLiteral("receiving")).arg(s.phaseNumber)
        .arg(s.notification, 2, 16, QLatin1Char('0'))
        .toUtf8();
}

} // namespace

std::unique_ptr<Transport> TraceTransport::wrap(std::unique_ptr<Transport> link, const QString& path, QString* error)
{
    if (!link)
        return link;
    std::unique_ptr<TraceTransport> traced(new TraceTransport(std::move(link)));
    traced->FFile.setFileName(path);
    if (!traced->FFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = QStringLiteral("The trace file \"%1\" could not be written: %2.").arg(path, traced->FFile.errorString());
        return nullptr;
    }
    traced->FClock.start();
    traced->note("# " + traced->FLink->name().toUtf8() + (traced->FLink->readsStatus() ? ", answers status" : ", says nothing back"));
    return traced;
}

void TraceTransport::note(const QByteArray& line)
{
    if (!FFile.isOpen())
        return;
    const QByteArray stamp = QByteArray::number(FClock.nsecsElapsed() / 1e6, 'f', 3).rightJustified(12);
    // A disk that fills up ends the trace, not the run.
    if (FFile.write(stamp + " ms  " + line + '\n') < 0)
        FFile.close();
}

void TraceTransport::bytes(char direction, const QByteArray& data, const QString& error)
{
    note(QByteArray(1, direction) + ' ' + QByteArray::number(data.size()) + " bytes"
         + (error.isEmpty() ? QByteArray() : ", " + error.toUtf8()));
    for (qsizetype at = 0; at < data.size() && FFile.isOpen(); at += kBytesPerLine)
        FFile.write("                  " + data.mid(at, kBytesPerLine).toHex(' ') + '\n');
}

bool TraceTransport::write(const QByteArray& data, int stallMs, QString* error)
{
    const bool ok = FLink->write(data, stallMs, error);
    bytes('>', data, ok ? QString() : QStringLiteral("failed: ") + *error);
    return ok;
}

QByteArray TraceTransport::read(int maxBytes, int timeoutMs, QString* error)
{
    const QByteArray got = FLink->read(maxBytes, timeoutMs, error);
    if (!got.isEmpty() || !error->isEmpty())
        bytes('<', got, *error);
    // A copy of the reader's work, bounded: junk without a header is dropped as it comes.
    FReceived += got;
    while (auto status = takeStatus(&FReceived))
        note("  " + statusText(*status));
    if (FReceived.size() > 4 * kStatusSize)
        FReceived.remove(0, FReceived.size() - kStatusSize);
    return got;
}

bool TraceTransport::finish(int timeoutMs, QString* error)
{
    const bool ok = FLink->finish(timeoutMs, error);
    const std::optional<qint64> taken = FLink->bytesTaken();
    note(QByteArray("finish: ") + (ok ? "taken" : "not shown taken: " + error->toUtf8())
         + (taken ? ", printer took " + QByteArray::number(*taken) + " bytes" : QByteArray()));
    FFile.flush();
    return ok;
}

} // namespace printing::ptouch
