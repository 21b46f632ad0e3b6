// --status: one line about a Brother tape printer and its tape, without printing.
#include "CommandLine.Tasks.h"

namespace cli {

// With makesLabels false, parseArguments skips checkOutput and takes() refuses every output option
// outside alsoTakes, so the check below has to insist on the printer itself.
Task statusTask()
{
    Task t;
    t.flag = QStringLiteral("--status");
    t.synopsis = QStringLiteral("--device DEVICE [--model NAME] [--trace FILE] --status");
    t.help = QStringLiteral("print one line about the printer and its tape; exit 0 when it is ready");
    t.alsoTakes = {QStringLiteral("--device"), QStringLiteral("--model"), QStringLiteral("--trace")};
    t.makesLabels = false;
    t.takesNothingElse = QStringLiteral("--status only asks the printer; it takes no labels and no print settings.");
    t.check = [](Options& o) -> QString {
        // An output never given compares unequal to Device too, so a bare --status is refused
        // here.
        if (o.output != Options::Output::Device)
            return QStringLiteral("--status needs the printer: --device usb, usb:SERIAL or tcp:HOST.");
        return {};
    };
    t.run = printDeviceStatus;
    return t;
}

} // namespace cli
