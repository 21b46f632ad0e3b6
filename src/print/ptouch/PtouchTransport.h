#pragma once

#include <QByteArray>
#include <QString>

// A connection to one printer: USB or a raw TCP port. Every call waits at most the time it
// is given, so that a printer that stops answering never hangs the program.
namespace printing::ptouch {

class Transport {
public:
    virtual ~Transport() = default;
    // The printer as the user knows it in a sentence: "the PT-P750W at 10.0.0.5".
    virtual QString name() const = 0;
    // Whether the printer answers on this connection (USB does; port 9100 does not).
    virtual bool readsStatus() const = 0;
    // Writes all of `data`; false with `error` set when the link failed or no byte could
    // be written for `stallMs`.
    virtual bool write(const QByteArray& data, int stallMs, QString* error) = 0;
    // What the printer sent within `timeoutMs` (up to `maxBytes`, possibly nothing); sets
    // `error` when the link failed.
    virtual QByteArray read(int maxBytes, int timeoutMs, QString* error) = 0;
    // Ends the job on this connection; false with `error` set when what was written did not
    // all leave within `timeoutMs`.
    virtual bool finish(int timeoutMs, QString* error) = 0;
};

} // namespace printing::ptouch
