#pragma once

#include "OutputLimits.h"
#include "ReportModel.h"

#include <QString>

#include <initializer_list>
#include <optional>

// What one label may be, measured on the pages a run lays out: the record dialogs build their
// family's pages into a scratch report before anything is stored, so that what they accept
// is exactly what the preview can save and open again.
namespace LabelLimits {

// A page past a label's limits.
struct TPageOverLimits {
    qsizetype page = 0;                // in the report, from 0
    bool tooManyCharacters = false;    // else too long
    double lengthMm = 0;               // its longer side
};

// The text one page carries: every box's text together.
qsizetype pageTextLength(const report::ReportPage& page);

// The first page of the report that carries more than kMaxLabelTextLength characters or has
// a side longer than kMaxPaperMm; none when all fit.
std::optional<TPageOverLimits> firstPageOverLimits(const report::Report& report);

// The sentence for a page past the limits, about what made it ("Node ID", "Line 4"): "Node ID
// would make a label 12.34 m long, longer than the 10 m a label can be".
QString overLimitsMessage(const QString& what, const TPageOverLimits& over);

// One text of a record, and how the messages name it.
template <class Rec>
struct TNamedText {
    QString Rec::*field = nullptr;
    QString name;
};

// The text of a record to mend, and the sentence that says why.
template <class Rec>
struct TTextOverLimits {
    QString Rec::*field = nullptr;
    QString message;
};

// Which text of the record takes it past a limit, trying the texts in the order given: the
// first that, with the ones before it and the later ones empty, makes `over(rec)` find
// something. `over` returns an optional; `message(name, found)` words what the whole record
// made. Only a record that fails is tried again, once per text at most.
template <class Rec, class Over, class Message>
std::optional<TTextOverLimits<Rec>> firstTextOver(const Rec& rec, std::initializer_list<TNamedText<Rec>> texts,
                                                  Over over, Message message)
{
    const auto whole = over(rec);
    if (!whole || texts.size() == 0)
        return std::nullopt;
    Rec partial = rec;
    for (const TNamedText<Rec>& t : texts)
        (partial.*t.field).clear();
    for (const TNamedText<Rec>& t : texts) {
        partial.*t.field = rec.*t.field;
        if (over(partial))
            return TTextOverLimits<Rec>{t.field, message(t.name, *whole)};
    }
    // Not one of the texts: the first is where the user starts mending.
    return TTextOverLimits<Rec>{texts.begin()->field, message(texts.begin()->name, *whole)};
}

// Which text of the record makes a label past the limits (see firstTextOver); the message
// tells of the run's first page past them. `build(report, rec)` adds the family's pages.
template <class Rec, class Build>
std::optional<TTextOverLimits<Rec>> firstTextOverLimits(const Rec& rec, std::initializer_list<TNamedText<Rec>> texts,
                                                        Build build)
{
    const auto over = [&build](const Rec& r) {
        report::Report scratch;
        build(scratch, r);
        return firstPageOverLimits(scratch);
    };
    return firstTextOver(rec, texts, over, overLimitsMessage);
}

} // namespace LabelLimits
