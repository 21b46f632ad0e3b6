#pragma once

#include "PrinterInfo.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <utility>
#include <vector>

// The printer and the driver settings the user chose for each printer, kept per user so that
// the next print (and the page setup) starts from them.
namespace printing {

using ChoiceList = std::vector<std::pair<QByteArray, QByteArray>>;   // keyword, choice

// The choices kept for a printer among the options its driver offers, each one the driver
// offers for it; anything else kept there (an old driver's, or a damaged file) is ignored.
ChoiceList rememberedChoices(const QString& printer, const std::vector<DriverOption>& offered);
void rememberChoices(const QString& printer, const ChoiceList& choices);
// The printer chosen last ("" before the first print).
QString rememberedPrinter();
void rememberPrinter(const QString& printer);
void forgetChoices();   // for tests

} // namespace printing
