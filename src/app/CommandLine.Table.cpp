/*
 * Turns the argument list into checked Options and writes the --help text, both from the same task
 * and option rows. parseArguments walks the arguments once, storing each value through its row's
 * read, and picks the task only at the end, so options may stand before or after the task's flag.
 * It then checks that the options, the list and the output fit that task. The first refusal ends
 * the parse and is the sentence returned.
 */
#include "CommandLine.Table.h"

#include "CommandLine.Tasks.h"
#include "CommandLine.Values.h"
#include "Media.h"

namespace cli {
namespace {

using Output = Options::Output;

// "a", "a or b", "a, b or c"
QString either(const QStringList& names, const QString& last = QStringLiteral(" or "))
{
    // value(0) gives an empty string for an empty list, where back() below would need at least one
    // name.
    if (names.size() < 2)
        return names.value(0);
    return names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + last + names.back();
}

// The pointer goes into the caller's list, so pass a list that outlives it, such as the static
// ones here, never a temporary.
const OptionRow* rowIn(const QList<OptionRow>& rows, const QString& name)
{
    for (const OptionRow& row : rows)
        if (row.name == name)
            return &row;
    return nullptr;
}

// Looks through every task's options, not just the chosen task's: an option typed for the wrong
// task is still read with its value, and checkTaken can then say where it belongs.
const OptionRow* optionNamed(const QString& name)
{
    if (const OptionRow* row = rowIn(sharedOptions(), name))
        return row;
    if (const OptionRow* row = rowIn(outputOptions(), name))
        return row;
    for (const Task& task : tasks())
        if (const OptionRow* row = rowIn(task.options, name))
            return row;
    return nullptr;
}

bool isOutputOption(const QString& name)
{
    return rowIn(outputOptions(), name) != nullptr;
}

// checkTaken refuses by this test and servedBy lists tasks by it, so a refusal names just the
// tasks that would have accepted the option.
bool takes(const Task& task, const QString& option)
{
    return rowIn(task.options, option) || task.alsoTakes.contains(option) || (task.makesLabels && isOutputOption(option));
}

// The tasks an option serves, as a refusal names them.
QString servedBy(const QString& option)
{
    QStringList flags;
    for (const Task& task : tasks())
        if (takes(task, option))
            flags << task.flag;
    return either(flags);
}

QString outputOptionFor(Output output)
{
    for (const OptionRow& row : outputOptions())
        if (row.output == output)
            return row.name;
    return {};
}

QString unknownOption(const QString& arg)
{
    // An option is shown as typed, without quotes, unless it is too long to be shown whole.
    const QString shown = quoted(arg) == u'"' + arg + u'"' ? arg : quoted(arg);
    return QStringLiteral("Unknown option %1; see tagwright --help.").arg(shown);
}

// "--pdf x" or "--pdf=x"; an empty value is none.
std::optional<QString> valueOf(const QStringList& args, qsizetype* i, const QString& name, const std::optional<QString>& inlineValue,
                               QString* error)
{
    QString value;
    // A value after "=" counts even when empty, so "--pdf=" is refused and does not swallow the
    // next argument. Otherwise the next argument is taken even if it starts with a dash, which
    // lets "--pdf -" through, and *i moves on so that parseArguments does not read it again.
    if (inlineValue)
        value = *inlineValue;
    else if (*i + 1 < args.size())
        value = args[++*i];
    if (value.isEmpty()) {
        *error = QStringLiteral("%1 needs a value; see tagwright --help.").arg(name);
        return std::nullopt;
    }
    return value;
}

// One entry of the option list: the name and value, then the help in a column of its own.
QString helpEntry(const QString& name, const QString& value, const QString& help)
{
    constexpr int kColumn = 17;
    QString head = value.isEmpty() ? name : name + u' ' + value;
    // "--overlap MM" has 12 characters and gets 5 spaces to fill the 17. A head of 16 or more gets
    // two spaces instead, so its first help line starts further right than the column.
    head = head.size() < kColumn - 1 ? head.leftJustified(kColumn) : head + QStringLiteral("  ");
    QString out;
    const QStringList lines = help.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i)
        out += QStringLiteral("  ") + (i == 0 ? head : QString(kColumn, u' ')) + lines[i] + u'\n';
    return out;
}

QString synopsisLine(const QString& synopsis)
{
    // Splitting gives at least one entry even for an empty text, so takeFirst() has something to
    // take. The 12 spaces of a continued line are the width of "  tagwright ".
    QStringList lines = synopsis.split(u'\n');
    QString out = QStringLiteral("  tagwright ") + lines.takeFirst() + u'\n';
    for (const QString& line : lines)
        out += QStringLiteral("            ") + line + u'\n';
    return out;
}

// "--pdf OUT.pdf | --png DIR [--dpi N] | ...": each output with the options that need it.
QStringList outputForms()
{
    QStringList forms;
    for (const OptionRow& out : outputOptions()) {
        if (!out.output)
            continue;
        QString form = out.name + u' ' + out.value;
        // Both sides are optionals, and out.output holds a value after the test above, so a row
        // with no needs matches no form.
        for (const OptionRow& row : outputOptions())
            if (row.needs == out.output)
                form += QStringLiteral(" [%1]").arg(row.value.isEmpty() ? row.name : row.name + u' ' + row.value);
        forms << form;
    }
    return forms;
}

// One argument that starts with "-": a task's flag or an option, with its value ("--pdf x"
// or "--pdf=x"); one sentence when it is refused.
QString readOption(const QStringList& args, qsizetype* i, Options& o, QList<const Task*>* chosen)
{
    const QString& arg = args[*i];
    if (!arg.startsWith(QStringLiteral("--")))
        return unknownOption(arg);
    // Only the first "=" splits: "--pdf=a=b.pdf" is the name --pdf with the value a=b.pdf.
    const qsizetype eq = arg.indexOf(u'=');
    const QString name = eq < 0 ? arg : arg.left(eq);
    const std::optional<QString> inlineValue = eq < 0 ? std::nullopt : std::optional<QString>(arg.mid(eq + 1));
    const Task* task = taskNamed(name);
    const OptionRow* row = task ? nullptr : optionNamed(name);
    const QString wanted = task ? task->value : row ? row->value : QString();
    // A flag that takes no value refuses one typed after "=", so "--status=x" is unknown as a
    // whole.
    if ((!task && !row) || (wanted.isEmpty() && inlineValue))
        return unknownOption(arg);
    QString value, error;
    // Repeats are refused only where there is a value, since a second one would replace the first.
    // "--status --status" passes and is chosen once.
    if (!wanted.isEmpty()) {
        const std::optional<QString> typed = valueOf(args, i, name, inlineValue, &error);
        if (!typed)
            return error;
        value = *typed;
        // Tested before the repeat below, so once o.output is set, a second output option gets
        // this sentence even when it is the same one again.
        if (row && row->output && o.output)
            return QStringLiteral("Choose one output: %1.").arg(outputChoices());
        if ((task && chosen->contains(task)) || o.named(name))
            return QStringLiteral("Give %1 only once.").arg(name);
    }
    if (task) {
        if (!wanted.isEmpty()) {
            // The value of a task's own flag is its input, so it gets the same length limit as a
            // list name in checkLists.
            if (const QString why = checkName(value); !why.isEmpty())
                return why;
            o.input = value;
        }
        // Several different tasks may gather here; chooseTask refuses them once the whole line is
        // read.
        if (!chosen->contains(task))
            *chosen << task;
        return {};
    }
    // The name joins o.given only after its value is accepted, so a later check that sees a name
    // there can count on read having stored its value.
    if (const QString why = row->read(value, o); !why.isEmpty())
        return why;
    if (!o.named(name))
        o.given << name;
    return {};
}

// The one task of the run, or null with `error` set.
const Task* chooseTask(const QList<const Task*>& chosen, QString* error)
{
    if (chosen.size() == 1)
        return chosen.front();
    // A clash is explained by the first chosen task that has a sentence of its own: "--wrap
    // --status" is answered with the one of --status.
    for (const Task* task : chosen)
        if (!task->takesNothingElse.isEmpty()) {
            *error = task->takesNothingElse;
            return nullptr;
        }
    // Only tasks that make labels are offered. When none was chosen, a task's value is shown
    // beside its flag, since the user has yet to type it.
    QStringList made;
    for (const Task& task : tasks())
        if (task.makesLabels)
            made << (chosen.isEmpty() && !task.value.isEmpty() ? task.flag + u' ' + task.value : task.flag);
    *error = chosen.isEmpty() ? QStringLiteral("Say what to make: %1; see tagwright --help.").arg(either(made))
                              : QStringLiteral("Choose one of %1.").arg(either(made, QStringLiteral(" and ")));
    return nullptr;
}

// Every option named is one the task takes, with the output it needs.
QString checkTaken(const Options& o)
{
    // Needs o.task set; parseArguments returns before this when chooseTask gave null.
    const Task& task = *o.task;
    for (const QString& name : o.given) {
        if (takes(task, name))
            continue;
        if (!task.takesNothingElse.isEmpty())
            return task.takesNothingElse;
        const QString only = QStringLiteral("%1 applies only to %2.").arg(name, servedBy(name));
        return task.why ? task.why(name) + QStringLiteral("; ") + only : only;
    }
    // A second pass, so an option foreign to the task is reported before a missing output. Names
    // in o.given were found by optionNamed in readOption, so row is not null here. With no output
    // chosen, o.output is empty and differs from what is needed as well.
    for (const QString& name : o.given)
        if (const OptionRow* row = optionNamed(name); row->needs && o.output != row->needs)
            return QStringLiteral("%1 applies only to %2.").arg(name, outputOptionFor(*row->needs));
    return {};
}

// At most one list, and only for a task that reads one.
QString checkLists(Options& o)
{
    const Task& task = *o.task;
    if (task.listName.isEmpty() && !o.lists.isEmpty()) {
        if (!task.takesNothingElse.isEmpty())
            return task.takesNothingElse;
        return QStringLiteral("%1 takes no label list; %2 is not an option.").arg(task.flag, quoted(o.lists.front()));
    }
    if (o.lists.size() > 1)
        return QStringLiteral("Give at most one %1; %2 is one too many.").arg(task.listName, quoted(o.lists[1]));
    // A task without a list keeps the input that readOption stored from its flag; the assignment
    // below would wipe it.
    if (task.listName.isEmpty())
        return {};
    // With no list typed the input becomes empty, which readList takes as standard input, just
    // like "-".
    o.input = o.lists.value(0);
    return checkName(o.input);
}

} // namespace

