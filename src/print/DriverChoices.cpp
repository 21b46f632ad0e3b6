/*
 * Remembers the last printer and the driver options chosen for each printer in the per-user
 * settings, with one group per printer under Print/Choices. Choices are stored as given and
 * checked when read back, against the options the driver offers at that time.
 */
#include "DriverChoices.h"

#include <QSettings>

#include <algorithm>

namespace printing {
namespace {

// Kept per user under the program's own key, beside the preview's preferences.
QSettings settings()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tagwright"),
                     QStringLiteral("Tagwright"));
}

QString choicesGroup(const QString& printer)
{
    return QStringLiteral("Print/Choices/") + printer;
}

} // namespace

ChoiceList rememberedChoices(const QString& printer, const std::vector<DriverOption>& offered)
{
    ChoiceList out;
    if (printer.isEmpty())
        return out;
    // Asked per offered option, never listed: the group may hold any number of keys.
    QSettings s = settings();
    s.beginGroup(choicesGroup(printer));
    for (const DriverOption& option : offered) {
        const QVariant kept = s.value(QString::fromUtf8(option.keyword));
        if (!kept.isValid())
            continue;
        const QByteArray choice = kept.toString().toUtf8();
        // A stored choice the driver no longer offers is left out, so the result never names one
        // that is missing from offered.
        const bool known = std::any_of(option.choices.begin(), option.choices.end(),
                                       [&](const DriverChoice& c) { return c.keyword == choice; });
        if (known)
            out.emplace_back(option.keyword, choice);
    }
    return out;
}

void rememberChoices(const QString& printer, const ChoiceList& choices)
{
    if (printer.isEmpty())
        return;
    QSettings s = settings();
    // The old group is removed first, so an option absent from choices does not keep its earlier
    // value. This comes before beginGroup, which would make the path relative.
    s.remove(choicesGroup(printer));
    s.beginGroup(choicesGroup(printer));
    for (const auto& [keyword, choice] : choices)
        s.setValue(QString::fromUtf8(keyword), QString::fromUtf8(choice));
}

QString rememberedPrinter()
{
    return settings().value(QStringLiteral("Print/Printer")).toString();
}

void rememberPrinter(const QString& printer)
{
    settings().setValue(QStringLiteral("Print/Printer"), printer);
}

void forgetChoices()
{
    // Takes away the whole Print group: the remembered printer as well as the choices for every
    // printer.
    settings().remove(QStringLiteral("Print"));
}

} // namespace printing
