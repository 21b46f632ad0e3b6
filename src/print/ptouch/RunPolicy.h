#pragma once

#include "PtouchModels.h"
#include "PtouchRaster.h"
#include "PtouchStatus.h"
#include "Units.h"

#include <QString>

// What the direct print path decides the same way whoever runs it, the print dialog or the
// command line: how long a printer is waited for, which model a job is made for, whether the
// printer is ready, and a job's options from what the user chose. No widget here.
namespace printing::ptouch {

struct Limits {
    int connectMs = 5000;   // a connection, the host's lookup included
    int snmpMs = 1500;      // a network printer's status over SNMP
    int statusMs = 3000;    // the answer to a status request over USB
};
inline constexpr Limits kLimits{};

// Whom a sentence is for. The user names a model in words of their own front end: the
// command line's --model, the print dialog's choice of model when a printer is added.
enum class Asker { CommandLine, Dialog };

// How the user tells a printer's model where `asker` shows it: "name it with --model (PT-H500,
// ...)". Every sentence that asks for the model ends with this.
[[nodiscard]] QString nameTheModel(Asker asker);

// The model a job is made for, from what is known of `printer` ("the PT-P700 on USB"): the
// model its USB id names (null over TCP, or for an id not in the table), its status (null
// where it could not be asked) and the user's word. The printer's own report wins. Null with
// `error` set, in `asker`'s words, when no model is known, or when the status and the USB id
// name models with different print heads: a job made for the one head prints wrong on the other.
const Model* resolveModel(const QString& printer, const Model* usbModel, const Status* status, const Model* named,
                          Asker asker, QString* error);

// Why the printer cannot print now, in words for a user ("there is no tape in it", "its cover
// is open"); empty when it is ready. A tape the printer calls incompatible, or of a kind this
// program does not know, is not ready: nothing is known of how it prints.
[[nodiscard]] QString notReadyReason(const Status& status);
inline bool isReady(const Status& status) { return notReadyReason(status).isEmpty(); }

// "The PT-P700 cannot half-cut." when a half cut is asked of a model that has none.
[[nodiscard]] QString checkHalfCut(const Model& model, bool halfCut);

// What the user chose for a run, from the print dialog's options or the command line.
struct RunSettings {
    bool cutAtEnd = false;   // a full cut only after the last label
    int cutEvery = 1;        // else one after every this many labels (1 to 99)
    bool halfCut = false;    // between labels, where no full cut is made
    bool chain = false;      // no feed after the last label
    report::Mm margin{kMinMarginMm};   // blank tape at each end of a label
};

// Reads the full cut in the words both front ends take: "label", "end" or a number of labels
// from 1 to 99.
[[nodiscard]] QString readCut(const QString& word, RunSettings* settings);

// The job's options: the cut as the encoder takes it, the margin within what the printers feed.
JobOptions jobOptions(const RunSettings& settings);

} // namespace printing::ptouch
