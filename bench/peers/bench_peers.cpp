// The whole-process halves of bench_peers.sh: each call does one thing and exits, so that
// the script times it and reads its peak memory beside its reference.
//   bench_peers files DIR            writes DIR/sheets.tgp and DIR/tapes.tgp (the runs below)
//   bench_peers sheets OUT.pdf       100 A4 sheets of 720 framed boxes, built and exported
//   bench_peers tapes OUT.pdf        100 000 tape labels, built and exported
//   bench_peers qt DPI PEN OUT.pdf   the same sheets drawn with QPainter on a QPdfWriter at
//                                    DPI dots per inch with a PEN-unit pen (0: cosmetic)
//   bench_peers bare OUT.pdf         a bare cairo loop writing the same tape pages
//   bench_peers bare-sheets OUT.pdf  a bare cairo loop writing the same sheets
//   bench_peers scan RUN.tgp [OUT]   one pass of the file's JSON that builds nothing (the
//                                    floor of reading a saved run); then, with OUT, the
//                                    bare loop: the floor of the tape run from a saved run
#include "Allocator.h"
#include "BareCairo.h"
#include "PdfExport.h"
#include "PreparedFile.h"
#include "PreparedJson.h"
#include "ReportFixtures.h"
#include "Units.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>

#include <cstdio>

namespace {

constexpr int kSheets = 100, kRows = 36, kColumns = 20;
constexpr int kTapes = 100000;

QString tapeText(int i)
{
    return QStringLiteral("2A4S1C201P%1 SKN+%2").arg(i).arg(i % 1000, 3, 10, QLatin1Char('0'));
}

std::shared_ptr<const report::PreparedReport> tapes()
{
    QStringList texts;
    texts.reserve(kTapes);
    for (int i = 0; i < kTapes; ++i)
        texts << tapeText(i);
    return fixtures::tapeRun(texts);
}

int fail(const QString& error)
{
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return 1;
}

int exportTo(const report::PreparedReport& r, const QString& path)
{
    const QString error = report::exportPdf(r, path);
    return error.isEmpty() ? 0 : fail(error);
}

// As a program would draw the sheets with Qt: one rectangle and one centred number a cell,
// the same sizes on paper whatever the writer's resolution.
int qtSheets(int dpi, double pen, const QString& path)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(dpi);
    QPainter p(&writer);
    const double k = dpi / 96.0;   // device pixels a report unit
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(7);
    p.setFont(font);
    p.setPen(QPen(Qt::black, pen * k));
    const double ox = k * report::units::mm(10), oy = k * report::units::mm(10);
    const double w = k * report::units::mm(190) / kColumns, h = k * report::units::mm(277) / kRows;
    for (int page = 0; page < kSheets; ++page) {
        if (page > 0)
            writer.newPage();
        for (int y = 0; y < kRows; ++y)
            for (int x = 0; x < kColumns; ++x) {
                const QRectF r(ox + x * w, oy + y * h, w, h);
                p.drawRect(r);
                p.drawText(r, Qt::AlignCenter, QString::number(y * kColumns + x + 1));
            }
    }
    return p.end() ? 0 : fail(QStringLiteral("QPdfWriter failed"));
}

class FileSource : public report::json::Source {
public:
    explicit FileSource(QFile& file) : FFile(file) {}
    qsizetype read(char* to, qsizetype n) override { return FFile.read(to, n); }

private:
    QFile& FFile;
};

// Every token checked as the reader checks it, nothing kept.
int scan(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    FileSource source(file);
    report::json::Scanner scanner(&source);
    scanner.skipValue();
    return scanner.failed() || !scanner.atEnd() ? fail(QStringLiteral("not JSON: ") + path) : 0;
}

} // namespace

int main(int argc, char** argv)
{
    report::tuneAllocator();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString what = args.value(0);
    if (what == QLatin1String("files") && args.size() == 2) {
        const QDir dir(args[1]);
        for (const auto& [name, run] : {std::pair{"sheets.tgp", fixtures::blockSheets(kSheets, kRows, kColumns)},
                                        std::pair{"tapes.tgp", tapes()}})
            if (const QString error = report::savePreparedFile(*run, dir.filePath(QLatin1String(name))); !error.isEmpty())
                return fail(error);
        return 0;
    }
    if (what == QLatin1String("sheets") && args.size() == 2)
        return exportTo(*fixtures::blockSheets(kSheets, kRows, kColumns), args[1]);
    if (what == QLatin1String("tapes") && args.size() == 2)
        return exportTo(*tapes(), args[1]);
    if (what == QLatin1String("qt") && args.size() == 4)
        return qtSheets(args[1].toInt(), args[2].toDouble(), args[3]);
    if (what == QLatin1String("bare") && args.size() == 2) {
        writeBareCairoTapes(QFile::encodeName(args[1]), kTapes, [](int i) { return tapeText(i).toUtf8(); });
        return 0;
    }
    if (what == QLatin1String("bare-sheets") && args.size() == 2) {
        writeBareCairoSheets(QFile::encodeName(args[1]), kSheets, kRows, kColumns);
        return 0;
    }
    if (what == QLatin1String("scan") && (args.size() == 2 || args.size() == 3)) {
        if (const int status = scan(args[1]); status != 0 || args.size() == 2)
            return status;
        writeBareCairoTapes(QFile::encodeName(args[2]), kTapes, [](int i) { return tapeText(i).toUtf8(); });
        return 0;
    }
    return fail(QStringLiteral("usage: bench_peers files DIR | sheets OUT | tapes OUT | qt DPI PEN OUT | bare OUT | bare-sheets OUT | scan RUN [OUT]"));
}
