#pragma once

#include "PrintPdf.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

// What the print path knows about one printer, whichever print system reported it.
namespace printing {

struct DriverChoice {
    QByteArray keyword;
    QString text;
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
    std::optional<double> loadedWidthMm;
    std::optional<double> loadedLengthMm;
    QString loadedMediaName;
    bool tapePrinter = false;                // offers tape sizes
    double minLengthMm = 0;                  // shortest page the driver accepts and cuts
    Turn turn = Turn::Plus90;
    std::vector<DriverOption> options;
};

} // namespace printing
