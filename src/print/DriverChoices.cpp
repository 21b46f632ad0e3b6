#include "DriverChoices.h"

namespace printing {
namespace {

struct Store {
    std::map<QString, ChoiceList> choices;
    QString printer;
};

Store& store()
{
    static Store s;
    return s;
}

} // namespace

ChoiceList rememberedChoices(const QString& printer)
{
    const auto it = store().choices.find(printer);
    return it == store().choices.end() ? ChoiceList{} : it->second;
}

void rememberChoices(const QString& printer, const ChoiceList& choices) { store().choices[printer] = choices; }
QString rememberedPrinter() { return store().printer; }
void rememberPrinter(const QString& printer) { store().printer = printer; }

void forgetChoices()
{
    store() = Store{};
}

} // namespace printing
