#pragma once

#include "PreparedReport.h"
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
// `notFound` is set when the print system answers that it has no such queue.
std::optional<PrinterInfo> printerInfo(const QString& name, QString* error = nullptr, bool* notFound = nullptr);

// What a driver file (PPD) says of the printer: its options, tape sizes, turn and shortest
// page, as for a queue with that driver at its defaults. False when it cannot be read.
bool readDriverFile(const QString& ppdPath, PrinterInfo& info);

// Creates a job, sends the document and closes it; the job id, or 0 with `error` set.
int submit(const QString& printer, const JobDocument& doc, QString* error);

// Where a job has got to (IPP Get-Job-Attributes), with its queue's state; nullopt when the
// scheduler cannot be asked.
std::optional<JobStatus> jobStatus(const QString& printer, int jobId);

// Prints prepared pages on a named queue and follows the jobs until the print system has
// taken them through its filters; no widgets. Empty `settings.pages` prints every page; the
// driver's options not given stay at the queue's defaults. The outcome fails, with one
// sentence for the user, when the run cannot be printed there or the job stops or aborts.
PrintOutcome printOnQueue(const report::PreparedReport& report, const QString& queue,
                          PrintSettings settings = {}, const FollowOptions& follow = {});
// The same on the queue `printer` describes, already asked for.
PrintOutcome printOnQueue(const report::PreparedReport& report, const PrinterInfo& printer,
                          PrintSettings settings = {}, const FollowOptions& follow = {});

} // namespace printing::cups
