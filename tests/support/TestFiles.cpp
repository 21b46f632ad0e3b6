/*
 * Helpers for tests that work with files: an output folder, page images, whole-file reads and
 * writes, folder listings and node types. savePagePng builds on testOutputDir; the others stand
 * alone.
 */
#include "TestFiles.h"

#include "PreparedReport.h"
#include "Renderer.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <sys/stat.h>

QString testOutputDir(const QString& area)
{
    QString base = qEnvironmentVariable("TW_BINARY_DIR");
    if (base.isEmpty())
        base = QDir::currentPath();
    const QString dir = base + QStringLiteral("/test-output/") + area;
    QDir().mkpath(dir);
    return dir;
}

QRect inkBounds(const QImage& src, int threshold)
{
    // One fixed 32-bit format lets every scan line be read as QRgb.
    const QImage image = src.convertToFormat(QImage::Format_RGB32);
    // The box starts inverted, so the first ink pixel sets all four edges; maxX stays -1 when
    // there is none.
    int minX = image.width(), minY = image.height(), maxX = -1, maxY = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(line[x]) < threshold) {
                minX = std::min(minX, x); maxX = std::max(maxX, x);
                minY = std::min(minY, y); maxY = std::max(maxY, y);
            }
        }
    }
    if (maxX < 0)
        return {};
    // Both corners belong to the rectangle: a single pixel at (3, 5) gives a size of 1 by 1.
    return QRect(QPoint(minX, minY), QPoint(maxX, maxY));
}

QString savePagePng(const report::PreparedPage& page, double dpi, const QString& area, const QString& name)
{
    const QString path = testOutputDir(area) + QLatin1Char('/') + name + QStringLiteral(".png");
    report::renderPage(page, dpi).save(path);
    return path;
}

void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    // A failed check returns from this function only; the calling test goes on.
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(f.write(data), qint64(data.size()));
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList everything(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

Node nodeAt(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    // The mask drops the permission bits, so two nodes that differ only in mode compare equal.
    return {mode_t(st.st_mode & S_IFMT), st.st_rdev};
}
