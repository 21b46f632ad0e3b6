#pragma once

#include "PrintPdf.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace report { struct Medium; }

// What the print path knows about one printer, whichever print system reported it.
namespace printing {

struct DriverChoice {
    QByteArray keyword;
    QString text;
};

// A page size the driver offers for tape (a size of its PPD no wider than tape).
struct TapePageSize {
    QByteArray name;        // the driver's keyword: "tz-12", "hs-6"
    report::Points width;   // across the tape
    report::Points length;
};

// One of the driver's own settings (auto cut, chain printing, half cut, extra margin ...).
struct DriverOption {
    QByteArray keyword;
    QString text;
    QString group;
    std::vector<DriverChoice> choices;
    QByteArray defaultChoice;
};

struct PrinterInfo {
    QString name;
    QString description;                     // make and model
    bool isDefault = false;
    // The print system keeps each page's own size within one job; otherwise every label
    // needs a job of its own.
    bool sizePerPageInOneJob = false;
    // The media the printer reports as loaded (or set up as its default), when it says.
    std::optional<report::Mm> loadedWidth;
    std::optional<report::Mm> loadedLength;
    QString loadedMediaName;
    // The medium of the table of media the printer itself reports (a P-touch spoken to
    // directly); null where it is not known that way.
    const report::Medium* loadedMedium = nullptr;
    bool tapePrinter = false;                // offers tape sizes
    std::vector<TapePageSize> tapeSizes;     // the driver's sizes for tape, as its PPD lists them
    bool customSizes = false;                // the driver takes pages of any size (its PPD's custom size)
    report::Mm minLength;                    // shortest page the driver accepts and cuts
    Turn turn = Turn::Plus90;
    std::vector<DriverOption> options;
    // The queue's state as the print system reports it: stopped (paused by someone, or by
    // an error of an earlier job) or not taking jobs, with the system's own reason.
    bool stopped = false;
    bool acceptingJobs = true;
    QString stateMessage;        // printer-state-message
    QStringList stateReasons;    // printer-state-reasons, "none" left out
    // A Brother tape printer spoken to directly ("usb:SERIAL", "tcp:HOST"), not a queue.
    QString directDevice;
};

// The print system's words as a clause of our own sentence: trimmed, without the full stops
// it may end with.
inline QString systemClause(QString text)
{
    text = text.trimmed();
    while (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

} // namespace printing
