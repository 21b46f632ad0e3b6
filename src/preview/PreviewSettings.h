#pragma once

#include <QString>

// The preview's preferences, kept per user under the program's own settings key
// (organisation and application "Tagwright", group "Preview").
struct PreviewSettings {
    QString fileFolder;     // last folder a prepared output file was saved to or opened from
    QString exportFolder;   // last folder exported to (also where quick export writes)
    int pngDpi = 300;

    static PreviewSettings load();
    void save() const;
    // Where dialogs start when nothing has been remembered yet.
    static QString defaultFolder();
};
