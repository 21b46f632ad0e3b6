#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <sys/types.h>

namespace report { struct PreparedPage; }

// Where tests leave files worth looking at (rendered pages, screenshots):
// <build>/test-output/<area>/.
QString testOutputDir(const QString& area);

// Bounding box of the non-white pixels of an image; empty when the image is blank.
QRect inkBounds(const QImage& image, int threshold = 250);

// Renders a page at a resolution and saves it under the test output folder.
QString savePagePng(const report::PreparedPage& page, double dpi, const QString& area, const QString& name);

// Writes a file whole, failing the test (naming the path) when it cannot.
void writeFile(const QString& path, const QByteArray& data);
// A file's bytes; empty when it cannot be read.
QByteArray readFile(const QString& path);
// Every name in a folder, hidden ones included, sorted.
QStringList everything(const QString& folder);

// The node at a name, links followed: its type and device numbers (zero when there is none).
struct Node {
    mode_t type = 0;
    dev_t rdev = 0;
    bool operator==(const Node&) const = default;
};
Node nodeAt(const QString& path);
