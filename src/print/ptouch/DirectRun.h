#pragma once

#include "PtouchPrinters.h"

#include <functional>

// A run of the print dialog on a Brother tape printer spoken to directly.
namespace printing::ptouch {

// The run on a printer from the list, with the dialog's settings; `confirm` is asked when
// the loaded tape is not the run's. When the run stops, `offerRest` (if given) is told why
// and how many labels are left; true prints those, as a job of their own.
using OfferRest = std::function<bool(const QString& why, int remaining)>;
PrintOutcome printOnDirectPrinter(const report::PreparedReport& report, const PrinterInfo& printer,
                                  const PrintSettings& settings, const std::function<bool(const QString&)>& confirm,
                                  const OfferRest& offerRest = {}, const std::function<void()>& idle = {});

// The run line for a direct printer: the tape it takes with the printer's margins at each
// end of every label and the leader (none when chained): "2 labels on 12 mm tape: 102.5 mm of tape".
QString runTapeText(const report::PreparedReport& report, const PrintSettings& settings);
// The tape itself; nullopt for a run of sheets.
std::optional<report::Mm> runTapeLength(const report::PreparedReport& report, const PrintSettings& settings);

} // namespace printing::ptouch
