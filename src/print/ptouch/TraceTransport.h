#pragma once

#include "PtouchTransport.h"

#include <QElapsedTimer>
#include <QFile>

#include <memory>

// A connection that writes down everything that passes, for support: every byte sent and
// received with its time, and the status blocks decoded. Written as it goes, so a trace of
// a long run costs disk, not memory.
namespace printing::ptouch {

class TraceTransport final : public Transport {
public:
    // Nullptr with `error` set when the file cannot be written. A regular file is replaced;
    // a character device (/dev/null) or a pipe somebody reads is written through; anything
    // else is refused, and a pipe nobody reads never holds the run.
    static std::unique_ptr<TraceTransport> wrap(std::unique_ptr<Transport> link, const QString& path, QString* error);
    // Why the trace ended before the run did ("The trace "t.txt" stopped here: No space left
    // on device."); empty while it is whole.
    QString stopped() const { return FStopped; }

    QString name() const override { return FLink->name(); }
    bool readsStatus() const override { return FLink->readsStatus(); }
    bool write(const QByteArray& data, int stallMs, QString* error) override;
    QByteArray read(int maxBytes, int timeoutMs, QString* error) override;
    bool finish(int timeoutMs, QString* error) override;
    std::optional<qint64> bytesTaken() const override { return FLink->bytesTaken(); }
    const Model* identifiedModel() const override { return FLink->identifiedModel(); }

private:
    TraceTransport(std::unique_ptr<Transport> link) : FLink(std::move(link)) {}
    void note(const QByteArray& line);
    void bytes(char direction, const QByteArray& data, const QString& error);
    void put(const QByteArray& text);
    std::unique_ptr<Transport> FLink;
    QFile FFile;
    QElapsedTimer FClock;
    QByteArray FReceived;   // what came in and is not yet a whole status block
    QString FPath;
    QString FStopped;
};

} // namespace printing::ptouch
