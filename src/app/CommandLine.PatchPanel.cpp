// --patch-panel: one strip over a patch panel, as the Patch Panel dialog makes it.
#include "CommandLine.Tasks.h"
#include "Media.h"
#include "CommandLine.Values.h"

#include "PatchPanelPages.h"
#include "TapeTextFit.h"
#include "PreparedReport.h"
#include "ReportModel.h"

namespace cli {
namespace {

// Checks how the options fit together, each value having been read already, and fills in two
// fields that no option sets directly: Numbered, which panelPages branches on, and Tape.
QString checkPanel(Options& o)
{
    // The question is whether the option was named, not what the field holds: a default in the
    // record can't be told from a value the user gave.
    if (!o.named(QStringLiteral("--pitch")))
        return QStringLiteral("Say the ports' pitch: --pitch MM.");
    if (o.named(QStringLiteral("--group-gap")) && !o.named(QStringLiteral("--group")))
        return QStringLiteral("--group-gap needs --group.");
    // Numbered follows from --first being there, not from its text. It must be set before
    // panelPages runs, which decides by it whether to read a list.
    o.panel.Numbered = o.named(QStringLiteral("--first"));
    if (o.panel.Numbered) {
        if (!o.named(QStringLiteral("--count")))
            return QStringLiteral("--first needs --count.");
        // With --first the list would never be read, so a file named as well is refused instead of
        // being ignored.
        if (!o.lists.isEmpty())
            return QStringLiteral("The ports come from --first or from a list, not both; %1 is one too many.").arg(quoted(o.lists[0]));
    } else {
        // Both only steer the numbering, so for ports from a list they would do nothing; naming
        // them points to a mistake.
        for (const QString& name : {QStringLiteral("--count"), QStringLiteral("--step")})
            if (o.named(name))
                return QStringLiteral("%1 goes with --first.").arg(name);
    }
    // The record keeps the tape as an index into the tape choices, not as a medium. Without --tape
    // it keeps the value it started with.
    if (o.named(QStringLiteral("--tape"))) {
        const int tape = choiceIndex(TMediaChoice::Tapes, *o.medium);
        // Tested before the cast: as an unsigned byte, -1 would turn into 255 and pass for a
        // choice.
        if (tape < 0)
            return QStringLiteral("Patch panel strips are made on tape, not on %1.").arg(LabelLayout::mediumPhrase(*o.medium));
        o.panel.Tape = std::uint8_t(tape);
    }
    return {};
}

// Gets the port texts if they come from a list, has the strip checked, then lays it out. On each
// refusal *error holds the sentence and the result is null.
std::shared_ptr<const report::PreparedReport> panelPages(const Options& o, const Streams& s, QString* error)
{
    // A copy, because the options are const here and the port texts still have to be filled in.
    TRec_PatchPanel panel = o.panel;
    QString name = QStringLiteral("--first");
    // A numbered strip skips this whole block, so it does not wait for input. For a list, readList
    // also sets the name that the sentences below use.
    if (!panel.Numbered) {
        const std::optional<QByteArray> bytes = readList(o, s, &name, error);
        if (!bytes)
            return nullptr;
        const std::optional<QString> text = labelText(*bytes, name, error);
        if (!text)
            return nullptr;
        // Input may have bytes and still yield no lines. It is caught here so that the sentence
        // can name the source.
        if (LabelLayout::listLines(*text).isEmpty()) {
            *error = QStringLiteral("%1 holds no ports.").arg(name);
            return nullptr;
        }
        panel.PortTexts = *text;
    }
    // The dialog's checks and sentences; for a list, the line is named with where it came from.
    if (const auto failed = CheckPatchPanel(panel)) {
        *error = failed->message;
        if (failed->item && !panel.Numbered)
            *error += QStringLiteral(", line %1 of %2").arg(*failed->item + 1).arg(inSentence(name));
        *error += u'.';
        return nullptr;
    }
    // Reached only with a panel that passed the check, so the layout works on accepted values.
    report::Report rep;
    AddPatchPanelPages(rep, panel);
    return rep.Prepare();
}

} // namespace

// Describes --patch-panel: the table's readers fill o.panel value by value, checkPanel judges the
// combination, and panelPages makes the strip.
Task patchPanelTask()
{
    Task t;
    t.flag = QStringLiteral("--patch-panel");
    t.listName = QStringLiteral("list");
    t.synopsis = QStringLiteral("--patch-panel --pitch MM [--group N [--group-gap MM]] [--lead MM] [--tail MM] [--tape MM]\n"
                                "(--first TEXT --count N [--step S] | FILE | -) [output]");
    t.help = QStringLiteral("one strip over a patch panel: a block a port, numbered from --first or\n"
                            "one a line of FILE (a tab starts a block's next line)");
    // The number readers are given the record, the field in it and the option's name, so a new
    // measure needs a row here but no function of its own.
    t.options = {
        {QStringLiteral("--pitch"), QStringLiteral("MM"), QStringLiteral("from one port to the next"), std::nullopt, std::nullopt,
         millimetresInto(&Options::panel, &TRec_PatchPanel::Pitch, QStringLiteral("--pitch"))},
        {QStringLiteral("--group"), QStringLiteral("N"), QStringLiteral("ports in a group (default: no groups)"), std::nullopt, std::nullopt,
         wholeNumberInto(&Options::panel, &TRec_PatchPanel::Group, QStringLiteral("--group"))},
        {QStringLiteral("--group-gap"), QStringLiteral("MM"), QStringLiteral("between two groups (default 0)"), std::nullopt, std::nullopt,
         millimetresInto(&Options::panel, &TRec_PatchPanel::GroupGap, QStringLiteral("--group-gap"))},
        {QStringLiteral("--lead"), QStringLiteral("MM"), QStringLiteral("blank tape before the first port (default 0)"), std::nullopt,
         std::nullopt, millimetresInto(&Options::panel, &TRec_PatchPanel::Lead, QStringLiteral("--lead"))},
        {QStringLiteral("--tail"), QStringLiteral("MM"), QStringLiteral("blank tape after the last port (default 0)"), std::nullopt,
         std::nullopt, millimetresInto(&Options::panel, &TRec_PatchPanel::Tail, QStringLiteral("--tail"))},
        {QStringLiteral("--first"), QStringLiteral("TEXT"), QStringLiteral("the first port, numbered on in the following ones"),
         std::nullopt, std::nullopt,
         [](const QString& value, Options& o) {
             // Taken as it is, for this is text and not a number; CheckPatchPanel judges it later
             // with the rest of the panel.
             o.panel.First = value;
             return QString();
         }},
        {QStringLiteral("--count"), QStringLiteral("N"), QStringLiteral("ports from --first"), std::nullopt, std::nullopt,
         wholeNumberInto(&Options::panel, &TRec_PatchPanel::Count, QStringLiteral("--count"))},
        {QStringLiteral("--step"), QStringLiteral("S"), QStringLiteral("from one port's number to the next (default 1)"), std::nullopt,
         std::nullopt, wholeNumberInto(&Options::panel, &TRec_PatchPanel::Step, QStringLiteral("--step"))},
    };
    // --tape has no row above; its medium arrives in o.medium, where checkPanel turns it into the
    // panel's own index.
    t.alsoTakes = {QStringLiteral("--tape")};
    t.check = checkPanel;
    t.pages = panelPages;
    return t;
}

} // namespace cli
