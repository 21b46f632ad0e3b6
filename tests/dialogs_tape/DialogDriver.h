#pragma once

// Drives the tape dialogs as a user would: typing into controls, clicking buttons, reading
// what the messages and the preview received.
#include "DriveDialog.h"
#include "MessageRecorder.h"
#include "PreviewRecorder.h"
#include "uReport.h"

// The report host, the message recorder and the preview recorder a dialog run needs.
struct RunSeams {
    TReport host;
    MessageRecorder messages;
    PreviewRecorder preview;
    RunSeams() { Report = &host; }
    ~RunSeams() { Report = nullptr; }
};

inline void showAndActivate(QWidget* dialog)
{
    QVERIFY(showActive(*dialog));
}
