// --open: the labels of a saved run, exported or printed again as they were saved.
#include "CommandLine.Tasks.h"
#include "CommandLine.Values.h"

#include "PreparedFile.h"

#include <QDir>

namespace cli {
namespace {

// A saved run needs its output named: there is no default here, and the refusal comes before the
// file is opened.
QString checkOpen(Options& o)
{
    if (!o.output)
        return QStringLiteral("Say where the labels of %1 go: %2.").arg(QDir::toNativeSeparators(o.input), outputChoices());
    return {};
}

// Hands on the report held in the file; nothing is laid out again, so the labels stay as saved.
// The shared pointer keeps the report alive after the local result is gone.
std::shared_ptr<const report::PreparedReport> openPages(const Options& o, const Streams&, QString* error)
{
    const report::PreparedFileResult file = report::openPreparedFile(o.input);
    if (!file.ok()) {
        *error = file.message;
        return nullptr;
    }
    return file.report;
}

} // namespace

Task openTask()
{
    Task t;
    t.flag = QStringLiteral("--open");
    t.value = QStringLiteral("RUN.tgp");
    t.synopsis = QStringLiteral("--open RUN.tgp output");
    t.help = QStringLiteral("the labels of a saved run (File, Save in the preview)");
    // Names what the saved run already fixes: --margin gives "A saved run keeps its own margins".
    // An option without a word of its own falls back to "labels".
    t.why = [](const QString& option) {
        const QString kept = option == QStringLiteral("--tape")     ? QStringLiteral("tape")
                             : option == QStringLiteral("--margin") ? QStringLiteral("margins")
                             : option == QStringLiteral("--code")   ? QStringLiteral("codes")
                                                                    : QStringLiteral("labels");
        return QStringLiteral("A saved run keeps its own %1").arg(kept);
    };
    t.check = checkOpen;
    t.pages = openPages;
    return t;
}

} // namespace cli
