#pragma once

#include <QByteArray>
#include <QString>

#include <map>
#include <utility>
#include <vector>

// The printer and the driver settings the user chose for each printer, kept per user so that
// the next print (and the page setup) starts from them.
namespace printing {

using ChoiceList = std::vector<std::pair<QByteArray, QByteArray>>;   // keyword, choice

ChoiceList rememberedChoices(const QString& printer);
void rememberChoices(const QString& printer, const ChoiceList& choices);
// The printer chosen last ("" before the first print).
QString rememberedPrinter();
void rememberPrinter(const QString& printer);
void forgetChoices();   // for tests

} // namespace printing