QString outputChoices()
{
    QStringList outputs;
    for (const OptionRow& out : outputOptions())
        if (out.output)
            outputs << out.name;
    return either(outputs);
}

const QList<Task>& tasks()
{
    // Built once, on the first call, and never changed: Options::task and the pointers from
    // taskNamed and optionNamed point into it. A task's factory function must not call tasks(), as
    // that would enter this initialisation again.
    static const QList<Task> all = allTasks();
    return all;
}

const Task* taskNamed(const QString& flag)
{
    for (const Task& task : tasks())
        if (task.flag == flag)
            return &task;
    return nullptr;
}

namespace {

// --tape names a medium of the table of media; 9 and 12 mm tape are also every label type's
// own tape choice.
QString readTape(const QString& value, Options& o)
{
    const report::Medium* m = report::mediumNamed(value);
    if (!m) {
        QStringList tapes, tubes;
        for (const report::Medium& medium : report::media())
            (medium.tube() ? tubes : tapes) << QString::fromLatin1(medium.name);
        return QStringLiteral("The tape must be %1 (mm) or a tube, %2, not %3.").arg(either(tapes), either(tubes), quoted(value));
    }
    o.medium = m;
    // Compared by address, so tapeMedium and mediumNamed have to hand out entries of one table.
    // Every medium but the 12 mm tape, tubes included, leaves o.tape at 9 mm; the exact choice is
    // in o.medium.
    if (m == &LabelLayout::tapeMedium(LabelLayout::TapeWidth::Tape12mm))
        o.tape = LabelLayout::TapeWidth::Tape12mm;
    else
        o.tape = LabelLayout::TapeWidth::Tape9mm;
    return {};
}

// The media as the table of media names them, tapes then tubes.
QString tapeHelp()
{
    QStringList tapes, tubes2, tubes3;
    // A kind that is neither of the two heat-shrink ratios is listed among the tapes, so a new
    // kind of medium needs its own branch here.
    for (const report::Medium& m : report::media()) {
        const QString name = QString::fromLatin1(m.name);
        (m.kind == report::MediaKind::HeatShrink2to1   ? tubes2
         : m.kind == report::MediaKind::HeatShrink3to1 ? tubes3
                                                       : tapes)
            << (name == QStringLiteral("9") ? name + QStringLiteral(" (default)") : name);
    }
    return QStringLiteral("tape width in mm: %1; for simple labels and wraps\n"
                          "also heat-shrink tube 2:1 %2,\n3:1 %3")
        .arg(tapes.join(QStringLiteral(", ")), tubes2.join(QStringLiteral(", ")), tubes3.join(QStringLiteral(", ")));
}

} // namespace

