#pragma once

#include "Labels.Types.h"

#include <QString>
#include <QStringList>

namespace report { class Report; }

// The options of the patch panel strip and the cable wraps on the command line:
//
//   --patch-panel --pitch MM [--group N [--group-gap MM]] [--lead MM] [--tail MM] [--tape 9|12]
//                 (--first TEXT --count N [--step S] | FILE | -)
//   --wrap --diameter MM [--overlap MM] [--tape 9|12] [FILE|-]
namespace cli {

struct RackOptions {
    TRec_PatchPanel panel = withoutGroups();
    TRec_CableWrap wrap;
    QStringList given;   // the options named, for the checks that need to know

    // Without --group a strip has no groups, whatever the dialog would start from.
    static TRec_PatchPanel withoutGroups()
    {
        TRec_PatchPanel r;
        r.Group = 0;
        return r;
    }
};

// Whether `name` is one of the options above that take a value.
bool isRackOption(const QString& name);
// Takes its value; one sentence when the value is no number of that kind, else empty.
QString setRackOption(const QString& name, const QString& value, RackOptions& o);
// After all arguments, for --patch-panel (panel) or --wrap: the options that do not belong
// or are missing; one sentence, or empty.
QString checkRackOptions(RackOptions& o, bool panel, const QStringList& positional);
// Whether the strip's ports come from the input (not from --first).
bool rackReadsInput(const RackOptions& o, bool panel);
// Lays out the strip or the wraps; `text` is the input's text (for a strip from --first,
// none), `name` how the sentences name the input. One sentence when the run is refused.
QString addRackPages(report::Report& report, RackOptions& o, bool panel, const QString& text, const QString& name);

} // namespace cli
