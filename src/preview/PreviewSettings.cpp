/*
 * Reads and writes the preview's remembered folders and PNG resolution through QSettings, with a
 * fresh store object for each call. Loading starts from the struct's defaults and puts the stored
 * values over them; saving writes the three values back under the same group and keys.
 */
#include "PreviewSettings.h"

#include "PngExport.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>

namespace {

QSettings store()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tagwright"),
                     QStringLiteral("Tagwright"));
}

} // namespace

QString PreviewSettings::defaultFolder()
{
    // Many desktops name a documents folder that was never made.
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return docs.isEmpty() || !QDir(docs).exists() ? QDir::homePath() : docs;
}

PreviewSettings PreviewSettings::load()
{
    QSettings s = store();
    s.beginGroup(QStringLiteral("Preview"));
    PreviewSettings out;
    out.fileFolder = s.value(QStringLiteral("FileFolder")).toString();
    out.exportFolder = s.value(QStringLiteral("ExportFolder")).toString();
    // Whatever a hand-edited or old store holds, the values used stay in range.
    bool ok = false;
    // Text that is no number leaves ok false, and the default of 300 stays. A number out of range
    // is moved to the nearer limit.
    const int dpi = s.value(QStringLiteral("PngDpi"), out.pngDpi).toInt(&ok);
    if (ok)
        out.pngDpi = std::clamp(dpi, report::kMinPngDpi, report::kMaxPngDpi);
    return out;
}

void PreviewSettings::save() const
{
    QSettings s = store();
    s.beginGroup(QStringLiteral("Preview"));
    s.setValue(QStringLiteral("FileFolder"), fileFolder);
    s.setValue(QStringLiteral("ExportFolder"), exportFolder);
    s.setValue(QStringLiteral("PngDpi"), pngDpi);
}
