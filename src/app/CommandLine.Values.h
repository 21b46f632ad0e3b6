#pragma once

#include "CommandLine.h"

#include <QString>

#include <functional>
#include <optional>

// How the command line reads what was typed after an option: strictly, so that a value that
// is not plainly what it should be (" 5", "+5", "5x", "1e3") is refused rather than guessed.
namespace cli {

// Digits with at most a leading minus; nullopt for anything else or past int.
std::optional<int> wholeNumber(const QString& text);
// A number of millimetres: digits with a point for the decimals, whatever the user's locale
// (scripts are shared), and at most a leading minus.
std::optional<double> millimetres(const QString& text);
// A typed text in a sentence, whole when short, else its head and length.
QString quoted(const QString& typed);
// A file, folder or queue name as a sentence shows it: quoted, in the system's separators.
QString quotedPath(const QString& path);
// Refuses a name longer than any file name (or queue) the system takes; one sentence or empty.
[[nodiscard]] QString checkName(const QString& name);

// An option's reader that keeps a number in one field of a record of the options
// (`&Options::panel`, `&TRec_PatchPanel::Pitch`); `option` names it in the refusal.
using OptionReader = std::function<QString(const QString& value, Options& o)>;

template <class Record>
OptionReader millimetresInto(Record Options::* record, double Record::* field, const QString& option)
{
    return [record, field, option](const QString& value, Options& o) -> QString {
        const std::optional<double> v = millimetres(value);
        if (!v)
            return QStringLiteral("%1 must be a number of mm, not %2.").arg(option, quoted(value));
        (o.*record).*field = *v;
        return {};
    };
}

template <class Record>
OptionReader wholeNumberInto(Record Options::* record, int Record::* field, const QString& option)
{
    return [record, field, option](const QString& value, Options& o) -> QString {
        const std::optional<int> v = wholeNumber(value);
        if (!v)
            return QStringLiteral("%1 must be a whole number, not %2.").arg(option, quoted(value));
        (o.*record).*field = *v;
        return {};
    };
}

} // namespace cli
