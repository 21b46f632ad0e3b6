#include "SimpleLabelPages.h"

#include "LabelLayout.h"

namespace LabelLayout {

int simpleLabelFontSize(TapeWidth tape)
{
    return tape == TapeWidth::Tape12mm ? 30 : 16;
}

void AddSimpleLabelPages(report::Report& report, const QStringList& lines, TapeWidth tape, int endMarginMm)
{
    const int fontSize = simpleLabelFontSize(tape);
    for (const QString& line : lines) {
        if (tape == TapeWidth::Tape12mm)
            AddTape12mmPage(report, line, fontSize, endMarginMm);
        else
            AddTape9mmPage(report, line, fontSize, endMarginMm);
    }
}

} // namespace LabelLayout
