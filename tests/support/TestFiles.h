#pragma once

#include <QImage>
#include <QString>

namespace report { struct PreparedPage; }

// Where tests leave files worth looking at (rendered pages, screenshots):
// <build>/test-output/<area>/.
QString testOutputDir(const QString& area);

// Bounding box of the non-white pixels of an image; empty when the image is blank.
QRect inkBounds(const QImage& image, int threshold = 250);

// Renders a page at a resolution and saves it under the test output folder.
QString savePagePng(const report::PreparedPage& page, double dpi, const QString& area, const QString& name);
