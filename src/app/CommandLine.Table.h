#pragma once

#include "CommandLine.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace report { class PreparedReport; }

// The command line as two tables: one row per option and one per task (a label type, a saved
// run, a question to the printer). The parser, its checks ("X applies only to Y", "give X only
// once") and the whole of --help are read from the rows; a new option or label type is a row
// in its own file and a line in CommandLine.Tasks.h.
namespace cli {

struct OptionRow {
    QString name;    // "--tape"
    QString value;   // what it takes, as --help writes it ("9|12"); empty for a flag
    QString help;    // its lines in --help, without the indent; "\n" between lines
    // Only with this output (--dpi: --png); none: with any.
    std::optional<Options::Output> needs;
    // The output this option chooses (--pdf ... --device); none for the rest.
    std::optional<Options::Output> output;
    // Stores the value in the options; one sentence when the value is refused.
    std::function<QString(const QString& value, Options& o)> read;
};

struct Task {
    QString flag;       // "--simple"
    QString value;      // what the flag takes itself ("RUN.tgp"); empty when it takes nothing
    QString listName;   // how a refusal names its FILE|- ("label list"); empty when it reads none
    QString synopsis;   // its usage after the flag; "\n" for a continued line
    QString help;       // its lines in --help
    QList<OptionRow> options;   // its own options
    QStringList alsoTakes;      // options of the others it takes ("--tape")
    bool makesLabels = true;    // the outputs (--pdf ... --device and theirs) apply to it
    // The one sentence for anything it does not take, where it has one of its own.
    QString takesNothingElse;
    // Else why it does not take an option, said before "X applies only to Y"; none: nothing.
    std::function<QString(const QString& option)> why;
    // After every argument: what only this task checks; one sentence, or empty.
    std::function<QString(Options& o)> check;
    // Its labels, read from its input; null with `error` set when refused (bad input).
    std::function<std::shared_ptr<const report::PreparedReport>(const Options& o, const Streams& s, QString* error)> pages;
    // A task that makes no labels: its whole run, returning the exit code.
    std::function<int(const Options& o, const Streams& s)> run;
    // Whether these options ask what `run` answers rather than labels (--job --list); none:
    // `run`, where there is one, answers always.
    std::function<bool(const Options& o)> asks;
};

// Every task, in the order --help lists them.
const QList<Task>& tasks();
// The options no single task owns (--tape), and the outputs with theirs.
const QList<OptionRow>& sharedOptions();
const QList<OptionRow>& outputOptions();

// "--pdf, --png, --print or --device"
QString outputChoices();

// The task whose flag is `flag`, or null.
const Task* taskNamed(const QString& flag);

// The task's list: FILE, or standard input for "-" or none, bounded by kMaxInputBytes; `name`
// gets how sentences name it ("Standard input", "\"rack3.txt\"").
std::optional<QByteArray> readList(const Options& o, const Streams& s, QString* name, QString* error);
// The same name inside a sentence: "line 3 of standard input".
QString inSentence(const QString& name);

// The checks the chosen output makes of the rest (--device's); one sentence, or empty.
QString checkOutput(Options& o);

} // namespace cli
