/*
 * Reads, checks and lays out the options of patch panel strips and cable wraps. The calls build on
 * one another through one RackOptions: setRackOption stores each value and notes its name,
 * checkRackOptions then judges the whole set and decides whether the ports are numbered, and
 * rackReadsInput and addRackPages rely on that decision. So the check must come after the last
 * option and before either of them. Problems come back as one sentence, and an empty string means
 * success.
 */
#include "CommandLine.Rack.h"

#include "CableWrapPages.h"
#include "PatchPanelPages.h"

#include "TapeTextFit.h"

#include <QLocale>

#include <cmath>

namespace cli {
namespace {

// These two lists both recognise an option and tell which command it belongs to. A new option
// needs its name here and its own branch in setRackOption; with the name alone, its value would be
// read and dropped.
const QStringList kPanelOptions{"--pitch", "--group", "--group-gap", "--lead", "--tail", "--first", "--count", "--step"};
const QStringList kWrapOptions{"--diameter", "--overlap"};

// Reads a measure in mm. *value is written even when the text is no number, so callers must look
// at the result first.
bool millimetres(const QString& text, double* value)
{
    bool ok = false;
    // Always a point for the decimals, whatever the user's locale: scripts are shared.
    *value = QLocale::c().toDouble(text, &ok);
    // Qt reads "inf" and "nan" as numbers too; neither is a length, so they are refused here.
    return ok && std::isfinite(*value);
}

// Base 10 is fixed, so "0x10" is no number and "010" is ten.
bool whole(const QString& text, int* value)
{
    bool ok = false;
    *value = text.toInt(&ok, 10);
    return ok;
}

} // namespace

bool isRackOption(const QString& name)
{
    return kPanelOptions.contains(name) || kWrapOptions.contains(name);
}

// Expects a name that isRackOption accepts. A name that no branch knows would still be noted as
// given, and its value, if a number, would go nowhere.
QString setRackOption(const QString& name, const QString& value, RackOptions& o)
{
    // A second --pitch is refused, or the later value would silently replace the first.
    if (o.given.contains(name))
        return QStringLiteral("Give %1 only once.").arg(name);
    o.given << name;
    // Handled before the number readers because it is text: "01" keeps its zero.
    if (name == QStringLiteral("--first")) {
        o.panel.First = value;
        return {};
    }
    int n = 0;
    // The three whole numbers share one check. The nested choice below picks the field itself, not
    // its value, so the assignment writes straight into Group, Count or Step; this needs the three
    // fields to have the same type.
    if (name == QStringLiteral("--group") || name == QStringLiteral("--count") || name == QStringLiteral("--step")) {
        if (!whole(value, &n))
            return QStringLiteral("%1 must be a whole number, not \"%2\".").arg(name, value);
        (name == QStringLiteral("--group") ? o.panel.Group : name == QStringLiteral("--count") ? o.panel.Count : o.panel.Step) = n;
        return {};
    }
    double mm = 0;
    if (!millimetres(value, &mm))
        return QStringLiteral("%1 must be a number of mm, not \"%2\".").arg(name, value);
    if (name == QStringLiteral("--pitch")) o.panel.Pitch = mm;
    else if (name == QStringLiteral("--group-gap")) o.panel.GroupGap = mm;
    else if (name == QStringLiteral("--lead")) o.panel.Lead = mm;
    else if (name == QStringLiteral("--tail")) o.panel.Tail = mm;
    else if (name == QStringLiteral("--diameter")) o.wrap.Diameter = mm;
    else if (name == QStringLiteral("--overlap")) o.wrap.Overlap = mm;
    return {};
}

// Looks for options of the other command first, then for surplus lists, then for what is missing,
// so the first sentence is about the plainest mistake. Also sets o.panel.Numbered for a strip.
QString checkRackOptions(RackOptions& o, bool panel, const QStringList& positional)
{
    const QStringList& foreign = panel ? kWrapOptions : kPanelOptions;
    for (const QString& name : o.given)
        if (foreign.contains(name))
            return QStringLiteral("%1 does not apply to %2.").arg(name, panel ? QStringLiteral("--patch-panel") : QStringLiteral("--wrap"));
    if (positional.size() > 1)
        return QStringLiteral("Give at most one list; \"%1\" is one too many.").arg(positional[1]);
    // Wraps need only the diameter; the list may be left out, and the rules for ports below do not
    // apply.
    if (!panel) {
        if (!o.given.contains(QStringLiteral("--diameter")))
            return QStringLiteral("Say the cable's diameter: --diameter MM.");
        return {};
    }
    if (!o.given.contains(QStringLiteral("--pitch")))
        return QStringLiteral("Say the ports' pitch: --pitch MM.");
    if (o.given.contains(QStringLiteral("--group-gap")) && !o.given.contains(QStringLiteral("--group")))
        return QStringLiteral("--group-gap needs --group.");
    const bool first = o.given.contains(QStringLiteral("--first"));
    // Set even if a check below fails. rackReadsInput and addRackPages go by this field and no
    // longer look at the options given.
    o.panel.Numbered = first;
    if (first) {
        if (!o.given.contains(QStringLiteral("--count")))
            return QStringLiteral("--first needs --count.");
        if (!positional.isEmpty())
            return QStringLiteral("The ports come from --first or from a list, not both; \"%1\" is one too many.").arg(positional[0]);
    } else {
        // Without --first nothing is numbered, so neither option would have an effect.
        for (const char* name : {"--count", "--step"})
            if (o.given.contains(QLatin1String(name)))
                return QStringLiteral("%1 goes with --first.").arg(QLatin1String(name));
    }
    return {};
}

// Wraps take their texts from the input in every case; a strip does so unless --first numbers its
// ports.
bool rackReadsInput(const RackOptions& o, bool panel)
{
    return !panel || !o.panel.Numbered;
}

QString addRackPages(report::Report& report, RackOptions& o, bool panel, const QString& text, const QString& name)
{
    // The dialogs' checks and sentences; for a list, the line is named with where it came from.
    QString of = name;
    // The name moves from the start of a sentence to its middle, so "Standard input" becomes
    // "standard input". A quoted file name keeps its case. The name must not be empty, as its
    // first character is changed.
    if (!of.startsWith(u'"'))
        of[0] = of[0].toLower();
    const bool listEmpty = LabelLayout::listLines(text).isEmpty();
    if (panel) {
        if (!o.panel.Numbered && listEmpty)
            return QStringLiteral("%1 holds no ports.").arg(name);
        // A numbered strip leaves PortTexts alone, whatever text was passed in.
        if (!o.panel.Numbered)
            o.panel.PortTexts = text;
        if (const auto failed = CheckPatchPanel(o.panel)) {
            QString sentence = failed->message;
            if (failed->item && !o.panel.Numbered)
                sentence += QStringLiteral(", line %1 of %2").arg(*failed->item + 1).arg(of);
            return sentence + u'.';
        }
        // The report gets its pages only after the check, so a refused strip adds none.
        AddPatchPanelPages(report, o.panel);
        return {};
    }
    if (listEmpty)
        return QStringLiteral("%1 holds no wraps.").arg(name);
    o.wrap.Texts = text;
    if (const auto failed = CheckCableWrap(o.wrap)) {
        QString sentence = failed->message;
        // For wraps the sentence names only the input, without a line number.
        if (failed->item)
            sentence += QStringLiteral(", in %1").arg(of);
        return sentence + u'.';
    }
    AddCableWrapPages(report, o.wrap);
    return {};
}

} // namespace cli
