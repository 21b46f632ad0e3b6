#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

// Reading codes back with decoders of their own: what a scanner at the reel would read.
namespace codereaders {

// What ZXing reads in an image: the text of every symbol of that format (ZXing's format
// names: "MicroQRCode", "QRCode", "DataMatrix", "Code128"), in the order it finds them.
QStringList zxing(const QString& png, const QString& format);
// What zbar reads (only the symbologies it knows: QR Code, Code 128), one text a symbol.
QStringList zbar(const QString& png);

// The image with every dark pixel spread to its right and lower neighbours: every dark area
// one dot wider and higher, every light one a dot narrower, as a head whose dots bleed by
// one dot at the resolution the image was rendered at.
QImage dilated(const QImage& image);

// Renders page `page` (from 1) of a PDF at `dpi` into a PNG file and returns its path.
QString renderPdfPage(const QString& pdf, int page, int dpi, const QString& pngPath);

} // namespace codereaders
