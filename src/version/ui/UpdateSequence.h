#pragma once

#include "UpdateContext.h"

// The Help menu's update: check, tell the user, download, verify and start the setup.
namespace updates {

// Tells the user that a newer version was found and will be downloaded (OK only).
void ShowNewVersionMessage(const UpdateContext& ctx);

// Downloads the setup named by the last check into the temporary folder with the progress
// dialog; true only when it arrived and its SHA-256 equals the expected checksum. A body
// larger than the version file's FileSize (the context's maxSetupBytes when it gives none)
// is refused; a setup that failed or did not match is removed, with a message saying why.
bool DownloadSetup(const UpdateContext& ctx);

// Starts the downloaded setup as a separate process with a copy of our environment and does
// not wait for it; a failure to start is shown as an error.
void RunSetup(const UpdateContext& ctx);

// The whole sequence, the check in a worker with a dialog that can cancel it; the program
// goes on running afterwards.
void runUpdate(const UpdateContext& ctx);

} // namespace updates
