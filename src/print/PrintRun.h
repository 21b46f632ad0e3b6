#pragma once

#include "PreparedReport.h"
#include "PrinterInfo.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

// Printing a run of pages on a chosen printer, without any widget: the dialogs gather the
// settings, this turns them into jobs, and a submitter hands each job to the print system.
namespace printing {

struct PrintSettings {
    std::vector<int> pages;   // page indices in order
    int copies = 1;
    bool collate = true;
    std::vector<std::pair<QByteArray, QByteArray>> driverOptions;   // keyword, choice
};

// One document for the print system.
struct JobDocument {
    QString title;
    QByteArray format;   // MIME type
    QByteArray data;
    std::vector<std::pair<QByteArray, QByteArray>> options;
    int pageCount = 0;
};

// Hands a job to the print system; returns its job id, or 0 with `error` set.
using Submitter = std::function<int(const QString& printer, const JobDocument& doc, QString* error)>;

struct PrintOutcome {
    bool ok = false;
    QString error;          // one sentence for the user when !ok
    std::vector<int> jobIds;
};

// Things the user should know before printing this run on this printer: the loaded media
// does not fit the run, or labels are shorter than the printer can cut. Empty when none.
QStringList printWarnings(const report::PreparedReport& report, const std::vector<int>& pages,
                          const PrinterInfo& printer);

// A reason the run cannot be printed at all (nothing to print, tapes of several widths),
// or an empty string.
QString printBlocker(const report::PreparedReport& report, const std::vector<int>& pages);

// The documents a run becomes on this printer, in submission order.
std::vector<JobDocument> buildJobs(const report::PreparedReport& report, const PrinterInfo& printer,
                                   const PrintSettings& settings, QString* error);

// Builds the jobs and submits them in turn; stops at the first failure.
PrintOutcome printRun(const report::PreparedReport& report, const PrinterInfo& printer,
                      const PrintSettings& settings, const Submitter& submit);

} // namespace printing
