/*
 * Runs command-line tools to read bar codes back from PNG images and to turn a PDF page into such
 * an image. The readers return the decoded texts as a list, and an empty list covers both a tool
 * that did not start and an image without a readable symbol. A separate image step thickens the
 * dark parts of a picture in memory, without any tool.
 */
#include "CodeReaders.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

namespace codereaders {
namespace {

// Blocks until the program ends, for at most 10 s to start and 60 s to finish, and returns its
// standard output only.
QByteArray run(const QString& program, const QStringList& args, int* exitCode = nullptr)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(10000)) {
        qWarning("%s did not start: %s", qPrintable(program), qPrintable(p.errorString()));
        // The caller's exitCode is left untouched on this path.
        return {};
    }
    p.waitForFinished(60000);
    if (exitCode)
        *exitCode = p.exitCode();
    return p.readAllStandardOutput();
}

} // namespace

QStringList zxing(const QString& png, const QString& format)
{
    // -1: one line a symbol, "<file> <format> \"<text>\"", non-graphical characters escaped.
    const QString out = QString::fromUtf8(
        run(QStringLiteral("ZXingReader"), {QStringLiteral("-1"), QStringLiteral("-format"), format, png}));
    QStringList texts;
    for (const QString& line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Only lines that name this very file and format count; the text is what stands between
        // this head and the closing quote.
        const QString head = png + QLatin1Char(' ') + format + QStringLiteral(" \"");
        if (line.startsWith(head) && line.endsWith(QLatin1Char('"')))
            texts << line.mid(head.size(), line.size() - head.size() - 1);
    }
    // It writes a character beyond ASCII as "<U+E9>": read back as the character.
    static const QRegularExpression escaped(QStringLiteral("<U\\+([0-9A-Fa-f]{1,6})>"));
    for (QString& text : texts) {
        QString plain;
        qsizetype from = 0;
        // Copies the stretch before each escape, then the character itself: "caf<U+E9>" becomes
        // "café". Code points above U+FFFF come out as a surrogate pair.
        for (auto it = escaped.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            plain += QStringView(text).mid(from, m.capturedStart() - from);
            const char32_t cp = char32_t(m.captured(1).toUInt(nullptr, 16));
            plain += QString::fromUcs4(&cp, 1);
            from = m.capturedEnd();
        }
        text = plain + text.mid(from);
    }
    return texts;
}

QStringList zbar(const QString& png)
{
    int code = 0;
    const QString out = QString::fromUtf8(run(QStringLiteral("zbarimg"), {QStringLiteral("-q"), QStringLiteral("--raw"), png}, &code));
    return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Each pixel takes the darkest value among itself and its left, upper and upper-left neighbours,
// so dark areas grow by one pixel to the right and downwards. Reading from gray and writing to a
// copy keeps the growth from running on across the image.
QImage dilated(const QImage& image)
{
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    QImage out = gray.copy();
    const int w = gray.width(), h = gray.height();
    for (int y = 0; y < h; ++y) {
        uchar* dst = out.scanLine(y);
        for (int x = 0; x < w; ++x) {
            int darkest = 255;
            for (int dy = -1; dy <= 0; ++dy) {
                const int yy = y + dy;
                if (yy < 0 || yy >= h)
                    continue;
                const uchar* src = gray.constScanLine(yy);
                for (int dx = -1; dx <= 0; ++dx) {
                    const int xx = x + dx;
                    if (xx >= 0 && xx < w)
                        darkest = std::min<int>(darkest, src[xx]);
                }
            }
            dst[x] = uchar(darkest);
        }
    }
    return out;
}

QString renderPdfPage(const QString& pdf, int page, int dpi, const QString& pngPath)
{
    QString stem = pngPath;
    // pdftoppm adds ".png" to the name it is given, so the ending must come off first.
    if (stem.endsWith(QStringLiteral(".png")))
        stem.chop(4);
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), QString::number(page),
                                     QStringLiteral("-l"), QString::number(page), QStringLiteral("-png"),
                                     QStringLiteral("-singlefile"), pdf, stem});
    // An empty string tells the caller that no image was made.
    return QFileInfo::exists(stem + QStringLiteral(".png")) ? stem + QStringLiteral(".png") : QString();
}

} // namespace codereaders
