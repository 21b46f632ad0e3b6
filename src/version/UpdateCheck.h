#pragma once

#include "UpdateContext.h"
#include "VersionInfo.h"

#include <QString>

namespace updates {

// State of the update sequence, empty until the first check.
extern TVersRec CurrentVersion;
extern TVersRec ServerVersion;
extern QString VersionIniPath;
extern QString SetupFileName;
extern QString SetupPath;

// Empties the state above.
void ResetUpdateState();

inline const char* const kVersionFileName = "FerrowickVersion.ini";
inline const char* const kVersionFileUrlPath = "WebUpdates/.UpdateInfo/FerrowickVersion.ini";
inline const char* const kSetupUrlPath = "WebUpdates/Ferrowick/";

// Fetches the server's version file into the temporary folder and reads it. True when the
// server's revision is greater than the running one (only the revisions are compared,
// signed). Any failure gives false silently.
bool CheckForUpdate(const UpdateContext& ctx);

// The version file's contents, as CheckForUpdate reads them.
void ReadVersionFile(const QString& fileName);

// A plain file name that stays inside the folder it is put in, on every platform: no path
// separators, no drive or stream colon, no "..", no control or reserved characters, no
// trailing dot or space and no device name such as CON or LPT1.
bool IsBareFileName(const QString& name);

// The setup's download address: the name percent-encoded into the setup folder.
QString SetupUrl(const QString& serverBase, const QString& fileName);

// SHA-256 of the whole file as 64 lowercase hexadecimal digits; empty when it cannot be read.
QString FileChecksum(const QString& fileName);

} // namespace updates