const QList<OptionRow>& sharedOptions()
{
    static const QList<OptionRow> rows{
        {QStringLiteral("--tape"), QStringLiteral("MEDIUM"),
         tapeHelp(),
         std::nullopt, std::nullopt, readTape},
    };
    return rows;
}

QString usage()
{
    QString text = QStringLiteral("Usage:\n");
    for (const Task& task : tasks())
        text += synopsisLine(task.synopsis);
    text += QStringLiteral("  tagwright --help | --version\n");
    const QStringList forms = outputForms();
    // The first three forms share the "output:" line and the rest get a line each; mid() simply
    // gives fewer or none when the table is shorter.
    text += QStringLiteral("  output: ") + forms.mid(0, 3).join(QStringLiteral(" | ")) + u'\n';
    for (const QString& form : forms.mid(3))
        text += QStringLiteral("          | ") + form + u'\n';
    text += QStringLiteral("\nMakes labels without opening a window.\n\n");
    for (const Task& task : tasks()) {
        text += helpEntry(task.flag, task.value, task.help);
        for (const OptionRow& row : task.options)
            text += helpEntry(row.name, row.value, row.help);
    }
    for (const OptionRow& row : sharedOptions())
        text += helpEntry(row.name, row.value, row.help);
    for (const OptionRow& row : outputOptions())
        text += helpEntry(row.name, row.value, row.help);
    text += QStringLiteral("\nExit codes: 0 done; 1 the output could not be written or printed; 2 bad arguments or input.\n");
    return text;
}

