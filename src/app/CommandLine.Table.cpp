#include "CommandLine.Table.h"

#include "CommandLine.Tasks.h"
#include "CommandLine.Values.h"

namespace cli {
namespace {

using Output = Options::Output;

// "a", "a or b", "a, b or c"
QString either(const QStringList& names, const QString& last = QStringLiteral(" or "))
{
    if (names.size() < 2)
        return names.value(0);
    return names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + last + names.back();
}

const OptionRow* rowIn(const QList<OptionRow>& rows, const QString& name)
{
    for (const OptionRow& row : rows)
        if (row.name == name)
            return &row;
    return nullptr;
}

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
    head = head.size() < kColumn - 1 ? head.leftJustified(kColumn) : head + QStringLiteral("  ");
    QString out;
    const QStringList lines = help.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i)
        out += QStringLiteral("  ") + (i == 0 ? head : QString(kColumn, u' ')) + lines[i] + u'\n';
    return out;
}

QString synopsisLine(const QString& synopsis)
{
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
        for (const OptionRow& row : outputOptions())
            if (row.needs == out.output)
                form += QStringLiteral(" [%1]").arg(row.value.isEmpty() ? row.name : row.name + u' ' + row.value);
        forms << form;
    }
    return forms;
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

const QList<OptionRow>& sharedOptions()
{
    static const QList<OptionRow> rows{
        {QStringLiteral("--tape"), QStringLiteral("9|12"), QStringLiteral("tape width in mm (default 9)"), std::nullopt, std::nullopt,
         [](const QString& value, Options& o) -> QString {
             if (value == QStringLiteral("9"))
                 o.tape = LabelLayout::TapeWidth::Tape9mm;
             else if (value == QStringLiteral("12"))
                 o.tape = LabelLayout::TapeWidth::Tape12mm;
             else
                 return QStringLiteral("The tape must be 9 or 12 (mm), not %1.").arg(quoted(value));
             return {};
         }},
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
    const auto refuse = [&r](const QString& sentence) {
        r.error = sentence;
        return r;
    };
    QList<const Task*> chosen;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QStringLiteral("--help") || arg == QStringLiteral("-h")) {
            o.action = Options::Action::Help;
            return r;
        }
        if (arg == QStringLiteral("--version")) {
            // Asked with anything else, it would leave a script unsure which was done.
            if (args.size() != 1)
                return refuse(QStringLiteral("--version takes no other arguments; run tagwright --version on its own."));
            o.action = Options::Action::Version;
            return r;
        }
        if (arg == QStringLiteral("--")) {
            o.lists << args.mid(i + 1);
            break;
        }
        if (arg == QStringLiteral("-") || !arg.startsWith(u'-')) {
            o.lists << arg;
            continue;
        }
        if (!arg.startsWith(QStringLiteral("--")))
            return refuse(unknownOption(arg));
        const qsizetype eq = arg.indexOf(u'=');
        const QString name = eq < 0 ? arg : arg.left(eq);
        const std::optional<QString> inlineValue = eq < 0 ? std::nullopt : std::optional<QString>(arg.mid(eq + 1));
        QString error;

        if (const Task* task = taskNamed(name)) {
            if (task->value.isEmpty()) {
                if (inlineValue)
                    return refuse(unknownOption(arg));
                if (!chosen.contains(task))
                    chosen << task;
                continue;
            }
            const std::optional<QString> value = valueOf(args, &i, name, inlineValue, &error);
            if (!value)
                return refuse(error);
            if (chosen.contains(task))
                return refuse(QStringLiteral("Give %1 only once.").arg(name));
            if (const QString why = checkName(*value); !why.isEmpty())
                return refuse(why);
            chosen << task;
            o.input = *value;
            continue;
        }
        const OptionRow* row = optionNamed(name);
        if (!row || (row->value.isEmpty() && inlineValue))
            return refuse(unknownOption(arg));
        QString value;
        if (!row->value.isEmpty()) {
            const std::optional<QString> typed = valueOf(args, &i, name, inlineValue, &error);
            if (!typed)
                return refuse(error);
            value = *typed;
            if (row->output && o.output)
                return refuse(QStringLiteral("Choose one output: %1.").arg(outputChoices()));
            if (o.named(name))
                return refuse(QStringLiteral("Give %1 only once.").arg(name));
        }
        if (const QString why = row->read(value, o); !why.isEmpty())
            return refuse(why);
        if (!o.named(name))
            o.given << name;
    }

    if (chosen.isEmpty()) {
        QStringList made;
        for (const Task& task : tasks())
            if (task.makesLabels)
                made << (task.value.isEmpty() ? task.flag : task.flag + u' ' + task.value);
        return refuse(QStringLiteral("Say what to make: %1; see tagwright --help.").arg(either(made)));
    }
    if (chosen.size() > 1) {
        for (const Task* task : chosen)
            if (!task->takesNothingElse.isEmpty())
                return refuse(task->takesNothingElse);
        QStringList made;
        for (const Task& task : tasks())
            if (task.makesLabels)
                made << task.flag;
        return refuse(QStringLiteral("Choose one of %1.").arg(either(made, QStringLiteral(" and "))));
    }
    const Task& task = *chosen.front();
    o.task = &task;

    for (const QString& name : o.given) {
        if (takes(task, name))
            continue;
        if (!task.takesNothingElse.isEmpty())
            return refuse(task.takesNothingElse);
        const QString only = QStringLiteral("%1 applies only to %2.").arg(name, servedBy(name));
        return refuse(task.why.isEmpty() ? only : task.why + QStringLiteral("; ") + only);
    }
    for (const QString& name : o.given)
        if (const OptionRow* row = optionNamed(name); row->needs && o.output != row->needs)
            return refuse(QStringLiteral("%1 applies only to %2.").arg(name, outputOptionFor(*row->needs)));

    if (task.listName.isEmpty() && !o.lists.isEmpty()) {
        if (!task.takesNothingElse.isEmpty())
            return refuse(task.takesNothingElse);
        return refuse(QStringLiteral("%1 takes no label list; %2 is not an option.").arg(task.flag, quoted(o.lists.front())));
    }
    if (o.lists.size() > 1)
        return refuse(QStringLiteral("Give at most one %1; %2 is one too many.").arg(task.listName, quoted(o.lists[1])));
    if (!task.listName.isEmpty()) {
        if (const QString why = checkName(o.lists.value(0)); !why.isEmpty())
            return refuse(why);
        o.input = o.lists.value(0);
    }
    if (task.makesLabels)
        if (const QString why = checkOutput(o); !why.isEmpty())
            return refuse(why);
    if (task.check)
        if (const QString why = task.check(o); !why.isEmpty())
            return refuse(why);
    return r;
}

} // namespace cli
