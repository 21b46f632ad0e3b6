#pragma once

#include "UpdateContext.h"
#include "VersionInfo.h"

#include <QString>

#include <atomic>
#include <cstdint>

namespace updates {

inline const char* const kVersionFileName = "FerrowickVersion.ini";
inline const char* const kVersionFileUrlPath = "WebUpdates/.UpdateInfo/FerrowickVersion.ini";
inline const char* const kSetupUrlPath = "WebUpdates/Ferrowick/";

// Fetches the server's version file into the temporary folder and reads it into the
// context's state. True when the server's revision is greater than the running one (only
// the revisions are compared, signed). Any failure gives false silently: a version file
// larger than kMaxVersionFileBytes, a check longer than the context's time limit, and a
// stop requested through stop (from another thread) among them.
bool CheckForUpdate(const UpdateContext& ctx, const std::atomic<bool>* stop = nullptr);

// The version file's contents, as CheckForUpdate reads them.
void readVersionFile(const QString& fileName, UpdateState& state);

// A plain file name that stays inside the folder it is put in, on every platform: no path
// separators, no drive or stream colon, no "..", no control or reserved characters, no
// trailing dot or space and no device name such as CON or LPT1.
bool isBareFileName(const QString& name);

// The setup's download address: the name percent-encoded into the setup folder.
QString setupUrl(const QString& serverBase, const QString& fileName);

// A size for people: "900 bytes", "12 KB", "512 MB", "931 GB" (units of 1024, whole numbers).
QString SizeText(std::int64_t bytes);

// SHA-256 of the whole file as 64 lowercase hexadecimal digits; empty when it cannot be read.
QString FileChecksum(const QString& fileName);

} // namespace updates