ParseResult parseArguments(const QStringList& args)
{
    ParseResult r;
    Options& o = r.options;
    QList<const Task*> chosen;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        // Answered where it is met: a mistake typed before it is reported instead, and what
        // follows it is not read.
        if (arg == QStringLiteral("--help") || arg == QStringLiteral("-h")) {
            o.action = Options::Action::Help;
            return r;
        }
        if (arg == QStringLiteral("--version")) {
            // Asked with anything else, it would leave a script unsure which was done.
            if (args.size() != 1)
                r.error = QStringLiteral("--version takes no other arguments; run tagwright --version on its own.");
            // Set even when there is an error, so a caller has to look at the error before the
            // action, as run() does.
            o.action = Options::Action::Version;
            return r;
        }
        if (arg == QStringLiteral("--")) {
            // Everything after "--" is a list name, which is how a file whose name starts with a
            // dash can be given.
            o.lists << args.mid(i + 1);
            break;
        }
        // A value such as "-5" does not arrive here when it follows its option, because valueOf
        // has already stepped past it.
        if (arg == QStringLiteral("-") || !arg.startsWith(u'-'))
            o.lists << arg;
        else if (r.error = readOption(args, &i, o, &chosen); !r.error.isEmpty())
            return r;
    }
    o.task = chooseTask(chosen, &r.error);
    if (!o.task)
        return r;
    // Each check runs only if those before it passed. The task's own comes last, so it can rely on
    // the options being ones it takes, and it may still change them, as checkWrap does.
    r.error = checkTaken(o);
    if (r.error.isEmpty())
        r.error = checkLists(o);
    if (r.error.isEmpty() && o.task->makesLabels)
        r.error = checkOutput(o);
    if (r.error.isEmpty() && o.task->check)
        r.error = o.task->check(o);
    return r;
}

} // namespace cli
