#pragma once

#include "Labels.Types.h"
#include "PtouchDevice.h"
#include "SimpleLabelPages.h"

#include <QString>
#include <QStringList>

#include <optional>

class QIODevice;
class QTextStream;

namespace report { class PreparedReport; }

// Making labels without a window, for lists that come from other programs. What it takes is
// in the tables of CommandLine.Table.h (usage() writes them out); one label per line of FILE
// (standard input for "-" or none), laid out, exported and printed by the same code as the
// dialogs. No widget is created here.
namespace cli {

enum ExitCode { ExitOk = 0, ExitOutputFailed = 1, ExitBadInput = 2 };

inline constexpr qint64 kMaxInputBytes = 4 * 1024 * 1024;
inline constexpr int kDefaultPngDpi = 300;

struct Task;

struct Options {
    enum class Action { Run, Help, Version };
    enum class Output { Pdf, Png, Print, Device };
    Action action = Action::Run;
    const Task* task = nullptr;        // what is made or asked (--simple, --open, ...)
    QStringList given;                 // the options named, in order
    QStringList lists;                 // the arguments that are no option (FILE or -)
    LabelLayout::TapeWidth tape = LabelLayout::TapeWidth::Tape9mm;
    const report::Medium* medium = &LabelLayout::tapeMedium(LabelLayout::TapeWidth::Tape9mm);   // --tape as named
    int marginMm = 1;
    LabelLayout::TCodeKind code = LabelLayout::TCodeKind::None;
    QString input;                     // FILE, "-" or empty (standard input); the .tgp for --open
    std::optional<Output> output;      // none: a PDF on standard output
    QString target;                    // OUT.pdf ("-": standard output), DIR or QUEUE
    int dpi = kDefaultPngDpi;
    TRec_PatchPanel panel = withoutGroups();   // --patch-panel
    TRec_CableWrap wrap;                       // --wrap
    // --data: which sheet, which label type, which columns fill which fields.
    struct DataImport {
        QString sheet;
        QString type;
        QString map;
        bool noHeader = false;
        bool skipRefused = false;
    } data;
    // A Brother tape printer spoken to directly (--device), and how it cuts.
    printing::ptouch::DeviceAddress device;
    QString model;
    int cutEvery = 1;       // --cut N; 1 is --cut label
    bool cutAtEnd = false;  // --cut end
    bool halfCut = false;
    bool chain = false;
    int from = 1;           // --from N: the first label of the run to print (1-based)
    bool quiet = false;     // --quiet: no progress line on a terminal
    QString trace;          // --trace FILE: every byte to and from the printer, for support
    QString runs;           // --runs LIST of --job, as typed

    bool named(const QString& option) const { return given.contains(option); }
    // Without --group a strip has no groups, whatever the dialog would start from.
    static TRec_PatchPanel withoutGroups()
    {
        TRec_PatchPanel r;
        r.Group = 0;
        return r;
    }
};

struct ParseResult {
    Options options;
    QString error;   // one sentence when the arguments cannot be run
    bool ok() const { return error.isEmpty(); }
};

// True when the program was started with arguments, i.e. for a run without a window.
bool requested(int argc, char** argv);

// Before the application object exists: a run without a window needs no display, so the
// offscreen platform is taken unless one has been chosen.
void prepareHeadless();

QString usage();
// "Tagwright 1.2.3.4": what --version prints.
QString versionLine();

// Reads the arguments (without the program name).
ParseResult parseArguments(const QStringList& args);

// Where a run reads and writes: the process's streams, or a test's.
struct Streams {
    QIODevice* in = nullptr;    // the labels when no FILE is given
    QIODevice* out = nullptr;   // a PDF without --pdf, and --help
    QTextStream* err = nullptr;
    bool outIsTerminal = false;   // a PDF is not poured onto a terminal
};

// Parses and runs; returns the exit code. Every failure is one sentence on `err`.
int run(const QStringList& args, const Streams& streams);

// The whole run for the process: its arguments and standard streams. Needs the application
// object; returns the exit code.
int runProcess();

// The lines of a label list as Simple Labels takes them from the clipboard; nullopt with
// `error` set when the bytes are no text list.
std::optional<QStringList> labelLines(const QByteArray& bytes, const QString& name, QString* error);
// The same bytes as text, lines and tabs as they stand.
std::optional<QString> labelText(const QByteArray& bytes, const QString& name, QString* error);

struct QueueOutcome {
    QString error;                 // one sentence; empty when the print system took the run
    bool unprintableRun = false;   // the run itself cannot be printed (tapes of several widths)
    bool unknownQueue = false;     // the print system has no queue of that name
    QStringList warnings;          // what the print dialog would ask about before printing
};

// Prints every page of a prepared run on a queue, with the driver settings the user chose
// last for it in the print dialog.
QueueOutcome printToQueue(const report::PreparedReport& report, const QString& queue);

// Prints every page of a prepared run straight on a Brother tape printer (--device).
QueueOutcome printToDevice(const report::PreparedReport& report, const Options& options);

// --status: one line on `out` about the printer and its tape; exit 0 when it is ready.
int printDeviceStatus(const Options& options, const Streams& streams);

} // namespace cli
