#pragma once

#include "PrintRun.h"
#include "PrinterInfo.h"

#include <QStringList>

#include <optional>

// The CUPS side of printing (Linux): the queues, what each reports about itself and its
// driver, and job submission through libcups. The server is the one libcups is set up
// for (CUPS_SERVER, client.conf). Without libcups at build time every call says so.
namespace printing::cups {

// True when this build talks to CUPS.
bool available();

// Queue names, the default one first; `defaultName` gets the default queue ("" if none).
QStringList printerNames(QString* defaultName = nullptr);

// What the queue and its driver report; nullopt with `error` set when it cannot be asked.
std::optional<PrinterInfo> printerInfo(const QString& name, QString* error = nullptr);

// Creates a job, sends the document and closes it; the job id, or 0 with `error` set.
int submit(const QString& printer, const JobDocument& doc, QString* error);

} // namespace printing::cups
