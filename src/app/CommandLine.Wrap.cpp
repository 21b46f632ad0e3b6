// --wrap: one cable wrap a line of the list, as the Cable Wrap dialog makes them.
#include "CommandLine.Tasks.h"
#include "Media.h"
#include "CommandLine.Values.h"

#include "CableWrapPages.h"
#include "TapeTextFit.h"
#include "PreparedReport.h"
#include "ReportModel.h"

namespace cli {
namespace {

// Turns the medium from --tape into the wrap's own Tape index. o.medium is followed only when
// --tape was named, because readTape has set it by then; without the option, wrap.Tape keeps its
// default.
QString checkWrap(Options& o)
{
    if (!o.named(QStringLiteral("--diameter")))
        return QStringLiteral("Say the cable's diameter: --diameter MM.");
    // Every medium of the table is a choice of the wrap's Label Size.
    if (o.named(QStringLiteral("--tape")))
        o.wrap.Tape = std::uint8_t(choiceIndex(TMediaChoice::TapesAndTubes, *o.medium));
    return {};
}

std::shared_ptr<const report::PreparedReport> wrapPages(const Options& o, const Streams& s, QString* error)
{
    QString name;
    const std::optional<QByteArray> bytes = readList(o, s, &name, error);
    if (!bytes)
        return nullptr;
    const std::optional<QString> text = labelText(*bytes, name, error);
    if (!text)
        return nullptr;
    // The lines are split here only to see that there are some; the whole text goes into the
    // record below.
    if (LabelLayout::listLines(*text).isEmpty()) {
        *error = QStringLiteral("%1 holds no wraps.").arg(name);
        return nullptr;
    }
    // The options are const, so the texts are added to a copy of the record.
    TRec_CableWrap wrap = o.wrap;
    wrap.Texts = *text;
    if (const auto failed = CheckCableWrap(wrap)) {
        *error = failed->message;
        // When the failure concerns an item, the sentence also says which list it came from, as in
        // ", in standard input". The full stop is added last for that reason.
        if (failed->item)
            *error += QStringLiteral(", in %1").arg(inSentence(name));
        *error += u'.';
        return nullptr;
    }
    report::Report rep;
    AddCableWrapPages(rep, wrap);
    return rep.Prepare();
}

} // namespace

Task wrapTask()
{
    Task t;
    t.flag = QStringLiteral("--wrap");
    t.listName = QStringLiteral("list");
    t.synopsis = QStringLiteral("--wrap --diameter MM [--overlap MM] [--tape MEDIUM] [output] [FILE|-]");
    t.help = QStringLiteral("one wrap a line of FILE round a cable, the text turned across the\n"
                            "tape and repeated; on heat-shrink tube a sleeve, its text along the\n"
                            "tube, for a cable the tube shrinks onto");
    // Each reader writes straight into o.wrap as its argument is read: "--diameter 6.5" stores 6.5
    // in Diameter, while "6,5" is refused by millimetres().
    t.options = {
        {QStringLiteral("--diameter"), QStringLiteral("MM"), QStringLiteral("the cable's diameter"), std::nullopt, std::nullopt,
         millimetresInto(&Options::wrap, &TRec_CableWrap::Diameter, QStringLiteral("--diameter"))},
        {QStringLiteral("--overlap"), QStringLiteral("MM"), QStringLiteral("how far the wrap goes over itself (default 5)"), std::nullopt,
         std::nullopt, millimetresInto(&Options::wrap, &TRec_CableWrap::Overlap, QStringLiteral("--overlap"))},
    };
    t.alsoTakes = {QStringLiteral("--tape")};
    t.check = checkWrap;
    t.pages = wrapPages;
    return t;
}

} // namespace cli
