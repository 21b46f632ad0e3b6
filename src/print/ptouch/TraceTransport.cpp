/*
 * Passes calls on to the wrapped Transport and writes what went through to a trace file, handing
 * the link's results and errors back unchanged. wrap opens the file and starts the clock; after
 * that write, read and finish call the link first and log afterwards, through note and bytes down
 * to put. put alone writes to the file. When a write falls short it closes the file, and from then
 * on logging does nothing while the link works on.
 */
#include "TraceTransport.h"

#include "PtouchStatus.h"
#include "QuotedText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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
    // Reached for Other and for a value outside the enumerators.
    return "other (the bytes above say which)";
}

QByteArray statusText(const Status& s)
{
    // Codes are zero-padded hex, four digits for the errors and two for the others, so a model
    // code of 5 reads 0x05. The tape width is decimal.
    return QStringLiteral("status: %1, model 0x%2, tape %3 mm type 0x%4, errors 0x%5, phase %6 %7, notification 0x%8")
        .arg(QString::fromLatin1(typeName(s.type))).arg(s.modelCode, 2, 16, QLatin1Char('0'))
        .arg(s.widthMm).arg(s.mediaType, 2, 16, QLatin1Char('0')).arg(s.errors, 4, 16, QLatin1Char('0'))
        .arg(s.printingPhase ? QStringLiteral("printing") : QStringLiteral("receiving")).arg(s.phaseNumber)
        .arg(s.notification, 2, 16, QLatin1Char('0'))
        .toUtf8();
}

} // namespace

std::unique_ptr<TraceTransport> TraceTransport::wrap(std::unique_ptr<Transport> link, const QString& path, QString* error)
{
    // With no connection to trace, `error` is left as it was.
    if (!link)
        return nullptr;
    // The link belongs to the trace object from here on, so a failed return below also destroys
    // the connection.
    std::unique_ptr<TraceTransport> traced(new TraceTransport(std::move(link)));
    const QString shown = report::quotedText(path);
    // Not blocking: a pipe nobody reads refuses at once (ENXIO) instead of holding the run,
    // and one whose reader stops ends the trace, not the run.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        *error = errno == ENXIO ? QStringLiteral("The trace file %1 is a pipe nobody reads.").arg(shown)
                                : QStringLiteral("The trace file %1 could not be written: %2.").arg(shown, QString::fromLocal8Bit(std::strerror(errno)));
        return nullptr;
    }
    struct stat st {};
    // Asked of the open descriptor, not of the path, so the answer is about the very file that
    // will be written. The open has no O_TRUNC: nothing is emptied before it is known to be a
    // regular file.
    const bool known = ::fstat(fd, &st) == 0;
    if (!known || !(S_ISREG(st.st_mode) || S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode))) {
        ::close(fd);
        *error = QStringLiteral("The trace file %1 is neither a file nor a pipe.").arg(shown);
        return nullptr;
    }
    if (S_ISREG(st.st_mode)) {
        // A file is written as any file: blocking, from its start.
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        if (::ftruncate(fd, 0) != 0) {
            *error = QStringLiteral("The trace file %1 could not be written: %2.").arg(shown, QString::fromLocal8Bit(std::strerror(errno)));
            ::close(fd);
            return nullptr;
        }
    }
    traced->FPath = path;
    // Unbuffered, so each line reaches the system as it is logged and a failure shows at the write
    // that met it. After a successful open, closing FFile closes the descriptor too.
    if (!traced->FFile.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        *error = QStringLiteral("The trace file %1 could not be written: %2.").arg(shown, traced->FFile.errorString());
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
    // Nanoseconds become milliseconds with three decimals in 12 columns: 1234567 ns is written as
    // 1.235 with seven spaces before it.
    const QByteArray stamp = QByteArray::number(FClock.nsecsElapsed() / 1e6, 'f', 3).rightJustified(12);
    put(stamp + " ms  " + line + '\n');
}

void TraceTransport::put(const QByteArray& text)
{
    if (!FFile.isOpen())
        return;
    // A disk that fills up, or a pipe whose reader stops, ends the trace, not the run.
    if (FFile.write(text) != text.size()) {
        // The reason is taken before close, which resets the file's error string. The closed file
        // is what tells note and bytes that the trace has ended.
        FStopped = QStringLiteral("The trace %1 stopped here: %2.").arg(report::quotedText(FPath), FFile.errorString());
        FFile.close();
    }
}

void TraceTransport::bytes(char direction, const QByteArray& data, const QString& error)
{
    note(QByteArray(1, direction) + ' ' + QByteArray::number(data.size()) + " bytes"
         + (error.isEmpty() ? QByteArray() : ", " + error.toUtf8()));
    // 70 bytes give lines of 32, 32 and 6. The loop also ends once put has closed the file.
    for (qsizetype at = 0; at < data.size() && FFile.isOpen(); at += kBytesPerLine)
        put("                  " + data.mid(at, kBytesPerLine).toHex(' ') + '\n');
}

bool TraceTransport::write(const QByteArray& data, int stallMs, QString* error)
{
    const bool ok = FLink->write(data, stallMs, error);
    // Logged after the link returns, so the time stamp includes any wait in the write. On failure
    // all of `data` is listed, even if only part of it went out.
    bytes('>', data, ok ? QString() : QStringLiteral("failed: ") + *error);
    return ok;
}

QByteArray TraceTransport::read(int maxBytes, int timeoutMs, QString* error)
{
    const QByteArray got = FLink->read(maxBytes, timeoutMs, error);
    // A read that brought neither bytes nor an error leaves no line. This counts on `error` being
    // empty when the caller passes it in.
    if (!got.isEmpty() || !error->isEmpty())
        bytes('<', got, *error);
    // A copy of the reader's work, bounded: junk without a header is dropped as it comes.
    FReceived += got;
    while (auto status = takeStatus(&FReceived))
        note("  " + statusText(*status));
    // Keeping the last kStatusSize bytes preserves a block whose end has yet to arrive.
    if (FReceived.size() > 4 * kStatusSize)
        FReceived.remove(0, FReceived.size() - kStatusSize);
    return got;
}

bool TraceTransport::finish(int timeoutMs, QString* error)
{
    const bool ok = FLink->finish(timeoutMs, error);
    // Without a value here the count is left out of the line.
    const std::optional<qint64> taken = FLink->bytesTaken();
    note(QByteArray("finish: ") + (ok ? "taken" : "not shown taken: " + error->toUtf8())
         + (taken ? ", printer took " + QByteArray::number(*taken) + " bytes" : QByteArray()));
    FFile.flush();
    return ok;
}

} // namespace printing::ptouch
