// --job: the runs of a job file, listed, or their labels exported or printed.
#include "CommandLine.Tasks.h"
#include "CommandLine.Values.h"

#include "JobRuns.h"

#include <QDir>

namespace cli {
namespace {

// Refuses only a blank value. Whether the numbers make sense can't be known yet: chosenRuns parses
// them once the job file is open and its number of runs is known.
QString readRuns(const QString& value, Options& o)
{
    // An empty value let through would leave o.runs empty, which chosenRuns takes for "all runs",
    // so a script with an unset variable would export or print the whole job.
    if (value.trimmed().isEmpty())
        return QStringLiteral("--runs takes run numbers such as 1,3-5.");
    // Kept as typed, blanks included, so that the parser's complaint is about the user's own text.
    o.runs = value;
    return {};
}

// Parts the two uses of --job: either --list alone, or labels with an output. It runs on the
// collected options, so their order on the command line does not matter.
QString checkJob(Options& o)
{
    // listJob looks at neither an output nor --runs, so both are refused here instead of being
    // silently ignored.
    if (o.named(QStringLiteral("--list"))) {
        if (o.output || o.named(QStringLiteral("--runs")))
            return QStringLiteral("--list writes the job's runs, not labels: give it without --runs and %1.").arg(outputChoices());
        return {};
    }
    // A job has no default output: without --list and without a named output the command stops
    // here, before the file is read.
    if (!o.output)
        return QStringLiteral("Say where the labels of %1 go: %2.").arg(quotedPath(o.input), outputChoices());
    return {};
}

// The runs asked for (all without --runs); nullopt with the sentence.
std::optional<std::vector<int>> chosenRuns(const Options& o, const jobs::TJob& job, QString* error)
{
    // The indexes count from 0, as job.runs does: a job of three runs gives 0, 1, 2.
    if (o.runs.isEmpty()) {
        std::vector<int> all(job.runs.size());
        for (std::size_t i = 0; i < all.size(); ++i)
            all[i] = int(i);
        return all;
    }
    QString why;
    // The number of runs is passed along because the list is judged against this job. The results
    // index job.runs directly, so "1,3-5" stands for the indexes 0, 2, 3, 4.
    auto runs = jobs::parseRunList(o.runs, qsizetype(job.runs.size()), &why);
    // The parser's reason is a fragment; the option's name and the full stop are added here. The
    // empty optional then goes back to the caller as it is.
    if (!runs)
        *error = QStringLiteral("--runs: %1.").arg(why);
    return runs;
}

// Used by both jobPages and listJob, so a bad file is refused in the same words either way. A job
// that comes back holds at least one run.
std::optional<jobs::TJob> readJob(const Options& o, QString* error)
{
    jobs::TJobFileResult file = jobs::openJob(o.input);
    // The message comes without its full stop, which is added here.
    if (!file.ok()) {
        *error = file.message + u'.';
        return std::nullopt;
    }
    // A file can open well and still hold nothing. Refused here, or --list would print nothing and
    // report success.
    if (file.job->runs.empty()) {
        *error = QStringLiteral("%1 holds no runs.").arg(quotedPath(o.input));
        return std::nullopt;
    }
    // file.job is a member, not the local variable itself, so the language would copy it on
    // return; the explicit move avoids copying every run.
    return std::move(file.job);
}

// Reads the job, picks the runs, checks that one printer can take them, and only then has them
// laid out. Each early return hands back null with the sentence already in *error. The streams go
// unused, as a job comes from its file.
std::shared_ptr<const report::PreparedReport> jobPages(const Options& o, const Streams&, QString* error)
{
    const auto job = readJob(o, error);
    if (!job)
        return nullptr;
    const auto runs = chosenRuns(o, *job, error);
    if (!runs)
        return nullptr;
    // One print takes one medium: runs on different tapes (or tape and sheets) go one by one.
    const bool onePrinter = o.output == Options::Output::Print || o.output == Options::Output::Device;
    // PDF and PNG skip this check, so an export may mix media freely.
    if (onePrinter) {
        // A list searched from the front, not a map: it needs only == of the media and keeps them
        // in the order the runs first use them. Runs 1 and 3 on one tape and run 2 on another give
        // two entries, "runs 1,3 on ..." and "run 2 on ...".
        std::vector<std::pair<jobs::TRunMedium, QStringList>> media;
        for (int i : *runs) {
            const jobs::TRunMedium m = jobs::summarizeRun(job->runs[std::size_t(i)]).medium;
            auto it = std::find_if(media.begin(), media.end(), [&](const auto& e) { return e.first == m; });
            if (it == media.end())
                it = media.insert(media.end(), {m, {}});
            // Back to the numbers the user types: index 0 is run 1.
            it->second << QString::number(i + 1);
        }
        // More than one entry means that a change of medium would be needed in the middle of the
        // print, so the sentence says which runs belong together and can be given to --runs.
        if (media.size() > 1) {
            QStringList parts;
            for (const auto& [medium, numbers] : media)
                parts << QStringLiteral("%1 %2 on %3").arg(numbers.size() == 1 ? QStringLiteral("run") : QStringLiteral("runs"),
                                                       numbers.join(u','), medium.text());
            *error = QStringLiteral("The runs need different media (%1); print one medium at a time with --runs.")
                         .arg(parts.join(QStringLiteral("; ")));
            return nullptr;
        }
    }
    // The indexes go on in the order chosenRuns gave them.
    return jobs::prepareRuns(*job, *runs);
}

// Writes one line a run with tabs between number, type, name and labels. Either stream may be
// null: its text is then dropped, but the exit code still tells how it went.
int listJob(const Options& o, const Streams& s)
{
    QString error;
    const auto job = readJob(o, &error);
    if (!job) {
        if (s.err)
            *s.err << error << '\n';
        return ExitBadInput;
    }
    // The whole list is built first and written in one call, so there is a single place where
    // output can fail.
    QString out;
    for (std::size_t i = 0; i < job->runs.size(); ++i) {
        const jobs::TJobRun& run = job->runs[i];
        const jobs::TRunSummary summary = jobs::summarizeRun(run);
        // Names are the user's: a line break in one stays inside its line.
        QString name = run.name;
        // Tabs go too, since a tab separates the columns: one inside a name would shift the labels
        // into a fifth column for a script that splits the line.
        name.replace(u'\n', u' ').replace(u'\r', u' ').replace(u'\t', u' ');
        const QString made = summary.medium.sheet
                                 ? QStringLiteral("%1 A4 %2").arg(summary.labels).arg(summary.labels == 1 ? u"sheet" : u"sheets")
                                 : QStringLiteral("%1 %2 on %3").arg(summary.labels).arg(summary.labels == 1 ? u"label" : u"labels",
                                                                                     summary.medium.text());
        // Type, name and labels are filled in by one call with three arguments. Chained calls
        // would search the text already put in, so a run named "50%4" would have its %4 replaced.
        out += QStringLiteral("%1\t%2\t%3\t%4\n").arg(i + 1).arg(jobs::jobKindTitle(run.kind()), name, made);
    }
    // A negative count is how QIODevice reports a failed write; it gets its own exit code, so a
    // script can tell it from a bad job file.
    if (s.out && s.out->write(out.toUtf8()) < 0)
        return ExitOutputFailed;
    return ExitOk;
}

} // namespace

// Ties the functions above to the --job flag: checkJob judges the options, jobPages makes the
// labels and listJob writes the list.
Task jobTask()
{
    Task t;
    t.flag = QStringLiteral("--job");
    t.value = QStringLiteral("SITE.tgj");
    t.synopsis = QStringLiteral("--job SITE.tgj --list\n--job SITE.tgj [--runs 1,3-5] output");
    t.help = QStringLiteral("a job saved in the window (File, Save): --list writes its runs, numbered,\n"
                            "with type, name and labels; otherwise the labels of its runs (or those of\n"
                            "--runs) are exported or printed; a printer takes one medium at a time");
    // The reader of --list has nothing to store: checkJob and t.asks ask whether the option was
    // named.
    t.options = {
        {QStringLiteral("--list"), QString(), QStringLiteral("the runs: number, type, name, labels and medium, one a line"),
         std::nullopt, std::nullopt, [](const QString&, Options&) { return QString(); }},
        {QStringLiteral("--runs"), QStringLiteral("LIST"), QStringLiteral("only these runs, in this order: numbers and ranges (1,3-5)"),
         std::nullopt, std::nullopt, readRuns},
    };
    // Says why a job does not take an option such as --tape: each run already holds that value.
    // The text has no full stop, as it is only part of a sentence.
    t.why = [](const QString& option) {
        return QStringLiteral("A job keeps each run's own %1").arg(option == QStringLiteral("--tape") ? QStringLiteral("tape")
                                                                                                      : QStringLiteral("values"));
    };
    t.check = checkJob;
    t.pages = jobPages;
    t.run = listJob;
    // True just for --list, the one case that checkJob lets through without an output.
    t.asks = [](const Options& o) { return o.named(QStringLiteral("--list")); };
    return t;
}

} // namespace cli
