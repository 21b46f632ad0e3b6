#pragma once

#include "VersionData.h"
#include "VersionInfo.h"

#include <QList>
#include <QPair>
#include <QString>

namespace version {

using KeyValue = QPair<QString, QString>;

// The thirteen rows of the About dialog's version list, in order: the version resource's
// strings and fixed file version, then the values fixed at build time. A string missing from
// the resource gives an empty value; an unreadable file version reads 0.0.0.0.
QList<KeyValue> versionInfoRows(const VersionResource& resource, const BuildVersionData& build);

// "2025/11/07", "16:27:13" -> "2025-11-07 at 16:27:13".
QString compileDateText(const QString& date, const QString& time);

// "i386" -> "32 bit (i386)", "x86_64" -> "64 bit (x86_64)", anything else as it is.
QString targetCpuText(const QString& cpu);

} // namespace version
