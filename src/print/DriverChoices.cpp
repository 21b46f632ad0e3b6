#include "DriverChoices.h"

#include <QSettings>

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

ChoiceList rememberedChoices(const QString& printer)
{
    ChoiceList out;
    if (printer.isEmpty())
        return out;
    QSettings s = settings();
    s.beginGroup(choicesGroup(printer));
    for (const QString& key : s.childKeys())
        out.emplace_back(key.toUtf8(), s.value(key).toString().toUtf8());
    return out;
}

void rememberChoices(const QString& printer, const ChoiceList& choices)
{
    if (printer.isEmpty())
        return;
    QSettings s = settings();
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
    settings().remove(QStringLiteral("Print"));
}

} // namespace printing
