#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// A connection to one printer: USB or a raw TCP port. Every call waits at most the time it
// is given, so that a printer that stops answering never hangs the program.
namespace printing::ptouch {

struct Model;

class Transport {
public:
    virtual ~Transport() = default;
    // The printer as the user knows it in a sentence: "the PT-P750W at 10.0.0.5".
    virtual QString name() const = 0;
    // The model the connection itself names (by a USB product id); null where it names none.
    virtual const Model* identifiedModel() const { return nullptr; }
    // Whether the printer answers on this connection (USB does; port 9100 does not).
    virtual bool readsStatus() const = 0;
    // Writes all of `data`; false with `error` set when the link failed or no byte could
    // be written for `stallMs`.
    virtual bool write(const QByteArray& data, int stallMs, QString* error) = 0;
    // What the printer sent within `timeoutMs` (up to `maxBytes`, possibly nothing); sets
    // `error` when the link failed.
    virtual QByteArray read(int maxBytes, int timeoutMs, QString* error) = 0;
    // Ends the job on this connection; true only when everything written was taken by the
    // printer; false with `error` set when it was not shown to be within `timeoutMs`.
    virtual bool finish(int timeoutMs, QString* error) = 0;
    // How many of the bytes written so far the printer is known to have taken (over TCP,
    // those the peer acknowledged); nullopt where the link cannot tell. USB printers report
    // each page printed instead.
    virtual std::optional<qint64> bytesTaken() const { return std::nullopt; }
};

} // namespace printing::ptouch
